#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
std::optional<QString> decodeStrict(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Turns every CR LF and lone CR into "\n" in place and works out the file's line-end style.
void normaliseBreaks(QString& text, TTextFormat& format)
{
    if (!text.contains(u'\r')) {
        format.LineEnd = TLineEnd::LF;
        return;
    }
    qsizetype lf = 0, crlf = 0, cr = 0;
    QByteArray kinds;
    kinds.reserve(text.count(u'\n') + text.count(u'\r'));
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    const qsizetype n = text.size();
    qsizetype w = 0;
    for (qsizetype r = 0; r < n; ++r) {
        const char16_t c = d[r];
        if (c == u'\r') {
            if (r + 1 < n && d[r + 1] == u'\n') {
                ++r;
                ++crlf;
                kinds += kCrLf;
            } else {
                ++cr;
                kinds += kCr;
            }
            d[w++] = u'\n';
        } else {
            if (c == u'\n') {
                ++lf;
                kinds += kLf;
            }
            d[w++] = c;
        }
    }
    text.truncate(w);
    // Ties go to CR LF, the program's own style, then LF.
    if (crlf >= lf && crlf >= cr)
        format.LineEnd = TLineEnd::CRLF;
    else if (lf >= cr)
        format.LineEnd = TLineEnd::LF;
    else
        format.LineEnd = TLineEnd::CR;
    const int styles = (lf > 0) + (crlf > 0) + (cr > 0);
    if (styles > 1)
        format.MixedLineEnds = std::move(kinds);
}

struct TBreakCounts {
    qsizetype Breaks = 0;
    qsizetype BreakUnits = 0;   // code units the breaks take in the input
};

template <typename C>
TBreakCounts countBreaks(const C* p, qsizetype n)
{
    TBreakCounts c;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == C('\n')) {
            ++c.Breaks;
            ++c.BreakUnits;
        } else if (p[i] == C('\r')) {
            ++c.Breaks;
            if (i + 1 < n && p[i + 1] == C('\n')) {
                ++i;
                c.BreakUnits += 2;
            } else {
                ++c.BreakUnits;
            }
        }
    }
    return c;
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
    qsizetype breakIndex = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const C c = p[i];
        if (c != C('\n') && c != C('\r'))
            continue;
        std::memcpy(o, p + start, size_t(i - start) * sizeof(C));
        o += i - start;
        if (c == C('\r') && i + 1 < n && p[i + 1] == C('\n'))
            ++i;
        o = putBreak(o, kinds.isEmpty() ? style : kinds.at(breakIndex));
        ++breakIndex;
        start = i + 1;
    }
    std::memcpy(o, p + start, size_t(n - start) * sizeof(C));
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

} // namespace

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

QByteArray EncodeText(const QString& text, const TTextFormat& format, TTextFormat* written)
{
    TTextFormat used = format;
    std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForName(format.Encoding.constData());
    const bool supported = encoding && (*encoding == QStringConverter::Utf8 ||
                                        *encoding == QStringConverter::Latin1 ||
                                        *encoding == QStringConverter::Utf16LE ||
                                        *encoding == QStringConverter::Utf16BE);
    if (!supported || (*encoding == QStringConverter::Latin1 && !fitsLatin1(text))) {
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
    if (*encoding == QStringConverter::Utf8 || *encoding == QStringConverter::Latin1) {
        // Both keep CR and LF as single bytes that no other character uses, so breaks can be
        // rewritten after encoding, without a second copy of the text.
        QByteArray encoded = *encoding == QStringConverter::Utf8 ? text.toUtf8() : text.toLatin1();
        if (keepAsIs)
            bytes = std::move(encoded);
        else
            bytes = rewriteBreaks<QByteArray>(encoded.constData(), encoded.size(), counts, style,
                                              used.MixedLineEnds);
        if (used.Bom)
            bytes.prepend("\xEF\xBB\xBF", 3);
    } else {
        const QString withBreaks =
            keepAsIs ? text : rewriteBreaks<QString>(units, text.size(), counts, style, used.MixedLineEnds);
        QStringEncoder encoder(*encoding, QStringConverter::Flag::Stateless);
        bytes = encoder.encode(withBreaks);
        if (used.Bom)
            bytes.prepend(*encoding == QStringConverter::Utf16LE ? "\xFF\xFE" : "\xFE\xFF", 2);
    }
    if (written)
        *written = std::move(used);
    return bytes;
}

} // namespace penwell
