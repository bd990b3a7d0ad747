/*
 * Finds lines longer than kLongLineBytes and gives their bytes styles that change from one byte to
 * the next. LongLineRuns divides whole lines into plain and alternating runs; StyleLongLines
 * applies them to the entire document, and StyleInsertedText to text that is already inserted.
 * MakesLongLine tells whether an insertion touches such a line, by the same threshold. TLineMeter
 * measures line lengths in bytes that arrive in pieces, without an editor.
 */
#include "LongLines.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>

#include <array>
#include <cstring>

namespace penwell {

namespace {

using Base = QsciScintillaBase;

// The CR search ends at the LF, so a CR that is found is the earlier of the two. In ab CR LF it
// returns offset 2; with neither break, null.
const char* NextBreak(const char* s, const char* e)
{
    const auto* lf = static_cast<const char*>(std::memchr(s, '\n', size_t(e - s)));
    const auto* cr = static_cast<const char*>(std::memchr(s, '\r', size_t((lf ? lf : e) - s)));
    return cr ? cr : lf;
}

// Styles 0,1,0,1,...: a run starting at an odd position starts one byte in.
constexpr qsizetype kPatternBytes = 64 * 1024;
// The spare byte lets a run start at offset 1 and still have kPatternBytes styles to read.
const std::array<char, kPatternBytes + 1>& Pattern()
{
    static const auto pattern = [] {
        std::array<char, kPatternBytes + 1> p{};
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = char(i & 1);
        return p;
    }();
    return pattern;
}

} // namespace

// m_current carries an unfinished line over to the next call: abc, then de and a break, makes 3 +
// 2 = 5. Only a break updates m_longest. CR LF counts as two breaks around an empty line, which
// leaves the maximum alone.
void TLineMeter::Feed(QByteArrayView bytes)
{
    const char* s = bytes.data();
    const char* e = s + bytes.size();
    while (s < e) {
        const char* brk = NextBreak(s, e);
        if (!brk) {
            m_current += e - s;
            return;
        }
        m_longest = std::max(m_longest, m_current + (brk - s));
        m_current = 0;
        s = brk + 1;
    }
}

// Expects bytes that begin at a line start. Short neighbours merge, each long line gets its own
// run, and the lengths, breaks included, add up to the input. With longLine 3, the lines ab, cd
// and efgh, each ended by LF, give 6 plain bytes and 5 alternating.
std::vector<TStyleRun> LongLineRuns(QByteArrayView wholeLines, qint64 longLine)
{
    std::vector<TStyleRun> runs;
    const char* s = wholeLines.data();
    const char* e = s + wholeLines.size();
    while (s < e) {
        const auto* nl = static_cast<const char*>(std::memchr(s, '\n', size_t(e - s)));
        const char* next = nl ? nl + 1 : e;
        const bool alternating = (nl ? nl : e) - s > longLine;
        if (!runs.empty() && !alternating && !runs.back().Alternating)
            runs.back().Length += next - s;
        else
            runs.push_back({next - s, alternating});
        s = next;
    }
    return runs;
}

// left and right are the styles next to the range, -1 for none. Each byte differs from the one
// before, and the last also from right: n = 2 with 0 on both sides gives 1, then 2, since 0 is
// taken by right and 1 by the previous byte.
QByteArray AlternatingStyles(qsizetype n, int left, int right)
{
    QByteArray styles(n, Qt::Uninitialized);
    int previous = left;
    for (qsizetype i = 0; i < n; ++i) {
        int style = previous == 0 ? 1 : 0;
        if (i == n - 1)
            while (style == previous || style == right)
                ++style;
        styles[i] = char(style);
        previous = style;
    }
    return styles;
}

void StyleLongLines(QsciScintilla* editor)
{
    const long length = editor->SendScintilla(Base::SCI_GETLENGTH);
    const QByteArrayView text(reinterpret_cast<const char*>(editor->SendScintilla(Base::SCI_GETCHARACTERPOINTER)),
                              length);
    editor->SendScintilla(Base::SCI_STARTSTYLING, 0ul, 0l);
    long at = 0;
    for (const TStyleRun& run : LongLineRuns(text, kLongLineBytes)) {
        if (!run.Alternating) {
            editor->SendScintilla(Base::SCI_SETSTYLING, static_cast<unsigned long>(run.Length), 0l);
            at += long(run.Length);
            continue;
        }
        for (long left = long(run.Length); left > 0;) {
            const long n = std::min<long>(left, kPatternBytes);
            // at & 1 ties the style to the document position, so the alternation goes on unbroken
            // from one piece to the next.
            editor->SendScintilla(Base::SCI_SETSTYLINGEX, static_cast<unsigned long>(n),
                                  Pattern().data() + (at & 1));
            at += n;
            left -= n;
        }
    }
}

namespace {

// The whole lines that text inserted at position lies in, from their start.
QByteArrayView LinesAround(QsciScintilla* editor, long position, long length, long& from)
{
    const long total = editor->SendScintilla(Base::SCI_GETLENGTH);
    const auto lineOf = [&](long pos) { return editor->SendScintilla(Base::SCI_LINEFROMPOSITION, pos); };
    from = editor->SendScintilla(Base::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lineOf(position)));
    long to = editor->SendScintilla(Base::SCI_POSITIONFROMLINE,
                                    static_cast<unsigned long>(lineOf(position + length) + 1));
    if (to < 0 || to > total)
        to = total;
    const auto* text = reinterpret_cast<const char*>(
        editor->SendScintilla(Base::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    return text ? QByteArrayView(text, to - from) : QByteArrayView();
}

long LineLengthAt(QsciScintilla* editor, long position)
{
    const auto line = static_cast<unsigned long>(editor->SendScintilla(Base::SCI_LINEFROMPOSITION, position));
    return editor->SendScintilla(Base::SCI_GETLINEENDPOSITION, line) -
           editor->SendScintilla(Base::SCI_POSITIONFROMLINE, line);
}

bool WithinOneLine(QsciScintilla* editor, long position, long length)
{
    return editor->SendScintilla(Base::SCI_LINEFROMPOSITION, position) ==
           editor->SendScintilla(Base::SCI_LINEFROMPOSITION, position + length);
}

} // namespace

void StyleInsertedText(QsciScintilla* editor, long position, long length)
{
    const long total = editor->SendScintilla(Base::SCI_GETLENGTH);
    const auto styleAt = [&](long pos) {
        return pos >= 0 && pos < total ? int(editor->SendScintilla(Base::SCI_GETSTYLEAT, pos)) : -1;
    };
    const auto style = [&](long start, long end) {
        const QByteArray styles = AlternatingStyles(end - start, styleAt(start - 1), styleAt(end));
        editor->SendScintilla(Base::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0l);
        editor->SendScintilla(Base::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()),
                              styles.constData());
    };
    if (WithinOneLine(editor, position, length)) {   // its length says it all
        if (LineLengthAt(editor, position) > kLongLineBytes)
            style(position, position + length);
        return;
    }
    long at = 0;
    const QByteArrayView lines = LinesAround(editor, position, length, at);
    for (const TStyleRun& run : LongLineRuns(lines, kLongLineBytes)) {
        // The run covers whole lines, but only its overlap with the insertion is styled: a run
        // from 0 to 120 and an insertion from 100 to 110 leave 100 to 110.
        const long start = std::max(at, position);
        const long end = std::min(at + long(run.Length), position + length);
        at += long(run.Length);
        if (run.Alternating && start < end)
            style(start, end);   // the rest arrived in style 0
    }
}

bool MakesLongLine(QsciScintilla* editor, long position, long length)
{
    // A document created without style bytes has nothing to alternate.
    if (editor->SendScintilla(Base::SCI_GETDOCUMENTOPTIONS) & Base::SC_DOCUMENTOPTION_STYLES_NONE)
        return false;
    if (WithinOneLine(editor, position, length))
        return LineLengthAt(editor, position) > kLongLineBytes;
    long from = 0;
    for (const TStyleRun& run : LongLineRuns(LinesAround(editor, position, length, from), kLongLineBytes))
        if (run.Alternating)
            return true;
    return false;
}

// Moves the end of the styled part without writing styles, so Scintilla takes the text before
// position as done.
void MarkStyled(QsciScintilla* editor, long position)
{
    editor->SendScintilla(Base::SCI_STARTSTYLING, static_cast<unsigned long>(position), 0l);
}

} // namespace penwell
