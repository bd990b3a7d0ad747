/*
 * Works out which text encodings can be offered, how encodings and line ends are worded, and which
 * characters of a text an encoding would lose. The list of encodings is gathered from ICU's
 * converters on first request and then kept. The search for lost characters tries the whole text
 * first and walks it character by character only when that fails; its report is what
 * DescribeUnencodable turns into a message. The command state for a document is built from its
 * TTextFormat with the same label functions, so the wording agrees.
 */
#include "Encodings.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>

namespace penwell {

namespace {

// Both directions must open: a name that only decodes would let a document be read and then never
// be saved.
bool converts(const char* name)
{
    return QStringDecoder(name).isValid() && QStringEncoder(name).isValid();
}

TEncodingList listEncodings()
{
    TEncodingList list;
    list.Common = {"UTF-8", "ISO-8859-1", "windows-1252", "UTF-16LE", "UTF-16BE"};
    // "UTF-16" and "UTF-32" leave the byte order to a mark the file may not have: the two
    // orders are offered by name instead.
    const QList<QByteArray> skipped = {"UTF-16", "UTF-32"};
    // Qt reaches the converters beyond its own through ICU; their standard names are the ones
    // people know (MIME first, then IANA), and a converter without one is left out, as is one
    // that cannot write a line break (a double-byte-only code page).
    const int32_t count = ucnv_countAvailable();
    for (int32_t i = 0; i < count; ++i) {
        const char* converter = ucnv_getAvailableName(i);
        UErrorCode error = U_ZERO_ERROR;
        const char* name = ucnv_getStandardName(converter, "MIME", &error);
        // IANA is asked only when there is no MIME name. The error is reset first because ICU
        // functions return at once when they are handed a failure code.
        if (!name) {
            error = U_ZERO_ERROR;
            name = ucnv_getStandardName(converter, "IANA", &error);
        }
        if (!name || U_FAILURE(error))
            continue;
        const QByteArray n(name);
        const auto same = [&n](const QByteArray& other) { return other.compare(n, Qt::CaseInsensitive) == 0; };
        // The name comparisons come first, so converters are opened only for names not seen yet.
        // Others is searched too, because two ICU converters can carry the same standard name.
        if (std::any_of(list.Common.begin(), list.Common.end(), same) ||
            std::any_of(skipped.begin(), skipped.end(), same) ||
            std::any_of(list.Others.begin(), list.Others.end(), same) || !converts(name) ||
            !CanEncode(QStringLiteral("\r\n"), n))
            continue;
        list.Others.append(n);
    }
    // A case-sensitive sort would put names that start in lower case after all those that start in
    // upper case.
    std::sort(list.Others.begin(), list.Others.end(),
              [](const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return list;
}

// Whether one character survives the encoding, asked once per character.
class TCharTest {
public:
    // -1 marks an ASCII character not tested yet, 0 one the encoding cannot hold, 1 one it can.
    // Left at zero, the array would claim that no ASCII character fits.
    explicit TCharTest(const QByteArray& encoding) : m_encoding(encoding) { m_ascii.fill(-1); }
    bool Holds(char32_t c)
    {
        if (c < 0x80) {
            if (m_ascii[c] < 0)
                m_ascii[c] = test(c) ? 1 : 0;
            return m_ascii[c] == 1;
        }
        const auto found = m_other.constFind(c);
        if (found != m_other.cend())
            return *found;
        const bool holds = test(c);
        m_other.insert(c, holds);
        return holds;
    }

private:
    bool test(char32_t c) const { return CanEncode(QString::fromUcs4(&c, 1), m_encoding); }

    QByteArray m_encoding;
    std::array<signed char, 0x80> m_ascii{};
    QHash<char32_t, bool> m_other;
};

} // namespace

const TEncodingList& AvailableEncodings()
{
    // Initialised on the first call, once even if threads race for it; the returned reference
    // stays good for the rest of the run.
    static const TEncodingList list = listEncodings();
    return list;
}

QString EncodingLabel(const QByteArray& encoding)
{
    for (const char* form : {"UTF-16", "UTF-32"}) {
        const QByteArray f(form);
        // Exactly two characters may follow the form, so "UTF-16LE" (8 = 6 + 2) becomes "UTF-16
        // LE" while "UTF-16" passes unchanged. The match is case-sensitive.
        if (encoding.size() == f.size() + 2 && encoding.startsWith(f) &&
            (encoding.endsWith("LE") || encoding.endsWith("BE")))
            return QString::fromLatin1(f + ' ' + encoding.right(2));
    }
    return QString::fromLatin1(encoding);
}

QString FormatEncodingLabel(const TTextFormat& format)
{
    return EncodingLabel(format.Encoding) + (format.Bom ? QStringLiteral(" with BOM") : QString());
}

QString LineEndName(TLineEnd end)
{
    switch (end) {
    case TLineEnd::CRLF: return QStringLiteral("CR LF");
    case TLineEnd::CR: return QStringLiteral("CR");
    case TLineEnd::LF: break;
    }
    return QStringLiteral("LF");
}

QString LineEndLabel(const TTextFormat& format)
{
    if (!format.MixedLineEnds.isEmpty())
        return QStringLiteral("Mixed (mostly %1)").arg(LineEndName(format.LineEnd));
    return LineEndName(format.LineEnd);
}

TUnencodableReport FindUnencodable(const QString& text, const QByteArray& encoding, int limit)
{
    TUnencodableReport report;
    if (CanEncode(text, encoding))
        return report;
    TCharTest test(encoding);
    qsizetype line = 1, column = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar unit = text.at(i);
        if (unit == u'\n') {
            ++line;
            column = 1;
            continue;
        }
        qsizetype units = 1;
        const char32_t c = CodePointAt(text, i, units);
        // The loop's own ++i steps over the last unit. A surrogate pair (2 units) thus moves i by
        // 2 but the column by 1.
        i += units - 1;
        if (!test.Holds(c)) {
            // Counting goes on when First is full: with a limit of 5 and 8 bad characters, First
            // holds 5, Count is 8 and the message ends in "and 3 more". A repeated character
            // counts each time.
            ++report.Count;
            if (report.First.size() < limit)
                report.First.append({c, line, column});
        }
        ++column;
    }
    // The text as a whole does not survive although each character does (a converter that
    // looks at neighbours): still refused, without a place to name.
    if (report.Count == 0)
        report.Count = 1;
    return report;
}

QString DescribeUnencodable(const TUnencodableReport& report, const QByteArray& encoding)
{
    const QString name = EncodingLabel(encoding);
    // No places are known when only the text as a whole fails. An empty report would get this same
    // sentence, so check IsEmpty before asking for a description.
    if (report.First.isEmpty())
        return QStringLiteral("%1 cannot hold the text of this document.").arg(name);
    QString text = report.Count == 1
        ? QStringLiteral("%1 cannot hold 1 character of this document:").arg(name)
        : QStringLiteral("%1 cannot hold %2 characters of this document:").arg(name).arg(report.Count);
    // The code point is padded to at least four digits: 0x101 gives U+0101, while 0x1F600 keeps
    // its five.
    for (const TUnencodable& u : report.First)
        text += QStringLiteral("\n  %1 (U+%2), line %3, column %4")
                    .arg(QString::fromUcs4(&u.Char, 1))
                    .arg(QString::number(uint(u.Char), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                    .arg(u.Line)
                    .arg(u.Column);
    if (report.Count > report.First.size())
        text += QStringLiteral("\n  and %1 more").arg(report.Count - report.First.size());
    return text;
}

TFormatCommands FormatCommandsFor(bool plain, bool titled, bool fixedLineEnds, const TTextFormat& format)
{
    TFormatCommands out;
    if (!plain)
        return out;
    out.Reopen = titled;
    out.Save = true;
    // Fixed line ends win over the format: CR LF is checked and labelled even if the text was read
    // with LF. With mixed line ends Checked stays empty, so no single choice is shown as the
    // current one.
    out.LineEnds = !fixedLineEnds;
    if (fixedLineEnds)
        out.Checked = TLineEnd::CRLF;
    else if (format.MixedLineEnds.isEmpty())
        out.Checked = format.LineEnd;
    out.EncodingText = FormatEncodingLabel(format);
    out.LineEndText = fixedLineEnds ? LineEndName(TLineEnd::CRLF) : LineEndLabel(format);
    return out;
}

} // namespace penwell
