#include "LongLines.h"

#include <Qsci/qsciscintilla.h>

#include <array>
#include <cstring>

namespace penwell {

namespace {

using Base = QsciScintillaBase;

const char* NextBreak(const char* s, const char* e)
{
    const auto* lf = static_cast<const char*>(std::memchr(s, '\n', size_t(e - s)));
    const auto* cr = static_cast<const char*>(std::memchr(s, '\r', size_t((lf ? lf : e) - s)));
    return cr ? cr : lf;
}

// Styles 0,1,0,1,...: a run starting at an odd position starts one byte in.
constexpr qsizetype kPatternBytes = 64 * 1024;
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

void StyleLongLines(QsciScintilla* editor, long position)
{
    const long length = editor->SendScintilla(Base::SCI_GETLENGTH);
    const long from = editor->SendScintilla(
        Base::SCI_POSITIONFROMLINE,
        static_cast<unsigned long>(editor->SendScintilla(Base::SCI_LINEFROMPOSITION,
                                                         editor->SendScintilla(Base::SCI_GETENDSTYLED))));
    long to = editor->SendScintilla(
        Base::SCI_POSITIONFROMLINE,
        static_cast<unsigned long>(editor->SendScintilla(Base::SCI_LINEFROMPOSITION, std::min(position, length)) + 1));
    if (to < 0 || to > length)
        to = length;
    if (to <= from)
        return;
    const auto* text = reinterpret_cast<const char*>(
        editor->SendScintilla(Base::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    if (!text)
        return;
    const std::vector<TStyleRun> runs = LongLineRuns(QByteArrayView(text, to - from), kLongLineBytes);
    editor->SendScintilla(Base::SCI_STARTSTYLING, static_cast<unsigned long>(from), 0l);
    long at = from;
    for (const TStyleRun& run : runs) {
        if (!run.Alternating) {
            editor->SendScintilla(Base::SCI_SETSTYLING, static_cast<unsigned long>(run.Length), 0l);
            at += long(run.Length);
            continue;
        }
        for (long left = long(run.Length); left > 0;) {
            const long n = std::min<long>(left, kPatternBytes);
            editor->SendScintilla(Base::SCI_SETSTYLINGEX, static_cast<unsigned long>(n),
                                  Pattern().data() + (at & 1));
            at += n;
            left -= n;
        }
    }
}

} // namespace penwell
