/*
 * Converts bytes of a numbered code page to UTF-16 and finds the page that belongs to a font
 * charset number. Append() and SingleByteTable() both go through entry(), which builds the data
 * for a page on first use and keeps it. Single-byte pages become a table of 256 characters, so
 * decoding is a lookup; multi-byte pages keep a Qt decoder. A page for which Qt offers no decoder
 * is read as Windows-1252. Cp1252Byte() goes the other way, for Windows-1252 alone.
 */
#include "RtfCodePages.h"

#include <QList>
#include <QStringDecoder>

namespace penwell::rtf {

namespace {

// The upper half of Windows-1252; the five unassigned bytes map to the C1 controls, as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Symbol font's characters for bytes 0x20 to 0xFF, after Adobe's published mapping to
// Unicode; 0 where the font has no character. The serif and sans serif ®, © and ™ become the
// ordinary signs, which every font has, instead of the mapping's private-use code points.
constexpr char16_t kSymbolChart[0xE0] = {
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    // 0x60
    0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    // 0x80 and 0x90: none
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0xF8E6, 0xF8E7, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    // 0xD0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0xF8EB, 0xF8EC,
    0xF8ED, 0xF8EE, 0xF8EF, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3, 0xF8F4,
    // 0xF0
    0, 0x232A, 0x222B, 0x2320, 0xF8F5, 0x2321, 0xF8F6, 0xF8F7,
    0xF8F8, 0xF8F9, 0xF8FA, 0xF8FB, 0xF8FC, 0xF8FD, 0xF8FE, 0,
};

// Only 0x80 to 0x9F differ from Latin-1: 0x80 gives U+20AC, while 0xE9 stays U+00E9.
char16_t cp1252ToUnicode(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
}

// Decides whether entry() may decode bytes one at a time. A multi-byte page left out here would
// get a table in which lead bytes, being no character alone, turn into U+FFFD.
bool isMultiByte(int cp)
{
    switch (cp) {
    case 932: case 936: case 949: case 950: case 1361: case 54936: case 65001:
    case 20932: case 51932: case 51936: case 51949: case 52936:
        return true;
    default:
        return false;
    }
}

// Names to try in order of preference, since which ones are known depends on the Qt build.
QList<QByteArray> namesFor(int cp)
{
    switch (cp) {
    case 932: return {"windows-31j", "Shift_JIS"};
    case 936: return {"windows-936", "GBK", "GB2312"};
    case 949: return {"windows-949", "EUC-KR"};
    case 950: return {"windows-950", "Big5"};
    case 1361: return {"Johab", "ibm-1361"};
    case 54936: return {"GB18030"};
    case 65001: return {"UTF-8"};
    case 20127: return {"US-ASCII"};
    case 20932: case 51932: return {"EUC-JP"};
    case 51936: return {"GB2312"};
    case 51949: return {"EUC-KR"};
    case 10000: return {"macintosh", "x-mac-roman"};
    case 10007: return {"x-mac-cyrillic"};
    default: break;
    }
    // 28591 gives ISO-8859-1 and 28605 gives ISO-8859-15.
    if (cp >= 28591 && cp <= 28606)
        return {"ISO-8859-" + QByteArray::number(cp - 28590)};
    if (cp == 874 || (cp >= 1250 && cp <= 1258))
        return {"windows-" + QByteArray::number(cp)};
    // For any other number the usual prefixes are tried: 850 gives IBM850, cp850 and windows-850.
    return {"IBM" + QByteArray::number(cp), "cp" + QByteArray::number(cp), "windows-" + QByteArray::number(cp)};
}

std::unique_ptr<QStringDecoder> makeDecoder(int cp)
{
    for (const QByteArray& name : namesFor(cp)) {
        // Stateless means that no partial character is carried from one call to the next, so one
        // decoder can serve unrelated runs.
        auto d = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
        if (d->isValid())
            return d;
    }
    return nullptr;
}

} // namespace

// Charsets 0 and 1 and every unlisted number give the same 0, so a caller can't tell them apart by
// the result. Some charsets share a page: 178, 179 and 180 all give 1256.
int CodePageForCharset(int charset)
{
    switch (charset) {
    case 0: case 1: return 0;
    case 2: return kSymbolCodePage;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: case 179: case 180: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

// Returns 0 for a character that Windows-1252 lacks, and also for U+0000 itself. The C1 controls
// U+0080 to U+009F give 0 too, although the table maps five bytes to them.
unsigned char Cp1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return (unsigned char)c;
    // The upper half's characters beyond Latin-1 all lie in these three ranges.
    if (c < 0x0152 || (c > 0x0192 && c < 0x02C6) || (c > 0x02DC && c < 0x2013) || c > 0x2122)
        return 0;
    // The index in the table is the distance from 0x80: U+2122 stands at 25, which gives byte
    // 0x99.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c && c > 0xFF)
            return (unsigned char)(0x80 + i);
    return 0;
}

struct TCodePageDecoder::TEntry {
    std::unique_ptr<QStringDecoder> decoder;   // multi-byte code pages
    std::array<char16_t, 256> table {};         // single-byte code pages
    bool multiByte = false;
    // False just for the Symbol chart, where for instance byte 0x61 is U+03B1 and not "a".
    bool asciiKept = true;   // printable ASCII maps to itself
};

// Defined here, where TEntry is complete, because destroying the entries needs the full type.
TCodePageDecoder::TCodePageDecoder() = default;
TCodePageDecoder::~TCodePageDecoder() = default;

TCodePageDecoder::TEntry& TCodePageDecoder::entry(int codePage)
{
    // Runs in the same page follow one another often, and this skips the lookup. m_last stays good
    // while m_entries grows, since each entry has its own heap block.
    if (codePage == m_lastCodePage)
        return *m_last;
    auto& slot = m_entries[codePage];
    if (!slot) {
        slot = std::make_unique<TEntry>();
        // Windows-1252 fills the table first, so whatever the branches below don't overwrite has a
        // defined character.
        for (int b = 0; b < 256; ++b)
            slot->table[b] = cp1252ToUnicode((unsigned char)b);
        if (codePage == kSymbolFontChart) {
            // Bytes the font leaves empty keep their Windows-1252 character.
            for (int b = 0x20; b < 256; ++b)
                if (const char16_t c = kSymbolChart[b - 0x20])
                    slot->table[b] = c;
            slot->asciiKept = false;
        } else if (codePage == kSymbolCodePage) {
            slot->table[0xB7] = 0x2022;   // the bullet every list writer uses
        } else if (auto d = makeDecoder(codePage)) {
            if (isMultiByte(codePage)) {
                slot->multiByte = true;
                slot->decoder = std::move(d);
            } else {
                // The lower half keeps its ASCII values, and only the upper half is asked of the
                // decoder.
                for (int b = 0x80; b < 256; ++b) {
                    const char byte = char(b);
                    const QString s = (*d)(QByteArrayView(&byte, 1));
                    // A table slot holds one UTF-16 unit, so a byte that decodes to none or to
                    // several becomes U+FFFD.
                    slot->table[b] = (s.size() == 1) ? s.at(0).unicode() : char16_t(0xFFFD);
                }
            }
        }
    }
    m_lastCodePage = codePage;
    m_last = slot.get();
    return *slot;
}

// Null means that plain lookup won't do, because the page is multi-byte or doesn't keep ASCII;
// such text has to go through Append(). The table belongs to the decoder object and lives as long
// as it.
const char16_t* TCodePageDecoder::SingleByteTable(int codePage)
{
    TEntry& e = entry(codePage);
    return (e.multiByte || !e.asciiKept) ? nullptr : e.table.data();
}

// A multi-byte run must hold whole characters, as a character split over two calls is not joined.
// Its output may be shorter than n: two bytes of UTF-8 can give one unit.
void TCodePageDecoder::Append(int codePage, const char* bytes, qsizetype n, QString& out)
{
    TEntry& e = entry(codePage);
    if (e.multiByte) {
        out += (*e.decoder)(QByteArrayView(bytes, n));
        return;
    }
    const qsizetype at = out.size();
    // Single-byte pages give exactly one unit per byte, so the space is made once and filled in
    // place. The pointer is taken after the resize, which may move the buffer.
    out.resize(at + n);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + at;
    // The cast matters where char is signed: byte 0xE9 would otherwise index the table at -23.
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = e.table[(unsigned char)bytes[i]];
}

} // namespace penwell::rtf
