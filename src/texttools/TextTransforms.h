#pragma once

// The selection commands as functions of the selected text: no editor, no window.
//
// Line-list commands split at CR LF, lone CR or LF and end every line they write with "\n",
// the editors' own line break (a file keeps the line-end style it was opened with).

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "Jumble.h"

#include <functional>
#include <optional>

class QCollator;

namespace penwell {

// Trims every leading and/or trailing character of code 32 or less.
QString TrimLeftText(const QString& text);
QString TrimRightText(const QString& text);
QString TrimText(const QString& text);
bool IsBlankText(QStringView text);

// Unicode case rules; a mapping may change the length ("ß" upper-cases to "SS").
QString UpperCaseText(const QString& text);
QString LowerCaseText(const QString& text);
// Everything lower-cased, then the first character as it was capitalised.
QString SentenceCase(const QString& text);
// Everything lower-cased, then the first character and every one after " ,.;" capitalised.
QString TitleCase(const QString& text);

QString SortLines(const QString& text, const QCollator& collator, bool descending);
// Each line as the number, the separator, then the line; numbers count up from `first`.
QString NumberLines(const QString& text, int first, QChar separator);
// Drops the lines that are empty after trimming; the rest stay as they were.
QString RemoveBlankLines(const QString& text);

// Characters in reverse order, each user-perceived character (a letter with its combining
// marks, an emoji sequence, a surrogate pair) kept whole.
QString ReverseText(const QString& text);

// The trimmed text's characters, drawn one at a time: a draw r takes the character at 1-based
// position r of what is left, or the first one when r is 0. Characters stay whole as in
// ReverseText.
QString JumbleText(const QString& text, const TDraws& draws);

// A reversible shift of the text's UTF-8 bytes by a fixed constant, written as Base64 in
// lines of 76: plain ASCII without blanks, which every editor and every format keeps.
QString ShiftEncrypt(const QString& text);
// Undoes ShiftEncrypt, wherever its lines are broken. Text that ShiftEncrypt did not write
// comes back unchanged; the result
// is empty when the text is blank or shorter than two characters.
QString ShiftDecrypt(const QString& text);

// What Delete Back a Word removes, as [Start, Start + Length) in the text's UTF-8 bytes, with
// the caret at byte `caret`. A memo scans from the character before the caret and keeps the
// delimiter it stops at; a source editor scans from the character after the caret and
// removes it. The delimiters are ASCII, so a byte scan never splits a character.
struct TTextRange {
    qsizetype Start = 0;
    qsizetype Length = 0;
};
std::optional<TTextRange> DeleteBackRange(QByteArrayView utf8, qsizetype caret, bool sourceEditor);

} // namespace penwell
