#pragma once

// Word counting for the status bar and the goals.

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace penwell {

// Words of a text: maximal runs of characters that are not one of the 18 delimiters
// (tab, LF, CR, space and ! " ' ( ) , . : ; ? [ ] { }).
int WordCount(QStringView text);

// 1234567 -> "1,234,567"; -1000 -> "-1,000".
QString FormatThousands(qint32 value);

// Keeps a count per line so that a text whose lines change a few at a time is never recounted
// whole: line breaks are delimiters, so a text's count is the sum of its lines' counts.
class TLineWordCounter {
public:
    using LineGetter = std::function<QString(int line)>;

    void Reset(int lineCount, const LineGetter& line);
    // Lines first..last (numbered as they are now) changed, and the text now has lineCount
    // lines; the lines around them are as before, shifted by the change in line count.
    void Update(int first, int last, int lineCount, const LineGetter& line);
    // WordCount of the lines joined by line breaks.
    qint64 Total() const { return m_printableLines > 0 ? m_total : 0; }
    int LineCount() const { return int(m_counts.size()); }

private:
    void add(int line, QStringView text);
    void remove(int line);

    // Per line: its runs of word characters << 1, | 1 when it has a character above 32. A
    // line of control characters alone still has words when other lines are not blank.
    std::vector<quint32> m_counts;
    qint64 m_total = 0;
    qint64 m_printableLines = 0;
};

} // namespace penwell
