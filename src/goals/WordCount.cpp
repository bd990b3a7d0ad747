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

} // namespace

int WordCount(QStringView text)
{
    // A run of non-delimiters is a word; text that is blank after trimming has none, which
    // the scan gives by itself since all characters up to 32 that occur in text are
    // delimiters or count as word characters only when not blank.
    int words = 0;
    bool inWord = false;
    for (const QChar ch : text) {
        const bool delimiter = isDelimiter(ch.unicode());
        if (!delimiter && !inWord)
            ++words;
        inWord = !delimiter;
    }
    if (words > 0) {
        // Control characters other than tab, LF and CR are word characters but also trimmed:
        // a text of nothing else counts as empty.
        const QStringView trimmed = [&] {
            qsizetype b = 0, e = text.size();
            while (b < e && text[b].unicode() <= 32)
                ++b;
            while (e > b && text[e - 1].unicode() <= 32)
                --e;
            return text.sliced(b, e - b);
        }();
        if (trimmed.isEmpty())
            return 0;
    }
    return words;
}

QString FormatThousands(qint32 value)
{
    QString digits = QString::number(qint64(value) < 0 ? -qint64(value) : qint64(value));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

void TLineWordCounter::Reset(int lineCount, const LineGetter& line)
{
    m_counts.assign(size_t(std::max(lineCount, 0)), 0);
    m_total = 0;
    for (int i = 0; i < lineCount; ++i) {
        m_counts[i] = WordCount(line(i));
        m_total += m_counts[i];
    }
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
        m_total -= m_counts[i];
    std::vector<int> fresh(size_t(last - first + 1));
    for (int i = first; i <= last; ++i) {
        fresh[i - first] = WordCount(line(i));
        m_total += fresh[i - first];
    }
    m_counts.erase(m_counts.begin() + first, m_counts.begin() + (oldLast + 1));
    m_counts.insert(m_counts.begin() + first, fresh.begin(), fresh.end());
}

} // namespace penwell
