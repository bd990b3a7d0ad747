#include "TextTransforms.h"

#include "CaseMapping.h"
#include "TextCodec.h"

#include <QCollator>
#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <thread>
#include <vector>

namespace penwell {

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

// ---- Lines ---------------------------------------------------------------------------------

QList<QStringView> SplitLines(QStringView text)
{
    QList<QStringView> lines;
    const qsizetype n = text.size();
    const QChar* p = text.data();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.sliced(start));
    return lines;
}

QString JoinLines(const QList<QStringView>& lines, qsizetype extraPerLine = 0)
{
    qsizetype size = 0;
    for (QStringView line : lines)
        size += line.size() + 1 + extraPerLine;
    QString out;
    out.reserve(size);
    for (QStringView line : lines) {
        out.append(line);
        out.append(QLatin1Char('\n'));
    }
    return out;
}

// ---- Characters as the user sees them ------------------------------------------------------

// Below U+0300 no character joins its neighbour into one user-perceived character, CR LF
// apart; only the stretches around other characters need the full rules.
constexpr char16_t kFirstJoining = 0x300;

bool SimpleBreak(QChar before, QChar after)
{
    return before.unicode() < kFirstJoining && after.unicode() < kFirstJoining &&
           !(before == u'\r' && after == u'\n');
}

bool AllSimple(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < kFirstJoining && c != u'\r'; });
}

// Calls f(start, end) for each user-perceived character of the text, in order.
template <typename F>
void ForEachCharacter(QStringView text, F&& f)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (i + 1 == n || SimpleBreak(text[i], text[i + 1])) {
            f(i, i + 1);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && !SimpleBreak(text[j - 1], text[j]))
            ++j;
        const QString stretch = text.sliced(i, j - i).toString();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch);
        qsizetype from = 0;
        for (qsizetype to = finder.toNextBoundary(); to > 0; to = finder.toNextBoundary()) {
            f(i + from, i + to);
            from = to;
        }
        i = j;
    }
}

// ---- Code points ---------------------------------------------------------------------------

void AppendCodePoint(QString& out, char32_t cp)
{
    if (QChar::requiresSurrogates(cp)) {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

// The title-case form keeps one code point one code point, and capitalises a digraph as
// its capital-and-small form.
template <typename F>
QString Capitalised(QStringView text, F&& capitalise)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        const char32_t cp = CodePointAt(text, i, units);
        AppendCodePoint(out, capitalise(i, text) ? QChar::toTitleCase(cp) : cp);
        i += units;
    }
    return out;
}

// ---- The shift ------------------------------------------------------------------------------

constexpr unsigned kShift = 0x5A;
constexpr qsizetype kShiftLine = 76;

bool IsWordDelimiter(QChar c)
{
    return c == u' ' || c == u'.' || c == u',' || c == u'-' || c == u'\'' || c == u'"';
}

} // namespace

// ---- Trims and case -------------------------------------------------------------------------

namespace {

qsizetype LeadingBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

// Where the text ends without its trailing blanks.
qsizetype EndWithoutBlanks(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && IsBlank(text[n - 1]))
        --n;
    return n;
}

} // namespace

QString TrimLeftText(const QString& text)
{
    return text.mid(LeadingBlanks(text));
}

QString TrimRightText(const QString& text)
{
    return text.left(EndWithoutBlanks(text));
}

QString TrimText(const QString& text)
{
    return TrimLeftText(TrimRightText(text));
}

bool IsBlankText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), IsBlank);
}

QString UpperCaseText(const QString& text)
{
    return UpperCased(text);
}

QString LowerCaseText(const QString& text)
{
    return LowerCased(text);
}

QString SentenceCase(const QString& text)
{
    if (text.isEmpty())
        return text;
    qsizetype units = 1;
    const char32_t first = CodePointAt(text, 0, units);
    QString out;
    AppendCodePoint(out, QChar::toTitleCase(first));
    return out + LowerCased(QStringView(text).sliced(units));
}

QString TitleCase(const QString& text)
{
    QString out = LowerCased(text);
    const auto startsWord = [](qsizetype i, QStringView s) {
        if (i == 0)
            return true;
        const QChar before = s[i - 1];
        return before == u' ' || before == u',' || before == u'.' || before == u';';
    };
    // The first letters change in place, as long as each keeps its length in code units.
    QChar* d = out.data();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!startsWord(i, out))
            continue;
        qsizetype units = 1;
        const char32_t title = QChar::toTitleCase(CodePointAt(out, i, units));
        if (QChar::requiresSurrogates(title) != (units == 2))
            return Capitalised(LowerCased(text), startsWord);
        if (units == 2) {
            d[i] = QChar(QChar::highSurrogate(title));
            d[i + 1] = QChar(QChar::lowSurrogate(title));
        } else {
            d[i] = QChar(char16_t(title));
        }
    }
    return out;
}

// ---- Line lists -------------------------------------------------------------------------------

QString SortLines(const QString& text, const QCollator& collator, bool descending)
{
    QList<QStringView> lines = SplitLines(text);
    // A key per line, compared as bytes: the collator's order at a fraction of its cost per
    // comparison.
    // In the C locale the toolkit's keys are the bare code points, whatever the collator's case
    // rule: fold the lines first so the keys agree with its comparison.
    const bool foldFirst = collator.locale().language() == QLocale::C && collator.caseSensitivity() == Qt::CaseInsensitive;
    // The collator only reads the line while it makes the key: no copy of it is needed.
    auto keyOf = [foldFirst](const QCollator& c, QStringView line) {
        return c.sortKey(foldFirst ? line.toString().toCaseFolded() : QString::fromRawData(line.data(), line.size()));
    };
    // The keys are most of the work: a big list has its second half keyed on another core,
    // by a collator of its own (one collator is not to be shared between threads).
    const qsizetype half = lines.size() >= 20000 ? lines.size() / 2 : lines.size();
    std::vector<QCollatorSortKey> later;
    std::thread worker;
    if (half < lines.size()) {
        worker = std::thread([&] {
            QCollator own(collator.locale());
            own.setCaseSensitivity(collator.caseSensitivity());
            own.setNumericMode(collator.numericMode());
            own.setIgnorePunctuation(collator.ignorePunctuation());
            later.reserve(size_t(lines.size() - half));
            for (qsizetype i = half; i < lines.size(); ++i)
                later.push_back(keyOf(own, lines[i]));
        });
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(lines.size()));
    for (qsizetype i = 0; i < half; ++i)
        keys.push_back(keyOf(collator, lines[i]));
    if (worker.joinable()) {
        worker.join();
        std::move(later.begin(), later.end(), std::back_inserter(keys));
    }
    std::vector<qsizetype> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);
    const auto before = [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; };
    // The same halves are sorted on the two cores and merged, the first half's ties first.
    const auto middle = order.begin() + half;
    if (half < lines.size()) {
        std::thread other([&] { std::stable_sort(middle, order.end(), before); });
        std::stable_sort(order.begin(), middle, before);
        other.join();
        std::inplace_merge(order.begin(), middle, order.end(), before);
    } else {
        std::stable_sort(order.begin(), order.end(), before);
    }
    if (descending)
        std::reverse(order.begin(), order.end());
    QList<QStringView> sorted;
    sorted.reserve(lines.size());
    for (qsizetype i : order)
        sorted.append(lines[i]);
    return JoinLines(sorted);
}

QString NumberLines(const QString& text, int first, QChar separator)
{
    const QList<QStringView> lines = SplitLines(text);
    QString out;
    out.reserve(text.size() + lines.size() * 9);
    qint64 number = first;
    for (QStringView line : lines) {
        out.append(QString::number(number++));
        out.append(separator);
        out.append(line);
        out.append(QLatin1Char('\n'));
    }
    return out;
}

QString RemoveBlankLines(const QString& text)
{
    QList<QStringView> lines = SplitLines(text);
    lines.removeIf([](QStringView line) { return IsBlankText(line); });
    return JoinLines(lines);
}

// ---- Reverse and jumble ------------------------------------------------------------------------

QString ReverseText(const QString& text)
{
    const qsizetype n = text.size();
    QString out(n, Qt::Uninitialized);
    if (AllSimple(text)) {
        std::reverse_copy(text.begin(), text.end(), out.begin());
        return out;
    }
    QChar* o = out.data();
    const QChar* s = text.constData();
    ForEachCharacter(text, [&](qsizetype from, qsizetype to) { std::copy(s + from, s + to, o + n - to); });
    return out;
}

QString JumbleText(const QString& text, const TDraws& draws)
{
    // A view of the trimmed text: a copy of ten million characters only to read them once
    // is a cost the user waits for.
    const qsizetype end = EndWithoutBlanks(text), begin = LeadingBlanks(QStringView(text).first(end));
    if (begin == end)
        return text;
    const QStringView t = QStringView(text).sliced(begin, end - begin);
    // starts[i] is where character i begins; empty when every character is one code unit.
    std::vector<qsizetype> starts;
    if (!AllSimple(t)) {
        ForEachCharacter(t, [&](qsizetype from, qsizetype) { starts.push_back(from); });
        starts.push_back(t.size());
    }
    const qsizetype count = starts.empty() ? t.size() : qsizetype(starts.size()) - 1;
    QString out(t.size(), Qt::Uninitialized);
    if (starts.empty()) {
        JumbleUnits(t.constData(), count, out.data(), draws);
        return out;
    }
    QChar* o = out.data();
    const QChar* s = t.constData();
    for (quint32 i : JumbleOrder(count, draws))
        o = std::copy(s + starts[size_t(i)], s + starts[size_t(i) + 1], o);
    return out;
}

// ---- The shift -----------------------------------------------------------------------------

QString ShiftEncrypt(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (char& b : bytes)
        b = char((uchar(b) + kShift) & 0xFF);
    const QByteArray base64 = bytes.toBase64();
    // Lines of 76, as mail writes Base64: no editor meets one line of many MB.
    QString out;
    out.reserve(base64.size() + base64.size() / kShiftLine);
    for (qsizetype at = 0; at < base64.size(); at += kShiftLine) {
        if (at)
            out.append(QLatin1Char('\n'));
        out.append(QLatin1String(base64.constData() + at, std::min(kShiftLine, base64.size() - at)));
    }
    return out;
}

QString ShiftDecrypt(const QString& text)
{
    if (text.size() < 2 || IsBlankText(text))
        return QString();
    // Only what Encrypt writes, however its lines were broken, is shifted back: anything
    // else is left as it was.
    QString joined = text;
    joined.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QByteArray written = joined.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(written, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || written.isEmpty() || decoded.decoded.toBase64() != written || QString::fromLatin1(written) != joined)
        return text;
    QByteArray bytes = decoded.decoded;
    for (char& b : bytes)
        b = char((uchar(b) - kShift) & 0xFF);
    return QString::fromUtf8(bytes);
}

// ---- Delete back a word --------------------------------------------------------------------

std::optional<TTextRange> DeleteBackRange(QByteArrayView utf8, qsizetype caret, bool sourceEditor)
{
    caret = std::clamp<qsizetype>(caret, 0, utf8.size());
    // A memo needs two characters before the caret; the source editor counts from 1, so one.
    // Bytes after the first that continue its character are part of it.
    const bool oneCharacter = std::all_of(utf8.begin() + std::min<qsizetype>(1, caret), utf8.begin() + caret,
                                          [](char b) { return (uchar(b) & 0xC0) == 0x80; });
    if (caret == 0 || (!sourceEditor && oneCharacter))
        return std::nullopt;
    // The source editor looks at the character after the caret first.
    for (qsizetype i = sourceEditor ? caret : caret - 1; i >= 0; --i) {
        if (i < utf8.size() && IsWordDelimiter(QChar(uchar(utf8[i])))) {
            const qsizetype start = sourceEditor ? i : i + 1;
            return TTextRange{start, caret - start};
        }
    }
    return std::nullopt;
}

} // namespace penwell
