/*
 * Checks word counting and digit grouping against tables of expected results, then checks an
 * incremental counter against the full count. Qt Test runs each private slot as a test and calls
 * the matching _data slot first, so the column names there must equal those fetched in the test.
 * The last test has no table: it edits one list of lines at random and compares both counts after
 * each step.
 */
#include "WordCount.h"

#include <QtTest>

#include <random>

using namespace penwell;

class tst_WordCount : public QObject {
    Q_OBJECT
private slots:
    void count_data();
    void count();
    void thousands_data();
    void thousands();
    void perLineCounterFollowsEdits();
};

void tst_WordCount::count_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("words");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks and breaks") << " \t\r\n \n" << 0;
    QTest::newRow("control characters only") << "\x01\x02" << 0;
    QTest::newRow("hello world") << "Hello, world! (again)" << 3;
    // A hyphen is a word character, so it counts even when it stands alone: a, -, b.
    QTest::newRow("lone hyphen") << "a - b" << 3;
    QTest::newRow("apostrophe splits") << "don't" << 2;
    QTest::newRow("hyphenated") << "well-known" << 1;
    QTest::newRow("decimal point splits") << "3.14" << 2;
    // 18 different delimiters stand between 19 letters, so one that stopped splitting would lower
    // the count.
    QTest::newRow("every delimiter") << "a\tb\nc\rd e!f\"g'h(i)j,k.l:m;n?o[p]q{r}s" << 19;
    QTest::newRow("slash and underscore join") << "a/b_c" << 1;
    // The dash lies outside ASCII and is no delimiter, so it is the third of the four words.
    QTest::newRow("non-ASCII is a word") << "naïve café — ok" << 4;
    QTest::newRow("control inside text is a word char") << "a\x01b" << 1;
}

void tst_WordCount::count()
{
    QFETCH(QString, text);
    QFETCH(int, words);
    QCOMPARE(WordCount(text), words);
}

void tst_WordCount::thousands_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("999") << 999 << "999";
    QTest::newRow("1000") << 1000 << "1,000";
    QTest::newRow("1234567") << 1234567 << "1,234,567";
    // The sign must not count as a digit: grouping by string length would give "-,100".
    QTest::newRow("-100") << -100 << "-100";
    QTest::newRow("-999") << -999 << "-999";
    QTest::newRow("-1000") << -1000 << "-1,000";
    QTest::newRow("-1500") << -1500 << "-1,500";
    QTest::newRow("max") << 2147483647 << "2,147,483,647";
    // The smallest int has no positive counterpart, so negating it as an int before formatting
    // would overflow.
    QTest::newRow("min") << int(-2147483648LL) << "-2,147,483,648";
}

void tst_WordCount::thousands()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(FormatThousands(value), text);
}

void tst_WordCount::perLineCounterFollowsEdits()
{
    // Random edits to a list of lines; after each, the incremental total equals a full count.
    std::mt19937 rng(3);
    // Lines of control characters alone count as blank only when the whole text is.
    const QStringList words = {"alpha", "beta, gamma", "", "  ", "one two three", "x.y", "don't",
                               "\x01", "\f \x02"};
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines << words[rng() % words.size()];
    // Captures the list by reference, so the counter reads the lines as they are after each edit.
    auto getter = [&](int i) { return lines[i]; };
    TLineWordCounter counter;
    counter.Reset(int(lines.size()), getter);
    for (int step = 0; step < 500; ++step) {
        // May equal the size, which makes the edit an append; the clamp below then removes
        // nothing.
        const int first = int(rng() % (lines.size() + 1));
        const int removed = std::min(int(rng() % 4), int(lines.size()) - first);
        const int added = int(rng() % 4);
        for (int k = 0; k < removed; ++k)
            lines.removeAt(first);
        for (int k = 0; k < added; ++k)
            lines.insert(first, words[rng() % words.size()]);
        // Keeps at least one line, so that the last index used below never becomes -1.
        if (lines.isEmpty())
            lines << "";
        // Report at least the line where the edit happened, as an editor would.
        const int dirtyFirst = std::min(first, int(lines.size()) - 1);
        // With first 4 and 3 lines added this gives 6; after a pure removal it stays at
        // dirtyFirst.
        const int dirtyLast = std::min(std::max(dirtyFirst, first + added - 1), int(lines.size()) - 1);
        counter.Update(dirtyFirst, dirtyLast, int(lines.size()), getter);
        QCOMPARE(counter.Total(), qint64(WordCount(lines.join('\n'))));
        QCOMPARE(counter.LineCount(), int(lines.size()));
    }
}

QTEST_GUILESS_MAIN(tst_WordCount)
#include "tst_WordCount.moc"
