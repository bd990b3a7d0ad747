#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace penwell {
namespace {

constexpr char kLf = 'n';
constexpr char kCrLf = 'w';
constexpr char kCr = 'r';

char kindOf(TLineEnd end)
{
    switch (end) {
    case TLineEnd::CRLF: return kCrLf;
    case TLineEnd::CR: return kCr;
    case TLineEnd::LF: break;
    }
    return kLf;
}

bool startsWith(const QByteArray& bytes, const char* prefix, qsizetype n)
{
    return bytes.size() >= n && std::memcmp(bytes.constData(), prefix, size_t(n)) == 0;
}

// Decodes strictly: nullopt when the bytes are not valid in that encoding. A byte-order mark
// inside the body stays a character, so that it is written back.
bool hasLoneSurrogate(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (!c.isHighSurrogate() || i + 1 == n || !text[i + 1].isLowSurrogate())
            return true;
        ++i;
    }
    return false;
}

std::optional<QString> decodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // The UTF-16 decoder lets an unpaired surrogate through; the editors hold UTF-8, which
    // cannot carry one, so the file would not be saved as it was read.
    if (encoding != QStringConverter::Utf8 && encoding != QStringConverter::Latin1 && hasLoneSurrogate(text))
        return std::nullopt;
    return text;
}

struct TBreakCounts {
    qsizetype Breaks = 0;
    qsizetype BreakUnits = 0;   // code units the breaks take in the input
};

// The next `c` at or after `from`, or `end`; memchr and Qt's search are vectorised.
template <typename C>
const C* findUnit(const C* from, const C* end, C c)
{
    if constexpr (sizeof(C) == 1) {
        const void* hit = std::memchr(from, c, size_t(end - from));
        return hit ? static_cast<const C*>(hit) : end;
    } else {
        const qsizetype i = QStringView(from, end - from).indexOf(QChar(c));
        return i < 0 ? end : from + i;
    }
}

// Walks the CR and LF units of a text in order.
template <typename C>
class TBreakScanner {
public:
    TBreakScanner(const C* begin, const C* end)
        : m_end(end), m_lf(findUnit(begin, end, C('\n'))), m_cr(findUnit(begin, end, C('\r')))
    {
    }
    // The first CR or LF at or after `from`, or the end.
    const C* Next(const C* from)
    {
        if (m_lf < from)
            m_lf = findUnit(from, m_end, C('\n'));
        if (m_cr < from)
            m_cr = findUnit(from, m_end, C('\r'));
        return std::min(m_lf, m_cr);
    }

private:
    const C* m_end;
    const C* m_lf;
    const C* m_cr;
};

template <typename C>
TBreakCounts countBreaks(const C* p, qsizetype n)
{
    const C* end = p + n;
    const qsizetype lf = std::count(p, end, C('\n'));
    qsizetype cr = 0, crlf = 0;
    for (const C* at = findUnit(p, end, C('\r')); at != end; at = findUnit(at + 1, end, C('\r'))) {
        ++cr;
        if (at + 1 != end && at[1] == C('\n'))
            ++crlf;
    }
    return {lf + cr - crlf, lf + cr};
}

// Counts the breaks of a text one by one and decides its line-end style from them.
class TBreakTally {
public:
    // Records the break at `at` (CR, LF or CR LF) and returns its last unit.
    template <typename C>
    const C* Take(const C* at, const C* end)
    {
        if (*at == C('\n')) {
            ++m_lf;
            m_kinds += kLf;
        } else if (at + 1 != end && at[1] == C('\n')) {
            ++at;
            ++m_crlf;
            m_kinds += kCrLf;
        } else {
            ++m_cr;
            m_kinds += kCr;
        }
        return at;
    }
    void Reserve(qsizetype n) { m_kinds.reserve(n); }
    // Ties go to CR LF, the program's own style, then LF.
    void Decide(TTextFormat& format)
    {
        if (m_crlf >= m_lf && m_crlf >= m_cr)
            format.LineEnd = TLineEnd::CRLF;
        else if (m_lf >= m_cr)
            format.LineEnd = TLineEnd::LF;
        else
            format.LineEnd = TLineEnd::CR;
        if ((m_lf > 0) + (m_crlf > 0) + (m_cr > 0) > 1)
            format.MixedLineEnds = std::move(m_kinds);
    }

private:
    qsizetype m_lf = 0, m_crlf = 0, m_cr = 0;
    QByteArray m_kinds;
};

// Turns every CR LF and lone CR into "\n" in place and works out the file's line-end style.
void normaliseBreaks(QString& text, TTextFormat& format)
{
    if (!text.contains(u'\r')) {
        format.LineEnd = TLineEnd::LF;
        return;
    }
    TBreakTally tally;
    tally.Reserve(text.count(u'\n') + text.count(u'\r'));
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    const char16_t* end = d + text.size();
    TBreakScanner<char16_t> scanner(d, end);
    // Compacts towards the front: writes never pass the read position.
    char16_t* w = d;
    const char16_t* start = d;
    for (const char16_t* at = scanner.Next(d); at != end; at = scanner.Next(start)) {
        std::memmove(w, start, size_t(at - start) * sizeof(char16_t));
        w += at - start;
        at = tally.Take(at, end);
        *w++ = u'\n';
        start = at + 1;
    }
    std::memmove(w, start, size_t(end - start) * sizeof(char16_t));
    w += end - start;
    text.truncate(w - d);
    tally.Decide(format);
}

template <typename C>
C* putBreak(C* out, char kind)
{
    if (kind == kCrLf) {
        *out++ = C('\r');
        *out++ = C('\n');
    } else {
        *out++ = kind == kCr ? C('\r') : C('\n');
    }
    return out;
}

// Copies `n` units from `p` to a new string, writing every line break (LF, CR LF or CR)
// in the chosen style: kinds[i] for the i-th break when `kinds` is given, else `style`.
template <typename Str, typename C>
Str rewriteBreaks(const C* p, qsizetype n, const TBreakCounts& counts, char style, const QByteArray& kinds)
{
    qsizetype breakUnits = 0;
    if (!kinds.isEmpty())
        breakUnits = counts.Breaks + kinds.count(kCrLf);
    else
        breakUnits = counts.Breaks * (style == kCrLf ? 2 : 1);
    Str out;
    out.resize(n - counts.BreakUnits + breakUnits);
    C* o = reinterpret_cast<C*>(out.data());
    const C* end = p + n;
    TBreakScanner<C> scanner(p, end);
    const char* kind = kinds.isEmpty() ? nullptr : kinds.constData();
    const C* start = p;
    for (const C* at = scanner.Next(p); at != end; at = scanner.Next(start)) {
        std::memcpy(o, start, size_t(at - start) * sizeof(C));
        o += at - start;
        if (*at == C('\r') && at + 1 != end && at[1] == C('\n'))
            ++at;
        o = putBreak(o, kind ? *kind++ : style);
        start = at + 1;
    }
    std::memcpy(o, start, size_t(end - start) * sizeof(C));
    return out;
}

bool fitsLatin1(const QString& text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    // Blocks keep the inner loop branch-free, so the compiler can vectorise it.
    constexpr qsizetype kBlock = 4096;
    for (qsizetype start = 0; start < n; start += kBlock) {
        const qsizetype end = std::min(n, start + kBlock);
        char16_t high = 0;
        for (qsizetype i = start; i < end; ++i)
            high |= p[i];
        if (high > 0xFF) {
            for (qsizetype i = start; i < end; ++i)
                if (p[i] > 0xFF)
                    return false;
        }
    }
    return true;
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// RFC 3629 UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const unsigned char* p, const unsigned char* end)
{
    while (p < end) {
        // Eight bytes of plain ASCII at a time.
        while (end - p >= 8) {
            quint64 chunk;
            std::memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        qsizetype n = 0;
        unsigned char lo = 0x80, hi = 0xBF;   // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (end - p <= n || p[1] < lo || p[1] > hi)
            return false;
        for (qsizetype i = 2; i <= n; ++i)
            if (!isContinuation(p[i]))
                return false;
        p += n + 1;
    }
    return true;
}

} // namespace

std::optional<TTextFormat> DetectUtf8Format(QByteArrayView bytes)
{
    TTextFormat format;
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) {
        format.Bom = true;
        bytes = bytes.sliced(3);
    }
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!isValidUtf8(begin, begin + bytes.size()))
        return std::nullopt;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    if (bytes.isEmpty() || !std::memchr(p, '\r', size_t(bytes.size())))
        return format;   // LF or no break at all
    TBreakTally tally;
    TBreakScanner<char> scanner(p, end);
    for (const char* at = scanner.Next(p); at != end; at = scanner.Next(at + 1))
        at = tally.Take(at, end);
    tally.Decide(format);
    return format;
}

TDecodedText DecodeText(const QByteArray& bytes)
{
    TDecodedText out;
    const bool utf16le = startsWith(bytes, "\xFF\xFE", 2);
    const bool utf16be = startsWith(bytes, "\xFE\xFF", 2);
    std::optional<QString> text;
    if ((utf16le || utf16be) && bytes.size() % 2 == 0) {
        text = decodeStrict(utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                            QByteArrayView(bytes).sliced(2));
        if (text) {
            out.Format.Encoding = utf16le ? "UTF-16LE" : "UTF-16BE";
            out.Format.Bom = true;
        }
    }
    if (!text) {
        QByteArrayView body(bytes);
        if (startsWith(bytes, "\xEF\xBB\xBF", 3)) {
            out.Format.Bom = true;
            body = body.sliced(3);
        }
        text = decodeStrict(QStringConverter::Utf8, body);
        if (text) {
            out.Format.Encoding = "UTF-8";
        } else {
            // Not UTF-8: one character per byte, so saving gives back the same bytes.
            text = QString::fromLatin1(body);
            out.Format.Encoding = "ISO-8859-1";
        }
    }
    out.Text = std::move(*text);
    normaliseBreaks(out.Text, out.Format);
    return out;
}

QByteArray BomOf(const QByteArray& encoding)
{
    const std::optional<QStringConverter::Encoding> e = QStringConverter::encodingForName(encoding.constData());
    if (!e)
        return {};
    switch (*e) {
    case QStringConverter::Utf8: return QByteArray("\xEF\xBB\xBF", 3);
    case QStringConverter::Utf16LE: return QByteArray("\xFF\xFE", 2);
    case QStringConverter::Utf16BE: return QByteArray("\xFE\xFF", 2);
    case QStringConverter::Utf32LE: return QByteArray("\xFF\xFE\0\0", 4);
    case QStringConverter::Utf32BE: return QByteArray("\0\0\xFE\xFF", 4);
    default: return {};
    }
}

std::optional<TDecodedText> DecodeTextAs(const QByteArray& bytes, const QByteArray& encoding)
{
    TDecodedText out;
    out.Format.Encoding = encoding;
    QByteArrayView body(bytes);
    const QByteArray bom = BomOf(encoding);
    if (!bom.isEmpty() && body.startsWith(bom)) {
        out.Format.Bom = true;
        body = body.sliced(bom.size());
    }
    const std::optional<QStringConverter::Encoding> builtin = QStringConverter::encodingForName(encoding.constData());
    std::optional<QString> text;
    if (builtin == QStringConverter::Latin1) {
        text = QString::fromLatin1(body);
    } else if (builtin) {
        // A unit cut in half at the end is not a character.
        const qsizetype unit = *builtin == QStringConverter::Utf16LE || *builtin == QStringConverter::Utf16BE ||
                                       *builtin == QStringConverter::Utf16 ? 2
                               : *builtin == QStringConverter::Utf32LE || *builtin == QStringConverter::Utf32BE ||
                                       *builtin == QStringConverter::Utf32 ? 4
                                                                           : 1;
        if (body.size() % unit != 0)
            return std::nullopt;
        text = decodeStrict(*builtin, body);
    } else {
        QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            return std::nullopt;
        QString decoded = decoder.decode(body);
        if (!decoder.hasError())
            text = std::move(decoded);
    }
    if (!text)
        return std::nullopt;
    out.Text = std::move(*text);
    normaliseBreaks(out.Text, out.Format);
    return out;
}

namespace {

// Encodes with a converter that Qt finds by name (through ICU); none when a character would
// be lost on the way, so that nothing is ever replaced.
std::optional<QByteArray> encodeByName(const QString& text, const QByteArray& encoding)
{
    QStringEncoder encoder(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    // Some converters map a character to a near one without complaint; reading back tells.
    QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
    const QString back = decoder.decode(bytes);
    if (decoder.hasError() || back != text)
        return std::nullopt;
    return bytes;
}

bool isUnicodeForm(QStringConverter::Encoding e)
{
    return e != QStringConverter::Latin1 && e != QStringConverter::System;
}

} // namespace

bool CanEncode(const QString& text, const QByteArray& encoding)
{
    const std::optional<QStringConverter::Encoding> builtin = QStringConverter::encodingForName(encoding.constData());
    if (builtin == QStringConverter::Latin1)
        return fitsLatin1(text);
    if (builtin)
        return isUnicodeForm(*builtin);
    return encodeByName(text, encoding).has_value();
}

QByteArray EncodeText(const QString& text, const TTextFormat& format, TTextFormat* written)
{
    TTextFormat used = format;
    std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForName(format.Encoding.constData());
    const bool byName = !encoding && QStringEncoder(format.Encoding.constData()).isValid();
    if ((!encoding && !byName) || (encoding && !isUnicodeForm(*encoding) && *encoding != QStringConverter::Latin1) ||
        (encoding == QStringConverter::Latin1 && !fitsLatin1(text))) {
        encoding = QStringConverter::Utf8;
        used.Encoding = "UTF-8";
    }

    const char style = kindOf(used.LineEnd);
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const TBreakCounts counts = countBreaks(units, text.size());
    if (used.MixedLineEnds.size() != counts.Breaks)
        used.MixedLineEnds.clear();
    const bool keepAsIs = used.MixedLineEnds.isEmpty() && style == kLf && counts.Breaks == counts.BreakUnits &&
                          !text.contains(u'\r');

    QByteArray bytes;
    if (encoding && (*encoding == QStringConverter::Utf8 || *encoding == QStringConverter::Latin1)) {
        // Both keep CR and LF as single bytes that no other character uses, so breaks can be
        // rewritten after encoding, without a second copy of the text.
        QByteArray encoded = *encoding == QStringConverter::Utf8 ? text.toUtf8() : text.toLatin1();
        if (keepAsIs)
            bytes = std::move(encoded);
        else
            bytes = rewriteBreaks<QByteArray>(encoded.constData(), encoded.size(), counts, style,
                                              used.MixedLineEnds);
    } else {
        const QString withBreaks =
            keepAsIs ? text : rewriteBreaks<QString>(units, text.size(), counts, style, used.MixedLineEnds);
        if (encoding) {
            QStringEncoder encoder(*encoding, QStringConverter::Flag::Stateless);
            bytes = encoder.encode(withBreaks);
        } else if (std::optional<QByteArray> named = encodeByName(withBreaks, used.Encoding)) {
            bytes = std::move(*named);
        } else {
            TTextFormat utf8 = format;
            utf8.Encoding = "UTF-8";
            return EncodeText(text, utf8, written);
        }
    }
    if (used.Bom) {
        const QByteArray bom = BomOf(used.Encoding);
        bytes.prepend(bom.isEmpty() ? QByteArray("\xEF\xBB\xBF", 3) : bom);
    }
    if (written)
        *written = std::move(used);
    return bytes;
}

} // namespace penwell
