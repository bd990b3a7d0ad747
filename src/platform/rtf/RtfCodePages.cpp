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

char16_t cp1252ToUnicode(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
}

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
    if (cp >= 28591 && cp <= 28606)
        return {"ISO-8859-" + QByteArray::number(cp - 28590)};
    if (cp == 874 || (cp >= 1250 && cp <= 1258))
        return {"windows-" + QByteArray::number(cp)};
    return {"IBM" + QByteArray::number(cp), "cp" + QByteArray::number(cp), "windows-" + QByteArray::number(cp)};
}

std::unique_ptr<QStringDecoder> makeDecoder(int cp)
{
    for (const QByteArray& name : namesFor(cp)) {
        auto d = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
        if (d->isValid())
            return d;
    }
    return nullptr;
}

} // namespace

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

unsigned char Cp1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return (unsigned char)c;
    // The upper half's characters beyond Latin-1 all lie in these three ranges.
    if (c < 0x0152 || (c > 0x0192 && c < 0x02C6) || (c > 0x02DC && c < 0x2013) || c > 0x2122)
        return 0;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c && c > 0xFF)
            return (unsigned char)(0x80 + i);
    return 0;
}

struct TCodePageDecoder::TEntry {
    std::unique_ptr<QStringDecoder> decoder;   // multi-byte code pages
    std::array<char16_t, 256> table {};         // single-byte code pages
    bool multiByte = false;
};

TCodePageDecoder::TCodePageDecoder() = default;
TCodePageDecoder::~TCodePageDecoder() = default;

TCodePageDecoder::TEntry& TCodePageDecoder::entry(int codePage)
{
    if (codePage == m_lastCodePage)
        return *m_last;
    auto& slot = m_entries[codePage];
    if (!slot) {
        slot = std::make_unique<TEntry>();
        for (int b = 0; b < 256; ++b)
            slot->table[b] = cp1252ToUnicode((unsigned char)b);
        if (codePage == kSymbolCodePage) {
            slot->table[0xB7] = 0x2022;   // the bullet every list writer uses
        } else if (auto d = makeDecoder(codePage)) {
            if (isMultiByte(codePage)) {
                slot->multiByte = true;
                slot->decoder = std::move(d);
            } else {
                for (int b = 0x80; b < 256; ++b) {
                    const char byte = char(b);
                    const QString s = (*d)(QByteArrayView(&byte, 1));
                    slot->table[b] = (s.size() == 1) ? s.at(0).unicode() : char16_t(0xFFFD);
                }
            }
        }
    }
    m_lastCodePage = codePage;
    m_last = slot.get();
    return *slot;
}

const char16_t* TCodePageDecoder::SingleByteTable(int codePage)
{
    TEntry& e = entry(codePage);
    return e.multiByte ? nullptr : e.table.data();
}

void TCodePageDecoder::Append(int codePage, const char* bytes, qsizetype n, QString& out)
{
    TEntry& e = entry(codePage);
    if (e.multiByte) {
        out += (*e.decoder)(QByteArrayView(bytes, n));
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + n);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + at;
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = e.table[(unsigned char)bytes[i]];
}

} // namespace penwell::rtf
