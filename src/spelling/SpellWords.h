#pragma once

// What spelling as you type checks: the words of a piece of text, the lines around the
// visible ones, the dictionary for a locale and the personal word list. QtCore only.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace penwell {

struct TWordSpan {
    qsizetype Start = 0;
    qsizetype Length = 0;
    bool operator==(const TWordSpan&) const = default;
};

// The words worth checking, in order: runs of letters with apostrophes between letters.
// Left out: single letters, words with digits or underscores, words in capitals only
// (acronyms), words of scripts written without spaces, and every word of a chunk that is an
// address (a "://" in it, "www." at its start, an "@" in it). A piece cut from a longer text
// has its first or last word left out when that edge was clipped, as the word may go on.
QList<TWordSpan> SplitWords(QStringView text, bool clippedStart = false, bool clippedEnd = false);

// The same spans counted in bytes of the text's UTF-8 form, in place; the spans in order.
void SpansToUtf8(QStringView text, QList<TWordSpan>& spans);

struct TLineWindow {
    int First = 0;
    int Last = -1;   // empty when Last < First
};

// The lines to check: the visible lines firstVisible..lastVisible with `margin` lines on
// each side, within the document's lines.
TLineWindow LinesToCheck(int firstVisible, int lastVisible, int lineCount, int margin);

// The base path (without ".aff" / ".dic") of the dictionary in `folder` for the locale
// ("de_DE"): the locale's own, then another of its language, then en_US; empty when none
// of these is there.
QString ChooseDictionary(const QString& folder, const QString& localeName);

// The personal word list: one word a line, UTF-8; blank lines and surrounding blanks dropped.
QStringList ReadWordList(const QString& path);
// Writes the whole list safely, creating its folder; false with a message naming the path.
bool WriteWordList(const QString& path, const QStringList& words, QString* error);

} // namespace penwell
