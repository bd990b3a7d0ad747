/*
 * Finds the words worth spell-checking in a text and handles what surrounds that: byte offsets,
 * the range of lines, the dictionary's path and the personal word list. SplitWords cuts the text
 * at white space, drops chunks that look like addresses and hands the rest to splitChunk, which
 * filters the words. Its spans count UTF-16 units; SpansToUtf8 turns them into byte offsets for an
 * editor that counts bytes. The functions keep no state between calls.
 */
#include "SpellWords.h"

#include "TextCodec.h"
#include "uSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace penwell {

namespace {

bool isWordPart(char32_t c)
{
    // Digits and underscores count as part of a run so that "abc123" is read whole and then
    // rejected, rather than yielding "abc" as a word.
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'_';
}

bool isApostrophe(char32_t c)
{
    return c == U'\'' || c == U'\u2019';
}

// Scripts whose words are not separated by spaces: a run of them is no word to look up.
bool isUnspacedScript(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
    case QChar::Script_Tibetan:
        return true;
    default:
        return false;
    }
}

bool isAddress(QStringView chunk)
{
    return chunk.contains(u"://") || chunk.contains(u'@') ||
           chunk.contains(u"www.", Qt::CaseInsensitive);
}

void splitChunk(QStringView text, qsizetype from, qsizetype to, QList<TWordSpan>& out)
{
    qsizetype i = from;
    while (i < to) {
        qsizetype width = 1;
        if (!isWordPart(CodePointAt(text, i, width))) {
            i += width;
            continue;
        }
        const qsizetype start = i;
        // These flags describe the whole run and decide at its end. "don't" gives letters = 4, as
        // the apostrophe is not counted, and is kept; "NASA" has no lower-case letter and is
        // dropped, while "NASA's" is kept for its "s". Letters without case set neither upper nor
        // lower, so such words are not taken for acronyms.
        int letters = 0;
        bool digitOrUnderscore = false, upper = false, lower = false, unspaced = false;
        char32_t previous = 0;
        while (i < to) {
            const char32_t c = CodePointAt(text, i, width);
            if (isWordPart(c)) {
                if (QChar::isLetter(c)) {
                    ++letters;
                    upper = upper || QChar::isUpper(c);
                    lower = lower || QChar::isLower(c);
                    unspaced = unspaced || isUnspacedScript(c);
                } else if (!QChar::isMark(c)) {
                    digitOrUnderscore = true;
                }
                previous = c;
                i += width;
                continue;
            }
            // An apostrophe belongs to the word only between two letters ("don't").
            qsizetype nextWidth = 1;
            if (isApostrophe(c) && QChar::isLetter(previous) && i + width < to &&
                QChar::isLetter(CodePointAt(text, i + width, nextWidth))) {
                previous = c;
                i += width;
                continue;
            }
            break;
        }
        const bool capitalsOnly = upper && !lower;
        if (letters >= 2 && !digitOrUnderscore && !capitalsOnly && !unspaced)
            out.append({start, i - start});
    }
}

} // namespace

QList<TWordSpan> SplitWords(QStringView text, bool clippedStart, bool clippedEnd)
{
    QList<TWordSpan> words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && !text[end].isSpace())
            ++end;
        if (!isAddress(text.sliced(i, end - i)))
            splitChunk(text, i, end, words);
        i = end;
    }
    // A word touching a clipped edge may be a fragment. With both edges clipped, "ello wor" gives
    // {0,4} and {5,3}: the first starts at 0, the last ends at 5 + 3 = 8 = n, and both go. The
    // second emptiness test covers a single word that has just been removed.
    if (clippedStart && !words.isEmpty() && words.first().Start == 0)
        words.removeFirst();
    if (clippedEnd && !words.isEmpty() && words.last().Start + words.last().Length == n)
        words.removeLast();
    return words;
}

void SpansToUtf8(QStringView text, QList<TWordSpan>& spans)
{
    // One pass serves all spans because pos never moves back, so they must be in ascending order
    // and must not overlap. For "né so", {0,2} and {3,2} become {0,3} and {4,2}, as é takes two
    // bytes. A surrogate pair is two units but four bytes.
    qsizetype pos = 0, bytes = 0;
    const auto advance = [&](qsizetype to) {
        while (pos < to) {
            const char16_t c = text[pos].unicode();
            if (c < 0x80) {
                bytes += 1;
            } else if (c < 0x800) {
                bytes += 2;
            } else if (QChar::isHighSurrogate(c) && pos + 1 < text.size() && text[pos + 1].isLowSurrogate()) {
                bytes += 4;
                ++pos;
            } else {
                bytes += 3;
            }
            ++pos;
        }
    };
    for (TWordSpan& span : spans) {
        advance(span.Start);
        const qsizetype start = bytes;
        advance(span.Start + span.Length);
        span = {start, bytes - start};
    }
}

TLineWindow LinesToCheck(int firstVisible, int lastVisible, int lineCount, int margin)
{
    if (lineCount <= 0 || lastVisible < firstVisible)
        return {};
    return {std::clamp(firstVisible - margin, 0, lineCount - 1),
            std::clamp(lastVisible + margin, 0, lineCount - 1)};
}

QString ChooseDictionary(const QString& folder, const QString& localeName)
{
    const QDir dir(folder);
    const auto present = [&](const QString& base) {
        return QFileInfo::exists(dir.filePath(base + QStringLiteral(".aff"))) &&
               QFileInfo::exists(dir.filePath(base + QStringLiteral(".dic")));
    };
    // "de_DE.UTF-8" is cut to "de_DE" here and to "de" below.
    const QString locale = localeName.section(QLatin1Char('.'), 0, 0);
    if (!locale.isEmpty() && present(locale))
        return dir.filePath(locale);
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    if (!language.isEmpty() && language != QLatin1String("C")) {
        // Sorted by name, so the choice is repeatable: for de_LU, de_AT is taken before de_CH if
        // both are there. A .dic file without its .aff is passed over.
        QStringList others = dir.entryList({language + QStringLiteral("_*.dic")}, QDir::Files, QDir::Name);
        for (const QString& dic : others) {
            const QString base = dic.chopped(4);
            if (present(base))
                return dir.filePath(base);
        }
    }
    return present(QStringLiteral("en_US")) ? dir.filePath(QStringLiteral("en_US")) : QString();
}

QStringList ReadWordList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Trimming also takes off the \r of files with Windows line ends. A file that cannot be
        // opened gives an empty list.
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

bool WriteWordList(const QString& path, const QStringList& words, QString* error)
{
    QDir().mkpath(QFileInfo(path).path());
    QByteArray bytes;
    for (const QString& word : words)
        bytes += word.toUtf8() + '\n';
    return WriteFileSafely(path, bytes, error);
}

} // namespace penwell
