/*
 * Finds one text in UTF-8 bytes and builds the replaced text for its matches. The constructor
 * prepares the needle once: raw bytes when case counts, folded bytes for an ASCII needle, folded
 * code points otherwise. Find then hands the search to the loop that suits that form, and the
 * result is a byte place and a byte length whichever loop ran. ReplaceAllMatches calls Find again
 * from the end of each match, and ReplaceEvery fits the resulting stretch back into a whole
 * string.
 */
#include "TextSearch.h"

#include <QChar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace penwell {

namespace {

constexpr uchar AsciiFold(uchar b)
{
    return b >= 'A' && b <= 'Z' ? uchar(b | 0x20) : b;
}

constexpr std::array<uchar, 256> kAsciiFold = [] {
    std::array<uchar, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = AsciiFold(uchar(i));
    return t;
}();

// A byte that starts no valid sequence stands for itself, beyond every code point.
constexpr char32_t kInvalid = 0x110000;

// Needs p < end. The length stays 1 unless a whole valid sequence was read, so a caller stepping
// by it gets past a bad byte and can't loop forever. For C3 A9 the lead gives 3 and the second
// byte 0x29, so (3 << 6) | 0x29 is 0xE9.
char32_t DecodeAt(const uchar* p, const uchar* end, int& length)
{
    const uchar b = *p;
    length = 1;
    if (b < 0x80)
        return b;
    int extra = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if ((b & 0xE0) == 0xC0) {
        extra = 1, cp = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, cp = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, cp = b & 0x07, least = 0x10000;
    } else {
        return kInvalid + b;
    }
    // A sequence cut off by the end: a three-byte lead with two bytes left has extra 2, and 2 <= 2
    // stops it before p[2] is read.
    if (end - p <= extra)
        return kInvalid + b;
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return kInvalid + b;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point aren't UTF-8; C0 80 would
    // decode to 0, below its least of 0x80.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kInvalid + b;
    length = extra + 1;
    return cp;
}

char32_t Fold(char32_t cp)
{
    if (cp < 0x80)
        return AsciiFold(uchar(cp));
    if (cp >= kInvalid)
        return cp;
    const char32_t folded = QChar::toCaseFolded(cp);
    // The Kelvin sign U+212A folds to k and is therefore kept as itself, which agrees with
    // findAsciiNoCase, where no byte from 0x80 up equals an ASCII one.
    return folded < 0x80 ? cp : folded;
}

} // namespace

TTextFinder::TTextFinder(const QString& text, bool matchCase)
    : m_utf8(text.toUtf8()), m_matchCase(matchCase),
      m_ascii(std::all_of(m_utf8.begin(), m_utf8.end(), [](char c) { return uchar(c) < 0x80; }))
{
    if (m_matchCase || m_utf8.isEmpty())
        return;
    if (m_ascii) {
        const qsizetype m = m_utf8.size();
        m_foldedAscii.resize(m);
        for (qsizetype i = 0; i < m; ++i)
            m_foldedAscii[i] = char(AsciiFold(uchar(m_utf8[i])));
        return;
    }
    const auto* p = reinterpret_cast<const uchar*>(m_utf8.constData());
    const uchar* end = p + m_utf8.size();
    while (p < end) {
        int length = 1;
        m_folded.push_back(Fold(DecodeAt(p, end, length)));
        p += length;
    }
}

TMatch TTextFinder::Find(QByteArrayView text, qsizetype from) const
{
    from = std::max<qsizetype>(from, 0);
    if (m_utf8.isEmpty() || from >= text.size())
        return {};
    if (m_matchCase)
        return findExact(text, from);
    return m_ascii ? findAsciiNoCase(text, from) : findFolded(text, from);
}

TMatch TTextFinder::findExact(QByteArrayView text, qsizetype from) const
{
    const void* at = memmem(text.data() + from, size_t(text.size() - from), m_utf8.constData(), size_t(m_utf8.size()));
    if (!at)
        return {};
    return {static_cast<const char*>(at) - text.data(), m_utf8.size()};
}

// Comparing bytes is enough, as the bytes of a multi-byte character are all 0x80 or more and so
// never equal a needle byte.
TMatch TTextFinder::findAsciiNoCase(QByteArrayView text, qsizetype from) const
{
    const qsizetype m = m_foldedAscii.size();
    const qsizetype n = text.size();
    const auto* h = reinterpret_cast<const uchar*>(text.data());
    const auto* needle = reinterpret_cast<const uchar*>(m_foldedAscii.constData());
    const auto matchesAt = [&](qsizetype i) {
        for (qsizetype j = 0; j < m; ++j)
            if (kAsciiFold[h[i + j]] != needle[j])
                return false;
        return true;
    };
    qsizetype i = from;
#if defined(__SSE2__)
    // Sixteen places at a time: the first and last bytes of the needle, a letter's case bit
    // set on both sides, pick the candidates; each is then compared whole.
    const auto caseBit = [](uchar c) { return char(c >= 'a' && c <= 'z' ? 0x20 : 0); };
    const __m128i first = _mm_set1_epi8(char(needle[0]));
    const __m128i last = _mm_set1_epi8(char(needle[m - 1]));
    const __m128i firstBit = _mm_set1_epi8(caseBit(needle[0]));
    const __m128i lastBit = _mm_set1_epi8(caseBit(needle[m - 1]));
    // Both loads must stay inside the text; the second ends at byte i + m + 14. Searching from 0
    // with m 3 and n 20, only i = 0 fits, and the plain loop below takes over at 16.
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i)), firstBit);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1)), lastBit);
        unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        // The lowest bit is the leftmost place, so the first candidate that holds is the first
        // match.
        for (; bits; bits &= bits - 1) {
            const qsizetype at = i + std::countr_zero(bits);
            if (matchesAt(at))
                return {at, m};
        }
    }
#endif
    for (; i + m <= n; ++i)
        if (matchesAt(i))
            return {i, m};
    return {};
}

TMatch TTextFinder::findFolded(QByteArrayView text, qsizetype from) const
{
    const auto* begin = reinterpret_cast<const uchar*>(text.data());
    const uchar* end = begin + text.size();
    for (const uchar* p = begin + from; p < end;) {
        int length = 1;
        const char32_t first = Fold(DecodeAt(p, end, length));
        if (first == m_folded.front()) {
            const uchar* q = p + length;
            size_t k = 1;
            while (k < m_folded.size() && q < end) {
                int l = 1;
                if (Fold(DecodeAt(q, end, l)) != m_folded[k])
                    break;
                q += l;
                ++k;
            }
            // The length is measured in the text, not the needle, as case partners can differ in
            // size: ⱥ takes three bytes and Ⱥ two.
            if (k == m_folded.size())
                return {p - begin, q - p};
        }
        p += length;
    }
    return {};
}

// Replacing "-" by "+" in "a-b-c" gives From 1, To 4, Text "+b+" and Count 2. Each search resumes
// in the source after the match, so a replacement is never searched itself.
TReplacedStretch ReplaceAllMatches(QByteArrayView text, qsizetype from, const TTextFinder& finder,
                                   QByteArrayView replacement)
{
    TReplacedStretch out;
    TMatch m = finder.Find(text, from);
    if (!m.Found())
        return out;
    out.From = m.Start;
    out.Text.reserve(std::max<qsizetype>(replacement.size(), text.size() - m.Start));
    qsizetype copied = m.Start;
    while (m.Found()) {
        out.Text.append(text.sliced(copied, m.Start - copied));
        out.Text.append(replacement);
        ++out.Count;
        copied = m.Start + m.Length;
        m = finder.Find(text, copied);
    }
    out.To = copied;
    return out;
}

QString ReplaceEvery(const QString& text, const QString& find, const QString& replacement, bool matchCase)
{
    const TTextFinder finder(find, matchCase);
    const QByteArray bytes = text.toUtf8();
    const TReplacedStretch r = ReplaceAllMatches(bytes, 0, finder, replacement.toUtf8());
    if (r.Count == 0)
        return text;
    QByteArray out;
    out.reserve(bytes.size() - (r.To - r.From) + r.Text.size());
    out.append(QByteArrayView(bytes).first(r.From)).append(r.Text).append(QByteArrayView(bytes).sliced(r.To));
    return QString::fromUtf8(out);
}

} // namespace penwell
