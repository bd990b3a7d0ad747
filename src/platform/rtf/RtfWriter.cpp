#include "RtfCodec.h"
#include "RtfCodePages.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <charconv>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <deque>
#include <cstring>
#include <vector>

namespace penwell {

namespace {

constexpr double kTwipsPerPixel = 15.0;
constexpr int kListLevelTwips = 720;
constexpr int kListHangTwips = 360;

struct TState {
    int font = 0;
    int halfPoints = 24;
    int fg = 0;
    int bg = 0;
    std::int8_t vertical = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const TState&) const = default;
};

#if defined(__SSE2__)
// Lanes of sixteen characters, packed to bytes, that are not printable ASCII or are RTF's own
// syntax. Packing saturates: everything from U+0080 up lands below 0x20 as a signed byte.
inline unsigned needsCare(__m128i b)
{
    const __m128i care = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi8(b, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(b, _mm_set1_epi8(0x7F))),
        _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('\\')),
                     _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('{')), _mm_cmpeq_epi8(b, _mm_set1_epi8('}')))));
    return unsigned(_mm_movemask_epi8(care));
}
#endif

// 0: written as it stands; 1: needs an escape or is dropped.
constexpr std::array<std::uint8_t, 128> makeEscapeTable()
{
    std::array<std::uint8_t, 128> t {};
    for (int c = 0; c < 0x20; ++c)
        t[c] = 1;
    t['\\'] = t['{'] = t['}'] = t[0x7F] = 1;
    return t;
}
constexpr auto kEscape = makeEscapeTable();

QString alphaNumber(int n, bool upper)
{
    if (n <= 0)
        return QString::number(n);
    QString s;
    while (n > 0) {
        --n;
        s.prepend(QChar((upper ? 'A' : 'a') + n % 26));
        n /= 26;
    }
    return s;
}

QString romanNumber(int n, bool upper)
{
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    static const std::pair<int, const char*> parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    QString s;
    for (const auto& [v, t] : parts)
        while (n >= v) {
            s += QLatin1String(t);
            n -= v;
        }
    return upper ? s.toUpper() : s;
}

bool isBullet(QTextListFormat::Style s)
{
    return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle ||
           s == QTextListFormat::ListSquare;
}

int levelNfc(QTextListFormat::Style s)
{
    switch (s) {
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    case QTextListFormat::ListDecimal: return 0;
    default: return 23;
    }
}

char16_t bulletChar(QTextListFormat::Style s)
{
    switch (s) {
    case QTextListFormat::ListCircle: return 0x25E6;
    case QTextListFormat::ListSquare: return 0x25AA;
    default: return 0x2022;
    }
}

QString numberSuffix(const QTextListFormat& f)
{
    return f.hasProperty(QTextFormat::ListNumberSuffix) ? f.numberSuffix() : QStringLiteral(".");
}

// An output buffer that appends without Qt's per-call bookkeeping: the length and the
// address of the bytes are kept here and the QByteArray only grows, by doubling.
class TOut {
public:
    TOut() = default;
    TOut(TOut&& o) noexcept { *this = std::move(o); }
    TOut& operator=(TOut&& o) noexcept
    {
        m_buf = std::exchange(o.m_buf, QByteArray());
        m_data = std::exchange(o.m_data, nullptr);
        m_cap = std::exchange(o.m_cap, 0);
        m_len = std::exchange(o.m_len, 0);
        return *this;
    }

    void reserve(qsizetype n)
    {
        if (n > m_cap)
            grow(n);
    }
    qsizetype size() const { return m_len; }
    // Room for n more bytes at the end; commit() what was written.
    Q_ALWAYS_INLINE char* room(qsizetype n)
    {
        if (m_len + n > m_cap)
            grow(std::max<qsizetype>(m_cap * 2, m_len + n + 256));
        return m_data + m_len;
    }
    void commit(char* end) { m_len = end - m_data; }
    void append(const char* s, qsizetype n)
    {
        std::memcpy(room(n), s, size_t(n));
        m_len += n;
    }
    TOut& operator+=(char c)
    {
        *room(1) = c;
        ++m_len;
        return *this;
    }
    // Literals only: their length is known without counting.
    template <std::size_t N>
    TOut& operator+=(const char (&s)[N])
    {
        append(s, qsizetype(N - 1));
        return *this;
    }
    void appendString(const char* s) { append(s, qsizetype(std::strlen(s))); }
    TOut& operator+=(const QByteArray& b)
    {
        append(b.constData(), b.size());
        return *this;
    }
    void chop(qsizetype n) { m_len = std::max<qsizetype>(0, m_len - n); }
    char* data() { return m_data; }
    // The bytes from `from` on.
    QByteArray take(qsizetype from)
    {
        m_buf.resize(m_len);
        m_buf.remove(0, from);   // moves the start, no copy
        m_data = nullptr;
        m_cap = m_len = 0;
        return std::exchange(m_buf, QByteArray());
    }

private:
    Q_NEVER_INLINE void grow(qsizetype cap)
    {
        m_buf.resize(cap);
        m_data = m_buf.data();
        m_cap = cap;
    }

    QByteArray m_buf;
    char* m_data = nullptr;
    qsizetype m_cap = 0;
    qsizetype m_len = 0;
};

class TWriter {
public:
    explicit TWriter(const QTextDocument& doc) : m_doc(doc)
    {
        const QFont df = doc.defaultFont();
        m_defaultFamily = df.families().value(0, df.family());
        if (m_defaultFamily.isEmpty())
            m_defaultFamily = QStringLiteral("Arial");
        m_defaultSize = df.pointSizeF() > 0 ? df.pointSizeF()
                        : df.pixelSize() > 0 ? df.pixelSize() * 72.0 / 96.0 : 12.0;
        m_defaultBold = df.bold();
        m_defaultItalic = df.italic();
        fontIndex(m_defaultFamily);
    }

    QByteArray run();

private:
    int fontIndex(const QString& family);
    int colorIndex(const QColor& c);
    struct TFormatInfo {
        TState state;
        bool image = false;
        QString href;
    };
    const TFormatInfo& formatInfo(const QTextFragment& frag);
    TState resolve(const QTextCharFormat& f);
    void moveTo(const TState& s);
    template <std::size_t N>
    void word(const char (&w)[N]);
    template <std::size_t N>
    void word(const char (&w)[N], int value);
    // readable: text may be read, never written, up to there (past the end of s).
    void text(QStringView s, const char16_t* readable = nullptr);
    struct TBlockInfo {
        QTextList* list = nullptr;
        QByteArray words;
    };
    const TBlockInfo& blockInfo(const QTextBlock& block);
    TBlockInfo& blockWords(const QTextBlock& block, TBlockInfo& info);
    void paragraphWords(const QTextBlockFormat& bf, QTextList* list);
    struct TParagraph;
    void collect(const QTextBlock& block);
    void paragraph(const TParagraph& p);
    int listNumber(QTextList* list);
    void listMarker(int ls);
    void listWords(int ls);
    QByteArray header();
    QByteArray listLevels(const QTextListFormat& lf);
    qsizetype headerBound() const;
    QByteArray escapedPlain(QStringView s, bool afterWord = true);

    const QTextDocument& m_doc;
    QString m_defaultFamily;
    double m_defaultSize = 12;
    bool m_defaultBold = false;
    bool m_defaultItalic = false;

    TOut m_out;
    bool m_needSpace = false;
    struct TSpelled {
        char16_t c = 0;   // never spelled: ASCII is written as it stands
        std::uint8_t length = 0;
        char bytes[16] = {};
    };
    TSpelled m_spelled[128];
    TState m_state;

    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    int m_symbolFont = -1;
    std::vector<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    std::deque<TFormatInfo> m_formats;             // references stay valid
    std::vector<const TFormatInfo*> m_formatAt;   // by the document's format index; null: not met yet
    struct TPiece {
        const TFormatInfo* info;
        qsizetype length;
    };
    std::vector<TPiece> m_pieces;   // of all paragraphs, in order
    std::deque<TFormatInfo> m_unindexed;
    QString m_text;                 // the document's text, blocks separated by one character
    qsizetype m_textAt = 0;         // where the next paragraph's text starts
    size_t m_piecesAt = 0;          // the next paragraph's first piece

    std::deque<TBlockInfo> m_blocks;               // references stay valid
    std::vector<const TBlockInfo*> m_blockAt;     // by the document's block format index
    // What a paragraph is written from, gathered in a first pass over the document so that
    // the writing pass streams through the text without Qt's lookups in between.
    struct TParagraph {
        const TBlockInfo* info;
        size_t piecesEnd;     // its pieces follow the previous paragraph's
        qsizetype length;     // the text and its separator
        int ls;               // 1-based list number, 0: none
        TState opening;       // so that a list marker takes the paragraph's format as well
    };
    std::vector<TParagraph> m_paragraphs;

    QHash<QTextList*, int> m_listIndex;   // 1-based \ls
    std::vector<QTextListFormat> m_listFormats;
    std::vector<int> m_listCounters;
    std::vector<QByteArray> m_listWords;
};

int TWriter::fontIndex(const QString& family)
{
    const auto it = m_fontIndex.constFind(family);
    if (it != m_fontIndex.cend())
        return *it;
    const int n = int(m_fonts.size());
    m_fonts.push_back(family);
    m_fontIndex.insert(family, n);
    return n;
}

int TWriter::colorIndex(const QColor& c)
{
    const QRgb rgb = c.rgb() | 0xFF000000u;
    const auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.cend())
        return *it;
    m_colors.push_back(rgb);
    const int n = int(m_colors.size());   // entry 0 is "automatic"
    m_colorIndex.insert(rgb, n);
    return n;
}

TState TWriter::resolve(const QTextCharFormat& f)
{
    TState s;
    QString family;
    if (f.hasProperty(QTextFormat::FontFamilies))
        family = f.property(QTextFormat::FontFamilies).toStringList().value(0);
    if (family.isEmpty() && f.hasProperty(QTextFormat::FontFamily))
        family = f.stringProperty(QTextFormat::FontFamily);
    s.font = fontIndex(family.isEmpty() ? m_defaultFamily : family);
    double points = m_defaultSize;
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        points = f.fontPointSize();
    else if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
        points = f.intProperty(QTextFormat::FontPixelSize) * 72.0 / 96.0;
    s.halfPoints = std::clamp(qRound(points * 2), 2, 3276);
    s.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : m_defaultBold;
    s.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : m_defaultItalic;
    s.underline = f.fontUnderline();
    s.strike = f.fontStrikeOut();
    if (f.foreground().style() != Qt::NoBrush)
        s.fg = colorIndex(f.foreground().color());
    if (f.background().style() != Qt::NoBrush)
        s.bg = colorIndex(f.background().color());
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s.vertical = 1;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s.vertical = -1;
    return s;
}

const TWriter::TFormatInfo& TWriter::formatInfo(const QTextFragment& frag)
{
    const int index = frag.charFormatIndex();
    if (index < 0) {
        m_unindexed.emplace_back();
        m_unindexed.back().state = resolve(frag.charFormat());
        return m_unindexed.back();
    }
    if (size_t(index) < m_formatAt.size() && m_formatAt[size_t(index)])
        return *m_formatAt[size_t(index)];
    if (size_t(index) >= m_formatAt.size())
        m_formatAt.resize(size_t(index) + 1, nullptr);
    TFormatInfo& info = m_formats.emplace_back();
    const QTextCharFormat f = frag.charFormat();
    info.state = resolve(f);
    info.image = f.isImageFormat();
    info.href = f.isAnchor() ? f.anchorHref() : QString();
    m_formatAt[size_t(index)] = &info;
    return info;
}

template <std::size_t N>
void TWriter::word(const char (&w)[N])
{
    char* d = m_out.room(N);
    *d = '\\';
    std::memcpy(d + 1, w, N - 1);
    m_out.commit(d + N);
    m_needSpace = true;
}

template <std::size_t N>
void TWriter::word(const char (&w)[N], int value)
{
    char* d = m_out.room(N + 11);
    *d = '\\';
    std::memcpy(d + 1, w, N - 1);
    m_out.commit(std::to_chars(d + N, d + N + 11, value).ptr);
    m_needSpace = true;
}

void TWriter::moveTo(const TState& s)
{
    if (s == m_state)
        return;
    const TState& o = m_state;
    if (s.font != o.font) word("f", s.font);
    if (s.halfPoints != o.halfPoints) word("fs", s.halfPoints);
    if (s.bold != o.bold) s.bold ? word("b") : word("b0");
    if (s.italic != o.italic) s.italic ? word("i") : word("i0");
    if (s.underline != o.underline) s.underline ? word("ul") : word("ulnone");
    if (s.strike != o.strike) s.strike ? word("strike") : word("strike0");
    if (s.fg != o.fg) word("cf", s.fg);
    if (s.bg != o.bg) {
        // Word shows \highlight, other readers \chcbpat; both name the same entry.
        word("highlight", s.bg);
        word("chcbpat", s.bg);
    }
    if (s.vertical != o.vertical)
        s.vertical > 0 ? word("super") : s.vertical < 0 ? word("sub") : word("nosupersub");
    m_state = s;
}

// A character beyond ASCII as \uN, N signed 16-bit, with an ANSI stand-in for readers
// without Unicode: the Windows-1252 byte, else '?'. At most twelve bytes.
char* spell(char16_t c, char* d)
{
    *d++ = '\\';
    *d++ = 'u';
    d = std::to_chars(d, d + 8, int(c > 0x7FFF ? int(c) - 0x10000 : int(c))).ptr;
    const unsigned char b = rtf::Cp1252Byte(c);
    if (b >= 0x80) {
        static const char hex[] = "0123456789abcdef";
        *d++ = '\\';
        *d++ = '\'';
        *d++ = hex[b >> 4];
        *d++ = hex[b & 15];
    } else {
        *d++ = '?';
    }
    return d;
}

void TWriter::text(QStringView s, const char16_t* readable)
{
    // Worst case per character: "\u-12345\'hh"; sixteen more for a block stored whole.
    char* d = m_out.room(s.size() * 12 + 16);
    if (m_needSpace && !s.isEmpty()) {
        *d++ = ' ';
        m_needSpace = false;
    }
    const char16_t* p = s.utf16();
    const char16_t* const end = p + s.size();
    if (!readable || readable < end)
        readable = end;
    while (p < end) {
#if defined(__SSE2__)
        // Sixteen characters at a time, stored as bytes before they are looked at: the clean
        // ones up to the first that needs care are kept. The last block of a piece may reach
        // into the readable text after it; those lanes only count as needing care.
        while (readable - p >= 16) {
            const __m128i b = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), b);
            unsigned care = needsCare(b);
            if (end - p < 16)
                care |= ~0u << (end - p);
            if (care == 0) {
                d += 16;
                p += 16;
                continue;
            }
            const int clean = __builtin_ctz(care);
            d += clean;
            p += clean;
            break;
        }
        if (p == end)
            break;
#endif
        const char16_t c = *p++;
        if (c < 0x80) {
            if (!kEscape[c]) {
                *d++ = char(c);
                continue;
            }
            if (c == '\\' || c == '{' || c == '}') {
                *d++ = '\\';
                *d++ = char(c);
            } else if (c == '\t') {
                std::memcpy(d, "\\tab ", 5);
                d += 5;
            }
            continue;   // other control characters have no place in RTF text
        }
        switch (c) {
        case 0x00A0: *d++ = '\\'; *d++ = '~'; continue;
        case 0x00AD: *d++ = '\\'; *d++ = '-'; continue;
        case 0x2011: *d++ = '\\'; *d++ = '_'; continue;
        case 0x2028: std::memcpy(d, "\\line ", 6); d += 6; continue;
        case 0x2029: std::memcpy(d, "\\line ", 6); d += 6; continue;
        case 0xFDD0: case 0xFDD1: case 0xFFFC: continue;   // frame and object markers
        default: break;
        }
        // A text's characters beyond ASCII come from few alphabets; each is spelled once.
        TSpelled& spelled = m_spelled[c % std::size(m_spelled)];
        if (spelled.c != c) {
            spelled.c = c;
            spelled.length = std::uint8_t(spell(c, spelled.bytes) - spelled.bytes);
        }
        std::memcpy(d, spelled.bytes, sizeof spelled.bytes);
        d += spelled.length;
    }
    m_out.commit(d);
}

// Text escaped on its own; afterWord: it follows a control word and needs the delimiting blank.
QByteArray TWriter::escapedPlain(QStringView s, bool afterWord)
{
    TOut keep = std::exchange(m_out, TOut());
    const bool space = std::exchange(m_needSpace, afterWord);
    text(s);
    QByteArray r = m_out.take(0);
    m_out = std::move(keep);
    m_needSpace = space;
    return r;
}

// The list's number, given in order of first appearance; its words are made then.
int TWriter::listNumber(QTextList* list)
{
    int& ls = m_listIndex[list];
    if (ls == 0) {
        m_listFormats.push_back(list->format());
        m_listCounters.push_back(0);
        ls = int(m_listFormats.size());
        TOut keep = std::exchange(m_out, TOut());
        const bool space = m_needSpace;
        listWords(ls);
        m_listWords.push_back(m_out.take(0));
        m_out = std::move(keep);
        m_needSpace = space;
    }
    return ls;
}

void TWriter::listMarker(int ls)
{
    m_out += m_listWords[size_t(ls - 1)];
    const QTextListFormat& lf = m_listFormats[size_t(ls - 1)];
    if (!isBullet(lf.style())) {
        // A start read from a file may be as large as an int holds: the count stops there.
        const int number = int(std::min<qint64>(qint64(RtfListStart(lf)) + m_listCounters[size_t(ls - 1)],
                                                std::numeric_limits<int>::max()));
        QString label;
        switch (lf.style()) {
        case QTextListFormat::ListUpperRoman: label = romanNumber(number, true); break;
        case QTextListFormat::ListLowerRoman: label = romanNumber(number, false); break;
        case QTextListFormat::ListUpperAlpha: label = alphaNumber(number, true); break;
        case QTextListFormat::ListLowerAlpha: label = alphaNumber(number, false); break;
        default: label = QString::number(number); break;
        }
        m_out += "{\\pntext" + escapedPlain(lf.numberPrefix() + label + numberSuffix(lf)) + "\\tab}";
    }
    ++m_listCounters[size_t(ls - 1)];
    m_needSpace = false;
}

// What every paragraph of list number ls starts with: \ls and \ilvl, the older form for
// readers without list tables, and for bullets the marker text they show.
void TWriter::listWords(int ls)
{
    const QTextListFormat& lf = m_listFormats[size_t(ls - 1)];
    const int level = std::clamp(lf.indent(), 1, 9) - 1;
    const int start = RtfListStart(lf);
    word("ls", ls);
    word("ilvl", level);
    if (isBullet(lf.style())) {
        if (m_symbolFont < 0)
            m_symbolFont = fontIndex(QStringLiteral("Symbol"));
        m_out += "{\\*\\pn\\pnlvlblt\\pnf" + QByteArray::number(m_symbolFont) +
                 "\\pnindent0{\\pntxtb\\'b7}}";
        m_out += "{\\pntext\\f" + QByteArray::number(m_symbolFont) + "\\'b7\\tab}";
    } else {
        static const char* const styleWord[] = {"pndec", "pnucrm", "pnlcrm", "pnucltr", "pnlcltr"};
        const int nfc = levelNfc(lf.style());
        const QString prefix = lf.numberPrefix();
        m_out += "{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart" + QByteArray::number(start) + '\\' +
                 styleWord[nfc];
        if (!prefix.isEmpty())
            m_out += "{\\pntxtb" + escapedPlain(prefix) + '}';
        m_out += "{\\pntxta" + escapedPlain(numberSuffix(lf)) + "}}";
    }
}

const TWriter::TBlockInfo& TWriter::blockInfo(const QTextBlock& block)
{
    const int index = block.blockFormatIndex();
    if (index >= 0 && size_t(index) < m_blockAt.size() && m_blockAt[size_t(index)])
        return *m_blockAt[size_t(index)];
    TBlockInfo& info = blockWords(block, m_blocks.emplace_back());
    if (index >= 0) {
        if (size_t(index) >= m_blockAt.size())
            m_blockAt.resize(size_t(index) + 1, nullptr);
        m_blockAt[size_t(index)] = &info;
    }
    return info;
}

// The paragraph's control words up to its text; the same for every block of one format,
// the list included, since the list is named in the format.
TWriter::TBlockInfo& TWriter::blockWords(const QTextBlock& block, TBlockInfo& info)
{
    TOut keep = std::exchange(m_out, TOut());
    const bool space = m_needSpace;
    info.list = block.textList();
    paragraphWords(block.blockFormat(), info.list);
    info.words = m_out.take(0);
    m_out = std::move(keep);
    m_needSpace = space;
    return info;
}

void TWriter::paragraphWords(const QTextBlockFormat& bf, QTextList* list)
{
    const auto twips = [](double px) { return qRound(px * kTwipsPerPixel); };
    word("pard");
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        word("qj");
    else if (a & Qt::AlignHCenter)
        word("qc");
    else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        word("qr");
    const int left = twips(bf.leftMargin());
    if (list) {
        const int indent = std::clamp(list->format().indent(), 1, 9);
        word("fi", -kListHangTwips);
        word("li", kListLevelTwips * indent + left);
    } else {
        if (left)
            word("li", left);
        if (const int fi = twips(bf.textIndent()))
            word("fi", fi);
    }
    if (const int ri = twips(bf.rightMargin()))
        word("ri", ri);
    if (const int sb = twips(bf.topMargin()))
        word("sb", sb);
    if (const int sa = twips(bf.bottomMargin()))
        word("sa", sa);
    switch (bf.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (qRound(bf.lineHeight()) != 100 && bf.lineHeight() > 0) {
            word("sl", qRound(bf.lineHeight() * 240 / 100));
            word("slmult", 1);
        }
        break;
    case QTextBlockFormat::FixedHeight:
        word("sl", -twips(bf.lineHeight()));
        word("slmult", 0);
        break;
    case QTextBlockFormat::MinimumHeight:
        word("sl", twips(bf.lineHeight()));
        word("slmult", 0);
        break;
    default:
        break;
    }
    if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        word("pagebb");
}

// Everything Qt is asked about a paragraph, in the order that numbers fonts, colours and
// lists as they first appear.
void TWriter::collect(const QTextBlock& block)
{
    TParagraph& p = m_paragraphs.emplace_back();
    p.info = &blockInfo(block);
    p.length = block.length();
    const size_t first = m_pieces.size();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        // Each call walks the fragment's pieces again.
        if (const int length = frag.length(); length > 0)
            m_pieces.push_back({&formatInfo(frag), length});
    }
    p.piecesEnd = m_pieces.size();
    const TFormatInfo* opening = nullptr;
    for (size_t i = first; i < p.piecesEnd; ++i)
        if (!m_pieces[i].info->image) {
            opening = m_pieces[i].info;
            break;
        }
    p.opening = opening ? opening->state : resolve(block.charFormat());
    p.ls = p.info->list ? listNumber(p.info->list) : 0;
}

// Writes a paragraph from what collect() gathered and the document's text.
void TWriter::paragraph(const TParagraph& p)
{
    m_out += p.info->words;
    m_needSpace = true;
    moveTo(p.opening);
    if (p.ls)
        listMarker(p.ls);

    const char16_t* const textEnd = reinterpret_cast<const char16_t*>(m_text.constData()) + m_text.size();
    const qsizetype blockStart = m_textAt;
    m_textAt += p.length;
    qsizetype at = blockStart;
    const qsizetype blockEnd = std::min(blockStart + p.length - 1, m_text.size());
    for (size_t i = m_piecesAt; i < p.piecesEnd; ++i) {
        const TPiece& piece = m_pieces[i];
        const qsizetype len = std::max<qsizetype>(0, std::min<qsizetype>(piece.length, blockEnd - at));
        const QStringView t = QStringView(m_text).mid(at, len);
        at += len;
        const TFormatInfo& info = *piece.info;
        if (info.image || t.isEmpty())
            continue;
        if (info.href.isEmpty()) {
            moveTo(info.state);
            text(t, textEnd);
            continue;
        }
        const TState outside = m_state;
        m_out += "{\\field{\\*\\fldinst{HYPERLINK \"";
        m_needSpace = false;
        QString target = info.href;
        target.replace(u'"', QLatin1String("%22"));
        if (target.startsWith(u'#')) {
            m_out.chop(1);
            m_out += "\\\\l \"";
            target.remove(0, 1);
        }
        text(target);
        m_out += "\"}}{\\fldrslt{";
        m_needSpace = false;
        moveTo(info.state);
        text(t);
        m_out += "}}}";
        m_needSpace = false;
        m_state = outside;
    }
    m_piecesAt = p.piecesEnd;
    m_out += "\\par\r\n";
    m_needSpace = false;
}

void number(TOut& o, int v)
{
    char buf[16];
    o.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
}

void hexByte(TOut& o, int v)
{
    static const char hex[] = "0123456789abcdef";
    const char b[4] = {'\\', '\'', hex[(v >> 4) & 15], hex[v & 15]};
    o.append(b, 4);
}

// The nine levels of a list table entry; lists of one look share them.
QByteArray TWriter::listLevels(const QTextListFormat& lf)
{
    TOut h;
    const int nfc = levelNfc(lf.style());
    const int start = RtfListStart(lf);
    // Every level gets the list's own style; the paragraph's \ilvl picks one.
    const QByteArray bullet = escapedPlain(QString(QChar(bulletChar(lf.style()))), false);
    const QString prefixText = lf.numberPrefix().left(100);
    const QString suffixText = numberSuffix(lf).left(100);
    const QByteArray prefix = escapedPlain(prefixText, false);
    const QByteArray suffix = escapedPlain(suffixText, false);
    for (int level = 0; level < 9; ++level) {
        h += "{\\listlevel\\levelnfc";
        number(h, nfc);
        h += "\\levelnfcn";
        number(h, nfc);
        h += "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat";
        number(h, start);
        h += "{\\leveltext";
        if (nfc == 23) {
            hexByte(h, 1);
            h += bullet;
            h += ";}{\\levelnumbers;}";
        } else {
            hexByte(h, int(prefixText.size() + 1 + suffixText.size()));
            h += prefix;
            hexByte(h, level);
            h += suffix;
            h += ";}{\\levelnumbers";
            hexByte(h, int(prefixText.size()) + 1);
            h += ";}";
        }
        h += "\\fi-";
        number(h, kListHangTwips);
        h += "\\li";
        number(h, kListLevelTwips * (level + 1));
        h += '}';
    }
    return h.take(0);
}

QByteArray TWriter::header()
{
    TOut h;
    h.reserve(4096 + qsizetype(m_listFormats.size()) * 1800);
    h += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    for (int i = 0; i < int(m_fonts.size()); ++i) {
        QString name = m_fonts[i];
        name.remove(u';');
        const bool symbol = (i == m_symbolFont);
        h += "{\\f";
        number(h, i);
        h.appendString(symbol ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset0 ");
        h += escapedPlain(name, false);
        h += ";}";
    }
    h += "}\r\n{\\colortbl;";
    for (const QRgb c : m_colors) {
        h += "\\red";
        number(h, qRed(c));
        h += "\\green";
        number(h, qGreen(c));
        h += "\\blue";
        number(h, qBlue(c));
        h += ';';
    }
    h += "}\r\n";
    if (!m_listFormats.empty()) {
        h += "{\\*\\listtable\r\n";
        QHash<QString, QByteArray> looks;
        for (size_t k = 0; k < m_listFormats.size(); ++k) {
            const QTextListFormat& lf = m_listFormats[k];
            // What the levels depend on, the prefix's length first so that no two looks meet.
            const QString prefix = lf.numberPrefix();
            const QString look = QString::number(int(lf.style())) + u'/' + QString::number(RtfListStart(lf)) + u'/' +
                                 QString::number(prefix.size()) + u'/' + prefix + numberSuffix(lf);
            auto it = looks.find(look);
            if (it == looks.end())
                it = looks.insert(look, listLevels(lf));
            h += "{\\list\\listtemplateid";
            number(h, int(k) + 1);
            h += "\\listsimple0";
            h += *it;
            h += "{\\listname ;}\\listid";
            number(h, int(k) + 1);
            h += "}\r\n";
        }
        h += "}\r\n{\\*\\listoverridetable\r\n";
        for (size_t k = 0; k < m_listFormats.size(); ++k) {
            h += "{\\listoverride\\listid";
            number(h, int(k) + 1);
            h += "\\listoverridecount0\\ls";
            number(h, int(k) + 1);
            h += "}\r\n";
        }
        h += "}\r\n";
    }
    return h.take(0);
}

// At least the size of the header: every format of the document could bring a font, two
// colours or a list into it.
qsizetype TWriter::headerBound() const
{
    qsizetype n = 1024 + 12 * m_defaultFamily.size();
    qsizetype lists = 0;       // a list's paragraphs name it in their format
    qsizetype marks = 0;       // the longest prefix and suffix of any list look
    for (const QTextFormat& f : m_doc.allFormats()) {
        if (f.isCharFormat()) {
            QString family;
            if (f.hasProperty(QTextFormat::FontFamilies))
                family = f.property(QTextFormat::FontFamilies).toStringList().value(0);
            if (family.isEmpty())
                family = f.stringProperty(QTextFormat::FontFamily);
            n += 64 + 12 * family.size() + 2 * 32;
        } else if (f.isBlockFormat() && f.objectIndex() >= 0) {
            ++lists;
        } else if (f.isListFormat()) {
            const QTextListFormat lf = f.toListFormat();
            marks = std::max<qsizetype>(marks, std::min<qsizetype>(lf.numberPrefix().size(), 100) +
                                                   std::min<qsizetype>(numberSuffix(lf).size(), 100));
        }
    }
    return n + lists * (256 + 9 * (256 + 12 * marks));
}

QByteArray TWriter::run()
{
    // The header is known only after the body; room is kept for it in front so that the
    // body need not be copied behind it.
    const qsizetype kHeaderRoom = headerBound();
    // Generous: pages that are never written cost nothing, a regrowth copies everything.
    m_out.reserve(kHeaderRoom + qsizetype(m_doc.characterCount()) * 2 + qsizetype(m_doc.blockCount()) * 96 + 4096);
    m_out.room(kHeaderRoom);
    m_out.commit(m_out.data() + kHeaderRoom);
    // The body starts from \plain: font 0 is the document's default family.
    m_out += "\\plain";
    m_needSpace = true;
    TState plain;
    plain.font = 0;
    m_state = plain;
    m_text = m_doc.toRawText();
    m_paragraphs.reserve(size_t(m_doc.blockCount()));
    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next())
        collect(b);
    for (const TParagraph& p : m_paragraphs)
        paragraph(p);
    m_out += "}\r\n";
    const QByteArray head = header();
    if (head.size() > kHeaderRoom)
        return head + m_out.take(kHeaderRoom);
    std::memcpy(m_out.data() + kHeaderRoom - head.size(), head.constData(), size_t(head.size()));
    return m_out.take(kHeaderRoom - head.size());
}

} // namespace

QByteArray WriteRtf(const QTextDocument& doc)
{
    return TWriter(doc).run();
}

} // namespace penwell
