// Text put in from outside, the spelling check's parts and the web look-up addresses.

#include "Dictionary.h"
#include "Inserts.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace penwell;

// Checks the text helpers behind the insert, spelling and look-up commands by calling them
// directly, with no window. Encoding and casing run from data tables, where each row is a separate
// case; the others compare literal inputs and results. The dictionary test writes its own word
// file into a temporary folder and must close it before the dictionary reads it.
class tst_Inserts : public QObject {
    Q_OBJECT
private slots:
    void urlEncode_data();
    void urlEncode();
    void lookupAddresses();
    void suggestionCasing_data();
    void suggestionCasing();
    void insertedLines();
    void dateAndTime();
    void dictionaryLookups();
};

void tst_Inserts::urlEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plus");
    QTest::addColumn<QString>("percent");
    // The two forms differ just in the blank: a plus sign or %20.
    QTest::newRow("punctuation") << "rock & roll" << "rock+%26+roll" << "rock%20%26%20roll";
    // Encoded byte by byte from UTF-8, so the one letter é becomes two escapes.
    QTest::newRow("multi-byte") << "café" << "caf%C3%A9" << "caf%C3%A9";
    QTest::newRow("path and query characters") << "a/b?c#d=e" << "a%2Fb%3Fc%23d%3De" << "a%2Fb%3Fc%23d%3De";
    QTest::newRow("control") << "a\nb" << "a%0Ab" << "a%0Ab";
    QTest::newRow("empty") << "" << "" << "";
}

void tst_Inserts::urlEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, plus);
    QFETCH(QString, percent);
    QCOMPARE(UrlEncode(text, true), plus);
    QCOMPARE(UrlEncode(text, false), percent);
}

// The selection is always encoded into the query or path; it never changes the site, and a
// site setting that is not a web address gives way to the default.
void tst_Inserts::lookupAddresses()
{
    const QString g = kDefaultSearchSite, w = kDefaultEncyclopediaSite;
    // Blanks around the selection are cut before encoding; those inside become plus signs.
    QCOMPARE(LookupUrl(TLookup::Web, "  rock & roll ", g, w)->toString(QUrl::FullyEncoded),
             QString("https://www.google.com/search?q=rock+%26+roll"));
    QCOMPARE(LookupUrl(TLookup::Images, "cat", g, w)->toString(QUrl::FullyEncoded),
             QString("https://www.google.com/search?q=cat&tbm=isch"));
    QCOMPARE(LookupUrl(TLookup::Encyclopedia, "Émile Zola", g, w)->toString(QUrl::FullyEncoded),
             QString("https://en.wikipedia.org/wiki/%C3%89mile+Zola"));
    // Nothing but blanks gives no address at all, so callers must test the result before using it.
    QVERIFY(!LookupUrl(TLookup::Web, "   ", g, w));
    for (const char* hostile : {"@evil.example/x", "//evil.example", "x\r\nHost: evil"}) {
        const std::optional<QUrl> url = LookupUrl(TLookup::Web, hostile, g, w);
        QVERIFY(url);
        QCOMPARE(url->host(), QString("www.google.com"));
    }
    // Other schemes, an empty setting and even an https address with its own query all fall back
    // to the default host.
    for (const char* badSite : {"file:///etc", "javascript:alert(1)", "ftp://x.org", "", "https://x.org/?a=b"})
        QCOMPARE(LookupUrl(TLookup::Encyclopedia, "a", g, badSite)->host(), QString("en.wikipedia.org"));
    // Plain http is accepted, and the slash ending the site is not doubled before "search".
    QCOMPARE(LookupUrl(TLookup::Web, "a", "http://search.example/", w)->toString(),
             QString("http://search.example/search?q=a"));
}

void tst_Inserts::suggestionCasing_data()
{
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("suggestion");
    QTest::newRow("first capital") << "Teh" << "the" << "The";
    // Capitals are copied by position: H, E, L and O cover the first four letters, and the fifth,
    // having no counterpart, stays small.
    QTest::newRow("beyond the checked word") << "HELO" << "hello" << "HELLo";
    QTest::newRow("lower stays") << "teh" << "the" << "the";
    QTest::newRow("empty word") << "Abc" << "" << "";
    // É is a capital outside A to Z, so the first letter stays small.
    QTest::newRow("only A to Z count") << "Éte" << "ete" << "ete";
}

void tst_Inserts::suggestionCasing()
{
    QFETCH(QString, checked);
    QFETCH(QString, word);
    QFETCH(QString, suggestion);
    QCOMPARE(SuggestionCased(checked, word), suggestion);
}

void tst_Inserts::insertedLines()
{
    // Empty text stays empty, with no line end added.
    QCOMPARE(InsertedLines(""), QString());
    QCOMPARE(InsertedLines("a\r\nb"), QString("a\nb\n"));
    // Text that already ends its last line gets no second line end, and the empty line inside is
    // kept.
    QCOMPARE(InsertedLines("a\n\nb\n"), QString("a\n\nb\n"));
    // A lone carriage return also counts as a line break.
    QCOMPARE(InsertedLines("x\ry"), QString("x\ny\n"));
}

void tst_Inserts::dateAndTime()
{
    const QDate day(2026, 3, 4);
    const QLocale locale;
    // At exactly midnight the text is the date alone, with no time after it.
    QCOMPARE(DateTimeText(QDateTime(day, QTime(0, 0))), locale.toString(day, QLocale::ShortFormat));
    const QDateTime noon(day, QTime(12, 30, 5));
    QCOMPARE(DateTimeText(noon), DateText(noon) + ' ' + TimeText(noon));
    QCOMPARE(TimeText(noon), locale.toString(QTime(12, 30, 5), QLocale::LongFormat));
}

void tst_Inserts::dictionaryLookups()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("words.dict");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Mixed line ends, an empty line and words out of alphabetical order: look-ups must cope with
    // all three.
    f.write("hello\r\nThe\nthee\nhelo\nzebra\nApple\n\nthey\n");
    f.close();
    TDictionary dict(path);
    for (const char* word : {"hello", "HELLO", "the", "apple", "zebra", "they"})
        QVERIFY2(dict.Contains(word), word);
    // The start of a word, or a word with more letters, is no match; neither is empty text,
    // despite the empty line in the file.
    for (const char* word : {"hel", "", "zebras", "aardvark"})
        QVERIFY2(!dict.Contains(word), word);
    // In dictionary order, every word with the code and only those.
    QCOMPARE(dict.WordsWithSoundex("T000"), (QStringList{"The", "thee", "they"}));
    // The two words are not neighbours in the file, so the search must go on past words with other
    // codes.
    QCOMPARE(dict.WordsWithSoundex("H400"), (QStringList{"hello", "helo"}));
    // No word has this code, and the empty line must not produce a match.
    QVERIFY(dict.WordsWithSoundex("0000").isEmpty());
}

QTEST_GUILESS_MAIN(tst_Inserts)
#include "tst_Inserts.moc"
