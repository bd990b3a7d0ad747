#pragma once

// Windows code pages as RTF uses them: \ansicpg, \fcharset and \cpg.

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <unordered_map>

class QStringDecoder;

namespace penwell::rtf {

// Symbol fonts (\fcharset2) have no code page of their own.
inline constexpr int kSymbolCodePage = 42;
// Not a code page: the chart of the font named Symbol, whose bytes stand for Greek letters and
// mathematical signs. Negative, so that no real code page can collide with it.
inline constexpr int kSymbolFontChart = -42;

// The code page of a \fcharset value; 0 when the charset means "the document's code page".
int CodePageForCharset(int charset);

// Windows-1252 byte of a character, or 0 when the code page has none.
unsigned char Cp1252Byte(char16_t c);

// Turns bytes of a code page into text, caching one converter per code page.
// Unknown code pages fall back to Windows-1252.
class TCodePageDecoder {
public:
    TCodePageDecoder();
    ~TCodePageDecoder();
    TCodePageDecoder(const TCodePageDecoder&) = delete;
    TCodePageDecoder& operator=(const TCodePageDecoder&) = delete;

    void Append(int codePage, const char* bytes, qsizetype n, QString& out);
    // The character of each byte when the code page has one byte per character and keeps
    // printable ASCII as it is, else null: callers copy those bytes without the table.
    const char16_t* SingleByteTable(int codePage);

private:
    struct TEntry;
    TEntry& entry(int codePage);
    std::unordered_map<int, std::unique_ptr<TEntry>> m_entries;
    int m_lastCodePage = -1;
    TEntry* m_last = nullptr;
};

} // namespace penwell::rtf
