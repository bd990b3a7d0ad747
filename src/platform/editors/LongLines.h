#pragma once

// Very long lines. Scintilla measures a line as a whole, and Qt's text layout costs about
// 0.4 s per MB of one line, on the first display and again after every edit of that line. A
// line whose neighbouring characters differ in style is measured one character at a time
// through Scintilla's position cache instead, ten times faster. So the characters of a long
// line alternate between styles that look alike; short lines keep style 0, so that shaped
// scripts and kerning stay intact where the speed is not needed.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <vector>

class QsciScintilla;

namespace penwell {

// A line of more bytes than this (its break not counted) is styled as a long line; a
// document holding one shows no highlighting.
inline constexpr qint64 kLongLineBytes = 128 * 1024;
// Text inserted into a long line up to this size keeps the style it arrives in.
inline constexpr qint64 kShortInsertBytes = 64;

// The longest line of a text met in blocks; CR and LF both end a line.
class TLineMeter {
public:
    void Feed(QByteArrayView bytes);
    qint64 Longest() const { return std::max(m_longest, m_current); }

private:
    qint64 m_current = 0;
    qint64 m_longest = 0;
};

// A stretch of text from a line start: Alternating for the lines longer than longLine bytes
// (their break included), plain for the rest; neighbouring plain lines make one run.
struct TStyleRun {
    qsizetype Length = 0;
    bool Alternating = false;
    bool operator==(const TStyleRun&) const = default;
};
std::vector<TStyleRun> LongLineRuns(QByteArrayView wholeLines, qint64 longLine);

// Styles for n characters put between characters of styles left and right (-1 where there
// is none): neighbours always differ, using a third style where two would not do.
QByteArray AlternatingStyles(qsizetype n, int left, int right);

// Styles the whole text: long lines alternate, the rest is style 0. Run once a document with
// long lines is loaded.
void StyleLongLines(QsciScintilla* editor);

// Styles text just inserted where it lies in a long line, leaving every other character as it
// was: restyling the rest of the line would make Scintilla lay it out again.
void StyleInsertedText(QsciScintilla* editor, long position, long length);

// True when text just inserted lies in a line longer than kLongLineBytes, in a document that
// keeps styles.
bool MakesLongLine(QsciScintilla* editor, long position, long length);

// Container styling of a document with long lines: the styles are already in place.
void MarkStyled(QsciScintilla* editor, long position);

} // namespace penwell
