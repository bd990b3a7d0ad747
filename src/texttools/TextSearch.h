#pragma once

// Searching and replacing in an editor's UTF-8 bytes, where a search through a hundred MB must
// cost about what a plain byte search does.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace penwell {

// A match in bytes.
struct TMatch {
    qsizetype Start = -1;
    qsizetype Length = 0;
    bool Found() const { return Start >= 0; }
};

// One text to look for. Ignoring case, ASCII letters match their other case and other letters
// match by Unicode's simple case folding, one character for one, so a match's place in the
// text is exact; an ASCII character only ever matches an ASCII one ("ſ" is no "s").
// An empty text never matches.
class TTextFinder {
public:
    TTextFinder(const QString& text, bool matchCase);

    bool IsEmpty() const { return m_utf8.isEmpty(); }
    // The first match that starts at or after byte `from`.
    TMatch Find(QByteArrayView text, qsizetype from) const;

private:
    TMatch findExact(QByteArrayView text, qsizetype from) const;
    TMatch findAsciiNoCase(QByteArrayView text, qsizetype from) const;
    TMatch findFolded(QByteArrayView text, qsizetype from) const;

    QByteArray m_utf8;
    bool m_matchCase;
    bool m_ascii;
    QByteArray m_foldedAscii;
    std::vector<char32_t> m_folded;
};

// Every match from byte `from` on, left to right and never overlapping, replaced: the
// stretch [From, To) of the text (first match to end of the last) becomes Text. No match
// leaves Count 0 and an empty stretch.
struct TReplacedStretch {
    qsizetype From = 0;
    qsizetype To = 0;
    QByteArray Text;
    int Count = 0;
};
TReplacedStretch ReplaceAllMatches(QByteArrayView text, qsizetype from, const TTextFinder& finder,
                                   QByteArrayView replacement);

// The same over a whole string.
QString ReplaceEvery(const QString& text, const QString& find, const QString& replacement, bool matchCase);

} // namespace penwell
