/*
 * Turns the editor's styled text into one HTML page and writes it to a device piece by piece.
 * ExportHtml first has Scintilla style everything, then reads the look of the styles, writes a CSS
 * class for text styles that differ from the default look, and walks the text in chunks, wrapping
 * runs in spans. Text bytes pass through ValidUtf8 and then AppendEscaped on their way out. The
 * open span is carried from chunk to chunk, so the chunks must be written in order. The QByteArray
 * overload takes the same path over a buffer in memory.
 */
#include "HtmlExport.h"

#include "EditorColours.h"

#include <Qsci/qsciscintilla.h>

#include <QBuffer>

#include <vector>

namespace penwell {

namespace {

using Base = QsciScintillaBase;

constexpr long kChunk = 64 * 1024;

// Scintilla keeps a colour as 0xBBGGRR, so red is the lowest byte: 0xC06515 gives red 0x15, green
// 0x65 and blue 0xC0.
QColor StyleFore(QsciScintilla* editor, int style)
{
    const long bgr = editor->SendScintilla(Base::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

// QScintilla passes a font's Qt weight as a negative weight; Scintilla's own are positive.
bool StyleIsBold(QsciScintilla* editor, int style)
{
    const long weight = editor->SendScintilla(Base::SCI_STYLEGETWEIGHT, static_cast<unsigned long>(style));
    return (weight < 0 ? -weight : weight) >= 600;
}

struct TStyleLook {
    QColor Fore;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const TStyleLook&) const = default;
};

TStyleLook LookOf(QsciScintilla* editor, int style)
{
    // The page has a white background whatever the editor's palette: colours made light for
    // a dark palette are taken back to their dark form.
    return {ReadableOn(StyleFore(editor, style), Qt::white),
            StyleIsBold(editor, style),
            editor->SendScintilla(Base::SCI_STYLEGETITALIC, static_cast<unsigned long>(style)) != 0};
}

// Copies unescaped stretches in one append each; run marks where the pending stretch begins. A
// carriage return maps to an empty entity and so drops out, which turns CR LF into LF.
void AppendEscaped(QByteArray& out, const char* p, qsizetype n)
{
    const char* run = p;
    const char* end = p + n;
    for (const char* c = p; c < end; ++c) {
        const char* entity = nullptr;
        switch (*c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\r': entity = ""; break;
        default: continue;
        }
        out.append(run, c - run);
        out.append(entity);
        run = c + 1;
    }
    out.append(run, end - run);
}

// Valid UTF-8 passes through; any byte that does not start a well-formed sequence
// becomes U+FFFD, so the page is UTF-8 as it says.
QByteArray ValidUtf8(const char* p, qsizetype n)
{
    QByteArray out;
    out.reserve(n);
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    qsizetype i = 0;
    qsizetype run = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        // The second byte's range is narrowed after four lead bytes: E0 and F0 would otherwise
        // admit overlong forms, ED surrogates and F4 values above U+10FFFF. C0, C1, F5 and up, and
        // stray continuation bytes keep len 0 and fail.
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; if (c == 0xE0) lo = 0xA0; if (c == 0xED) hi = 0x9F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; if (c == 0xF0) lo = 0x90; if (c == 0xF4) hi = 0x8F; }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char b = s[i + k];
            ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        }
        if (ok) {
            i += len;
            continue;
        }
        out.append(p + run, i - run);
        out.append("\xEF\xBF\xBD");
        // Only one byte is given up, so scanning resumes at the very next one: C3 41 yields U+FFFD
        // and then A.
        ++i;
        run = i;
    }
    out.append(p + run, n - run);
    return out;
}

QByteArray Css(const TStyleLook& look)
{
    QByteArray css = "color: " + look.Fore.name().toLatin1() + ";";
    if (look.Bold)
        css += " font-weight: bold;";
    if (look.Italic)
        css += " font-style: italic;";
    return css;
}

} // namespace

bool ExportHtml(QsciScintilla* editor, const QString& title, QIODevice& out)
{
    const long length = editor->SendScintilla(Base::SCI_GETLENGTH);
    // Scintilla styles text lazily, as it is shown; without this, parts never scrolled to could
    // still lack their styles.
    editor->SendScintilla(Base::SCI_COLOURISE, 0ul, -1l);

    const TStyleLook plain = LookOf(editor, Base::STYLE_DEFAULT);
    std::vector<char> distinct(256, 0);
    QByteArray head;
    head += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    const QString shownTitle = title.isEmpty() ? QStringLiteral("Untitled") : title;
    const QByteArray titleBytes = shownTitle.toUtf8();
    AppendEscaped(head, titleBytes.constData(), titleBytes.size());
    head += "</title>\n<style type=\"text/css\">\n";
    head += "pre { font-family: 'Courier New', monospace; font-size: 13px; " + Css(plain) + " }\n";
    for (int style = 0; style < 256; ++style) {
        // Scintilla reserves styles 32 to 39 for its own use; they get no class, so text carrying
        // one would come out plain.
        if (style >= Base::STYLE_DEFAULT && style <= Base::STYLE_LASTPREDEFINED)
            continue;
        const TStyleLook look = LookOf(editor, style);
        if (look == plain)
            continue;
        distinct[size_t(style)] = 1;
        head += ".s" + QByteArray::number(style) + " { " + Css(look) + " }\n";
    }
    head += "</style>\n</head>\n<body>\n<pre><font face=\"Courier New\" size=\"3\">";
    if (out.write(head) != head.size())
        return false;

    QByteArray body;
    std::vector<char> cells;
    QByteArray text;
    int open = -1;   // the style whose span is open, -1 for none
    long pos = 0;
    while (pos < length) {
        long end = std::min(length, pos + kChunk);
        // Cut between characters, so that each chunk holds whole UTF-8 sequences.
        while (end < length && end > pos &&
               (editor->SendScintilla(Base::SCI_GETCHARAT, static_cast<unsigned long>(end)) & 0xC0) == 0x80)
            --end;
        // When nothing but continuation bytes follows pos, there is no place to cut; taking the
        // chunk at full size keeps pos moving, or the loop would not end.
        if (end == pos)
            end = std::min(length, pos + kChunk);
        // Each byte comes back as a pair, character then style, and Scintilla adds two zero bytes
        // at the end.
        cells.resize(size_t(2 * (end - pos) + 2));
        editor->SendScintilla(static_cast<unsigned int>(Base::SCI_GETSTYLEDTEXT), pos, end, cells.data());
        const long n = end - pos;
        text.resize(n);
        char* t = text.data();
        for (long i = 0; i < n; ++i)
            t[i] = cells[size_t(2 * i)];
        body.clear();
        for (long i = 0; i < n;) {
            const int style = static_cast<unsigned char>(cells[size_t(2 * i + 1)]);
            long j = i + 1;
            while (j < n && static_cast<unsigned char>(cells[size_t(2 * j + 1)]) == style)
                ++j;
            // A replaced byte keeps the style of the run it was in.
            const QByteArray part = ValidUtf8(text.constData() + i, j - i);
            const int want = distinct[size_t(style)] ? style : -1;
            // Spans never nest: the old one is closed before the next opens. Styles without a
            // class all map to -1, so neighbouring plain runs need no tags.
            if (want != open) {
                if (open >= 0)
                    body += "</span>";
                if (want >= 0)
                    body += "<span class=\"s" + QByteArray::number(want) + "\">";
                open = want;
            }
            AppendEscaped(body, part.constData(), part.size());
            i = j;
        }
        if (out.write(body) != body.size())
            return false;
        pos = end;
    }
    QByteArray tail;
    if (open >= 0)
        tail += "</span>";
    tail += "</font></pre>\n</body>\n</html>\n";
    return out.write(tail) == tail.size();
}

bool ExportHtml(QsciScintilla* editor, const QString& title, QByteArray& html)
{
    html.clear();
    QBuffer buffer(&html);
    buffer.open(QIODevice::WriteOnly);
    return ExportHtml(editor, title, buffer);
}

} // namespace penwell
