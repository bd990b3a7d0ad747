#include "WordCount.h"

#include <array>

namespace penwell {

namespace {

constexpr std::array<bool, 128> makeDelimiters()
{
    std::array<bool, 128> d {};
    for (char c : {'\t', '\n', '\r', ' ', '!', '"', '\'', '(', ')', ',', '.', ':', ';', '?', '[', ']', '{', '}'})
        d[static_cast<unsigned char>(c)] = true;
    return d;
}
constexpr std::array<bool, 128> kDelimiter = makeDelimiters();

inline bool isDelimiter(char16_t c)
{
    return c < 128 && kDelimiter[c];
}

// Runs of non-delimiters, and whether any character is above 32. A text with none above 32
// is blank after trimming and counts 0, even though control characters other than tab, LF and
// CR are word characters: the caller applies that rule once for the whole text.
int countRuns(QStringView text, bool& printable)
{
    int words = 0;
    bool inWord = false;
    bool above32 = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool delimiter = isDelimiter(c);
        words += !delimiter && !inWord;
        inWord = !delimiter;
        above32 |= c > 32;
    }
    printable = above32;
    return words;
}

} // namespace

int WordCount(QStringView text)
{
    bool printable = false;
    const int words = countRuns(text, printable);
    return printable ? words : 0;
}

QString FormatThousands(qint32 value)
{
    QString digits = QString::number(qint64(value) < 0 ? -qint64(value) : qint64(value));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

void TLineWordCounter::add(int line, QStringView text)
{
    bool printable = false;
    const int words = countRuns(text, printable);
    m_counts[line] = quint32(words) << 1 | quint32(printable);
    m_total += words;
    m_printableLines += printable;
}

void TLineWordCounter::remove(int line)
{
    m_total -= qint64(m_counts[line] >> 1);
    m_printableLines -= m_counts[line] & 1;
}

void TLineWordCounter::Reset(int lineCount, const LineGetter& line)
{
    m_counts.assign(size_t(std::max(lineCount, 0)), 0);
    m_total = 0;
    m_printableLines = 0;
    for (int i = 0; i < lineCount; ++i)
        add(i, line(i));
}

void TLineWordCounter::Update(int first, int last, int lineCount, const LineGetter& line)
{
    const int oldCount = int(m_counts.size());
    const int delta = lineCount - oldCount;
    // The unchanged tail after the change starts at old line last + 1 - delta.
    if (first < 0 || last < first || last >= lineCount || last + 1 - delta > oldCount ||
        first > oldCount || last + 1 - delta < first) {
        Reset(lineCount, line);
        return;
    }
    const int oldLast = last - delta;   // the old lines first..oldLast were replaced
    for (int i = first; i <= oldLast; ++i)
        remove(i);
    // Only the difference in line count moves the tail, once.
    if (delta > 0)
        m_counts.insert(m_counts.begin() + (oldLast + 1), size_t(delta), 0);
    else if (delta < 0)
        m_counts.erase(m_counts.begin() + (last + 1), m_counts.begin() + (oldLast + 1));
    for (int i = first; i <= last; ++i)
        add(i, line(i));
}

} // namespace penwell
