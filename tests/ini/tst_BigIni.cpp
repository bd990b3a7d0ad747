/*
 * Exercises TBigIniFile, an INI document in memory, through its public calls: loading, reading,
 * writing, list handling and saving. Most tests build a file in one temporary folder, open it,
 * edit it and compare either the lines it would save or the bytes on disk. Because a changed
 * instance also writes its file when it is destroyed, the inner blocks matter: they decide when
 * that write happens relative to the next read. Data-driven tests cover the loading and parsing
 * rules, while the larger ones repeat random edits on a plain list of lines and demand identical
 * results.
 */
#include "uBigIni.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <random>
#include <thread>

#include <sys/stat.h>

using namespace penwell;

namespace {

// The document as UpdateFile would write it, one "|" per line end.
QByteArray doc(const TBigIniFile& ini)
{
    // SaveToStrings ends each section with an empty line, so "[A]", "a=1", "" joins to "[A]|a=1|"
    // and two sections meet at "||". The expected strings of most tests rely on this notation.
    QByteArrayList lines;
    ini.SaveToStrings(lines);
    return lines.join('|');
}

// The bytes of one section on disk; an empty section is not written at all.
QByteArray sectionBytes(const QByteArray& name, const QByteArrayList& lines)
{
    if (lines.isEmpty())
        return {};
    QByteArray out = '[' + name + "]\r\n";
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    // The blank line closes the last section as well as those in between, so a saved file ends in
    // two line ends.
    return out + "\r\n";
}

// Keys count from 1 while the list counts from 0: {"x", "y"} becomes "1=x", "2=y".
QByteArrayList numbered(const QByteArrayList& items)
{
    QByteArrayList lines;
    for (int i = 0; i < items.size(); ++i)
        lines.append(QByteArray::number(i + 1) + '=' + items[i]);
    return lines;
}

// The numbers in the items start at 0, so listOf(2, "first ") gives "first 0" and "first 1", which
// are later stored under keys 1 and 2. An off-by-one between key and index therefore shows up in a
// comparison.
QByteArrayList listOf(int n, const QByteArray& prefix)
{
    QByteArrayList items;
    for (int i = 0; i < n; ++i)
        items.append(prefix + QByteArray::number(i));
    return items;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself; it supplies the rows for the slot of the same name, which then runs once per row.
class tst_BigIni : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // One test object, and so one folder, serves all slots. The counter gives every test its own
    // file and stops one test from loading what another has left behind.
    int m_serial = 0;

    // Each call returns a new name and creates nothing, so a test that needs the same file twice
    // has to keep the result.
    QString path() { return m_dir.filePath(QStringLiteral("f%1.ini").arg(++m_serial)); }
    QString fileWith(const QByteArray& bytes)
    {
        const QString p = path();
        testfiles::write(p, bytes);
        return p;
    }

private slots:
    void load_data();
    void load();
    void loaderOptions_data();
    void loaderOptions();
    void duplicateSectionCallback();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool();
    void writeString();
    void emptyKeyForms();
    void colors_data();
    void colors();
    void colorTableRoundTrip();
    void sectionsAndCursors();
    void eraseAndDeleteKey();
    void lists();
    void listEdgeCases();
    void damagedCountStaysBounded();
    void largeListRoundTrip();
    void listRewrites_data();
    void listRewrites();
    void listThenSingleKeys();
    void indexedSectionMatchesLinearModel();
    void longValuesMatchModel();
    void bigSectionsLoad();
    void unsizedFileLoadsWhole();
    void updateFileBytes();
    void toBytesMatchesUpdateFile();
    void unchangedFileIsNotTouched();
    void freeingWritesAndReportsFailure();
    void ioErrors();
    void failedWriteKeepsOldFile();
    void bytesAndUtf8();
};

// The expected column uses the notation of doc(). The changed column says whether loading alone
// makes the instance dirty, which decides whether destroying it rewrites the file.
void tst_BigIni::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("changed");

    // CRLF, a lone LF and a lone CR each end a line, even when mixed within one file.
    QTest::newRow("line ends") << QByteArray("[A]\r\na=1\nb=2\rc=3\r\n") << QByteArray("[A]|a=1|b=2|c=3|") << false;
    QTest::newRow("no final line end") << QByteArray("[A]\na=1") << QByteArray("[A]|a=1|") << false;
    // A line holding nothing but character 26 is dropped like a blank one. The next row shows that
    // the same byte inside a value is kept.
    QTest::newRow("blank lines and char 26") << QByteArray("[A]\r\n\r\na=1\r\n\x1A\r\n\r\n") << QByteArray("[A]|a=1|") << false;
    QTest::newRow("char 26 inside a line stays") << QByteArray("[A]\r\na=\x1A\r\n") << QByteArray("[A]|a=\x1A|") << false;
    QTest::newRow("lines before first header lost") << QByteArray("x=0\r\n[A]\r\na=1\r\n") << QByteArray("[A]|a=1|") << false;
    QTest::newRow("comments kept") << QByteArray("[A]\r\n;note\r\na=1\r\n") << QByteArray("[A]|;note|a=1|") << false;
    // A header has to end in "]". "[B] " ends in a blank, so it is an ordinary line of A, and b=2
    // falls into A as well.
    QTest::newRow("blank after bracket is a line") << QByteArray("[A]\r\na=1\r\n[B] \r\nb=2\r\n") << QByteArray("[A]|a=1|[B] |b=2|") << false;
    QTest::newRow("blank before bracket is a line") << QByteArray("[A]\r\n [B]\r\n") << QByteArray("[A]| [B]|") << false;
    // The same malformed header before any real one belongs to no section, so it is lost together
    // with b=2.
    QTest::newRow("bad header before first is dropped") << QByteArray("[B] \r\nb=2\r\n[A]\r\na=1\r\n") << QByteArray("[A]|a=1|") << false;
    QTest::newRow("empty name") << QByteArray("[]\r\na=1\r\n") << QByteArray("[]|a=1|") << false;
    QTest::newRow("blanks inside brackets kept") << QByteArray("[ a b ]\r\nk=v\r\n") << QByteArray("[ a b ]|k=v|") << false;
    // The three mark bytes keep the first line from starting with "[", so it is no header. It and
    // a=1 count as lines before the first header, and the document starts at [B].
    QTest::newRow("byte-order mark hides first header") << QByteArray("\xEF\xBB\xBF[A]\r\na=1\r\n[B]\r\nb=2\r\n") << QByteArray("[B]|b=2|") << false;
    QTest::newRow("blanks untouched") << QByteArray("[A]\r\n k = v \r\n") << QByteArray("[A]| k = v |") << false;
    // Dropping an empty section from the output does not count as a change, so the file keeps its
    // [A] line until something else causes a write.
    QTest::newRow("empty sections vanish") << QByteArray("[A]\r\n[B]\r\nb=1\r\n") << QByteArray("[B]|b=1|") << false;
    // Section names match without regard to case and the whole later section goes, including y=3,
    // which the first never had. The document now differs from its file, so it loads as changed.
    QTest::newRow("duplicate section: first wins whole") << QByteArray("[A]\r\nx=1\r\n[a]\r\nx=2\r\ny=3\r\n") << QByteArray("[A]|x=1|") << true;
    QTest::newRow("three of a name, others keep order") << QByteArray("[B]\nb=1\n[A]\na=1\n[C]\nc=1\n[a]\na=2\n[A]\na=3\n") << QByteArray("[B]|b=1||[A]|a=1||[C]|c=1|") << true;
    QTest::newRow("duplicate keys kept") << QByteArray("[A]\r\nx=1\r\nX=2\r\n") << QByteArray("[A]|x=1|X=2|") << false;
}

void tst_BigIni::load()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expected);
    QFETCH(bool, changed);
    const QString p = fileWith(file);
    {
        TBigIniFile ini(p);
        QCOMPARE(doc(ini), expected);
        QCOMPARE(ini.Changed, changed);
    }
    {
        // The same bytes from memory: the same document, and no file involved.
        TBigIniFile mem(QString{});
        // This section must be gone after LoadFromBytes, which shows that loading replaces the
        // document instead of adding to it.
        mem.WriteString("Old", "gone", "1");
        mem.LoadFromBytes(file);
        QCOMPARE(doc(mem), expected);
        QVERIFY(mem.FileName().isEmpty());
    }
    // Freeing a dirty instance rewrote the file; a clean one left it alone.
    const QByteArray onDisk = testfiles::read(p);
    // Joining puts no line end after the last, empty line, so one more is added here: "[A]|x=1|"
    // becomes "[A]", "x=1" and a blank line, each ended by CRLF. The other branch compares the raw
    // input, so even mixed line ends must have survived.
    if (changed)
        QCOMPARE(onDisk, QByteArray(expected).replace('|', "\r\n") + "\r\n");
    else
        QCOMPARE(onDisk, file);
}

void tst_BigIni::loaderOptions_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");   // empty: dropped

    QTest::newRow("comment skipped") << "SkipCommentLines" << QByteArray(";x=1") << QByteArray();
    QTest::newRow("no equals dropped") << "SkipLinesWithoutEquals" << QByteArray("plain") << QByteArray();
    QTest::newRow("equals kept") << "SkipLinesWithoutEquals" << QByteArray("k=v") << QByteArray("k=v");
    // Only the first "=" is the separator. Blanks and tabs around it go, while those around the
    // second one are part of the value.
    QTest::newRow("strip blanks") << "StripBlanksAroundEquals" << QByteArray("k \t = \tv = w") << QByteArray("k=v = w");
    QTest::newRow("strip blanks: leading =") << "StripBlanksAroundEquals" << QByteArray("= v") << QByteArray("=v");
    QTest::newRow("strip double quotes") << "StripValueQuotes" << QByteArray("k=\"v w\"") << QByteArray("k=v w");
    QTest::newRow("strip apostrophes") << "StripValueQuotes" << QByteArray("k='v'") << QByteArray("k=v");
    QTest::newRow("mixed quotes stay") << "StripValueQuotes" << QByteArray("k=\"v'") << QByteArray("k=\"v'");
    // A lone quote is both the first and the last character of the value, but it is not a pair, so
    // nothing is stripped.
    QTest::newRow("one quote stays") << "StripValueQuotes" << QByteArray("k=\"") << QByteArray("k=\"");
    // Trimming takes the control character 1 as well as the blank and the tab.
    QTest::newRow("trim line ends") << "TrimLineEnds" << QByteArray("k=v \t\x01") << QByteArray("k=v");
    // Whether a line is a header is decided on the line as it was read. "[B] " is already a line
    // of A when the trim turns it into "[B]", so it is found among A's lines and opens no section.
    QTest::newRow("trim does not make a header") << "TrimLineEnds" << QByteArray("[B] ") << QByteArray("[B]");
}

void tst_BigIni::loaderOptions()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    TBigIniOptions o;
    // At most one option is switched on per row, so an effect can be traced to a single flag. The
    // names in the data rows must match these strings exactly, or the row runs with all options
    // off.
    o.SkipCommentLines = option == "SkipCommentLines";
    o.SkipLinesWithoutEquals = option == "SkipLinesWithoutEquals";
    o.StripBlanksAroundEquals = option == "StripBlanksAroundEquals";
    o.StripValueQuotes = option == "StripValueQuotes";
    o.TrimLineEnds = option == "TrimLineEnds";
    // The line first=1 keeps section A from being empty when the tested line is dropped, so the
    // result is then a list of one line.
    TBigIniFile ini(fileWith("[A]\r\nfirst=1\r\n" + line + "\r\n"), o);
    QByteArrayList lines;
    ini.ReadSectionValues("A", lines);
    QCOMPARE(lines, (expected.isEmpty() ? QByteArrayList{"first=1"} : QByteArrayList{"first=1", expected}));
}

void tst_BigIni::duplicateSectionCallback()
{
    QList<QByteArrayList> calls;
    // The "/" separates the earlier lines from the later ones in the record, so one flat list
    // shows which side each line was passed on.
    auto keepLater = [&](const QByteArray& name, const QByteArrayList& earlier, const QByteArrayList& later) {
        calls.append(QByteArrayList{name} + earlier + QByteArrayList{"/"} + later);
        return false;
    };
    TBigIniFile ini(fileWith("[A]\nx=1\n[B]\nb=1\n[a]\nx=2\n[A]\nx=3\n"), {}, keepLater);
    // Each further one is paired with the survivor so far; false keeps the later one.
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0], (QByteArrayList{"A", "x=1", "/", "x=2"}));
    // The name handed over is that of the survivor so far. In the second call that is "a", because
    // the first call let [a] replace [A].
    QCOMPARE(calls[1], (QByteArrayList{"a", "x=2", "/", "x=3"}));
    // The survivor keeps its own place and spelling: the last [A] stands after [B], although the
    // name first appeared before it.
    QCOMPARE(doc(ini), QByteArray("[B]|b=1||[A]|x=3|"));
    QVERIFY(ini.Changed);
}

void tst_BigIni::readString()
{
    TBigIniFile ini(fileWith("[Main]\nempty=\nkey=first\nKEY=second\nplain line\n=nokey\na=b=c\n"));
    QCOMPARE(ini.ReadString("Main", "empty", "def"), QByteArray(""));
    QCOMPARE(ini.ReadString("main", "Key", "def"), QByteArray("first"));
    QCOMPARE(ini.ReadString("Main", "missing", "def"), QByteArray("def"));
    QCOMPARE(ini.ReadString("Other", "key", "def"), QByteArray("def"));
    // A line without "=" has no key, so asking for its full text finds nothing.
    QCOMPARE(ini.ReadString("Main", "plain line", "def"), QByteArray("def"));
    // The empty key matches "=nokey", where nothing stands before the "=", and not the plain line
    // further up.
    QCOMPARE(ini.ReadString("Main", "", "def"), QByteArray("nokey"));
    QCOMPARE(ini.ReadString("Main", "a", "def"), QByteArray("b=c"));
    QByteArrayList keys;
    ini.ReadSection("MAIN", keys);
    // ReadSection gives one entry per line, duplicates included. The two empty entries stand for
    // "plain line" and "=nokey".
    QCOMPARE(keys, (QByteArrayList{"empty", "key", "KEY", "", "", "a"}));
    QVERIFY(!ini.Changed);
}

void tst_BigIni::readInteger_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    // No row holds this value as a valid result, so getting it back can only mean that the text
    // was rejected.
    const int d = -77;   // the default
    // Leading blanks and a sign are accepted, trailing blanks are not. "$", "x" and "0x" mark
    // hexadecimal, "&" octal (&17 is 8 + 7 = 15) and "%" binary (%101 is 5). Prefixed numbers may
    // use all 32 bits and wrap, so $FFFFFFFF is -1, while the decimal 2147483648 is out of range
    // and yields the default.
    struct { const char* text; int value; } rows[] = {
        {"0x1F", 31}, {"0X1F", 31}, {"$1F", 31}, {"x1f", 31}, {"X1F", 31}, {" 12", 12}, {"\t12", 12},
        {"12 ", d}, {"", d}, {"true", d}, {"+5", 5}, {"-5", -5}, {"007", 7}, {"&17", 15},
        {"%101", 5}, {"-0x10", -16}, {" -$10", -16}, {"2147483647", 2147483647},
        {"2147483648", d}, {"-2147483648", int(0x80000000u)}, {"-2147483649", d},
        {"$FFFFFFFF", -1}, {"$80000019", int(0x80000019u)}, {"$100000000", d},
        {"$", d}, {"-", d}, {"0x", d}, {"1_0", d}, {"&8", d}, {"%2", d}, {"$G", d}, {"1.5", d},
        {"99999999999999999999", d},
    };
    for (const auto& r : rows)
        QTest::newRow(r.text[0] ? r.text : "(empty)") << QByteArray(r.text) << r.value;
}

void tst_BigIni::readInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    TBigIniFile ini(QString{});
    ini.WriteString("S", "n", text);
    QCOMPARE(ini.ReadInteger("S", "n", -77), expected);
}

void tst_BigIni::readBool()
{
    TBigIniFile ini(QString{});
    // The second number is 1 for true, 0 for false and -1 for text that is no integer, where the
    // default must come back. Trying both defaults separates a parsed result from a default that
    // happens to agree. Any non-zero number counts as true, negative ones too.
    const QList<QPair<QByteArray, int>> rows = {{"1", 1}, {"2", 1}, {"-1", 1}, {"0", 0}, {"yes", -1}, {"", -1}};
    for (const auto& [text, expected] : rows) {
        ini.WriteString("S", "b", text);
        for (bool def : {false, true})
            QCOMPARE(ini.ReadBool("S", "b", def), expected < 0 ? def : expected == 1);
    }
    ini.WriteBool("S", "t", true);
    ini.WriteBool("S", "f", false);
    QCOMPARE(ini.ReadString("S", "t", ""), QByteArray("1"));
    QCOMPARE(ini.ReadString("S", "f", ""), QByteArray("0"));
    ini.WriteInteger("S", "i", -42);
    QCOMPARE(ini.ReadString("S", "i", ""), QByteArray("-42"));
}

void tst_BigIni::writeString()
{
    TBigIniFile ini(fileWith("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n"));
    ini.WriteString("A", "x", "1");
    QVERIFY2(!ini.Changed, "an identical line changes nothing");
    ini.WriteString("a", "new", "n");
    // Writing an empty value is not a deletion: the missing section is created and the line "c="
    // is stored in it.
    ini.WriteString("C", "c", "");
    QCOMPARE(doc(ini), QByteArray("[A]|x=1|y=2|new=n||[B]|z=3||[C]|c=|"));
    QVERIFY(ini.Changed);
    // Saving clears Changed, so the check after the next write reflects that write alone.
    ini.UpdateFile();
    QVERIFY(!ini.Changed);
    // The lookup ignores case, the comparison of lines does not.
    ini.WriteString("A", "X", "1");
    QVERIFY(ini.Changed);
    // The line is replaced in its old position but takes the spelling of the key just written, x=1
    // becoming X=1.
    QCOMPARE(doc(ini), QByteArray("[A]|X=1|y=2|new=n||[B]|z=3||[C]|c=|"));
    ini.UpdateFile();
    ini.WriteString("A", "X", "1");
    QVERIFY(!ini.Changed);
}

void tst_BigIni::emptyKeyForms()
{
    const QString p = fileWith("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    TBigIniFile ini(p);
    // The value is ignored when the key is empty, so "anything" is stored nowhere.
    ini.WriteString("A", "", "anything");          // erases the section
    QCOMPARE(doc(ini), QByteArray("[B]|y=2|"));
    QVERIFY(ini.Changed);
    ini.WriteString("", "", "");                   // writes the file
    QVERIFY(!ini.Changed);
    // The file is read while the instance still exists, so the write came from the call above and
    // not from the destructor.
    QCOMPARE(testfiles::read(p), QByteArray("[B]\r\ny=2\r\n\r\n"));
}

void tst_BigIni::colors_data()
{
    QTest::addColumn<QByteArray>("stored");   // empty: key absent
    QTest::addColumn<uint>("def");
    QTest::addColumn<uint>("expected");
    // Red sits in the lowest byte of a colour value, so clRed is 0x0000FF and not 0xFF0000.
    QTest::newRow("name") << QByteArray("clRed") << 0u << 0x0000FFu;
    QTest::newRow("name, other case") << QByteArray("CLSKYBLUE") << 0u << 0xF0CAA6u;
    QTest::newRow("system colour") << QByteArray("clBtnFace") << 0u << 0x8000000Fu;
    QTest::newRow("hex form") << QByteArray("$00123456") << 0u << 0x123456u;
    QTest::newRow("hex beyond table") << QByteArray("$80000019") << 0u << 0x80000019u;
    QTest::newRow("decimal") << QByteArray("255") << 0u << 255u;
    QTest::newRow("missing, named default") << QByteArray() << 0xFFFFFFu << 0xFFFFFFu;
    QTest::newRow("missing, other default") << QByteArray() << 0x123u << 0x123u;
}

void tst_BigIni::colors()
{
    QFETCH(QByteArray, stored);
    QFETCH(uint, def);
    QFETCH(uint, expected);
    TBigIniFile ini(QString{});
    // Writing an empty value would leave a key that is present but unreadable as a colour, which
    // throws. Skipping the write is what makes the key absent and brings the default into play.
    if (!stored.isEmpty())
        ini.WriteString("C", "c", stored);
    QCOMPARE(ini.ReadColor("C", "c", def), TColor(expected));
}

void tst_BigIni::colorTableRoundTrip()
{
    TBigIniFile ini(QString{});
    // Values with a name are written as that name, the rest as "$" and eight hex digits with
    // leading zeros. 0x80000019 has no name although its neighbours do, so it tests the gap in the
    // table.
    const QList<QPair<TColor, QByteArray>> rows = {
        {0x000000, "clBlack"}, {0xA4A0A0, "clMedGray"}, {0x1FFFFFFF, "clNone"}, {0x20000000, "clDefault"},
        {0x8000001E, "clMenuBar"}, {0x8000001C, "clGradientInactiveCaption"}, {0x80000019, "$80000019"},
        {0x00ABCDEF, "$00ABCDEF"}, {0xFFFFFFFF, "$FFFFFFFF"},
    };
    for (const auto& [value, text] : rows) {
        ini.WriteColor("C", "c", value);
        QCOMPARE(ini.ReadString("C", "c", ""), text);
        QCOMPARE(ini.ReadColor("C", "c", 0), value);
    }
    ini.WriteString("C", "c", "clNotAColour");
    // The default stands in for a missing key only. Text that is there but is neither a known name
    // nor a number throws, and so does an empty value.
    QVERIFY_THROWS_EXCEPTION(EConvertError, ini.ReadColor("C", "c", 0));
    ini.WriteString("C", "c", "");
    QVERIFY_THROWS_EXCEPTION(EConvertError, ini.ReadColor("C", "c", 0));
}

void tst_BigIni::sectionsAndCursors()
{
    TBigIniFile ini(fileWith("[A]\na=1\n[B]\nb=1\n[C]\nc=1\n"));
    QCOMPARE(ini.SectionCursor, 0);
    QCOMPARE(ini.ReadString("c", "c", ""), QByteArray("1"));
    // A lookup that succeeds leaves the cursor on the section it found, here the third one.
    QCOMPARE(ini.SectionCursor, 2);
    ini.ReadString("Missing", "x", "");
    QCOMPARE(ini.SectionCursor, 2);   // a miss goes full circle back to where it started
    // D is appended as the fourth section and the cursor moves onto it.
    ini.WriteString("D", "d", "1");
    QCOMPARE(ini.SectionCursor, 3);

    // Sections keeps its own LastIndex: it is 1 here while SectionCursor stays at 3. A failed
    // search leaves LastIndex where it was.
    QCOMPARE(ini.Sections.IndexOf("b"), 1);
    QCOMPARE(ini.Sections.LastIndex, 1);
    QCOMPARE(ini.Sections.IndexOf("zz"), -1);
    QCOMPARE(ini.Sections.LastIndex, 1);

    // Three sections remain, so index 3 would point past the end. Both positions go back to 0.
    ini.EraseSection("D");
    QCOMPARE(ini.Sections.LastIndex, 0);
    QCOMPARE(ini.SectionCursor, 0);   // no longer a valid index
    // ReadSections replaces what the list held, so "stale" disappears. ReadList, by contrast,
    // appends.
    QStringList names{"stale"};
    ini.ReadSections(names);
    QCOMPARE(names, (QStringList{"A", "B", "C"}));
}

void tst_BigIni::eraseAndDeleteKey()
{
    const QString p = fileWith("[A]\r\nx=1\r\n[B]\r\ny=2\r\nY=3\r\n");
    TBigIniFile ini(p);
    ini.EraseSection("nothing");
    ini.DeleteKey("B", "missing");
    QVERIFY(!ini.Changed);
    ini.DeleteKey("Ghost", "k");   // leaves an empty section behind, never written
    QVERIFY(!ini.Changed);
    QByteArrayList names;
    ini.ReadSections(names);
    QCOMPARE(names, (QByteArrayList{"A", "B", "Ghost"}));

    ini.DeleteKey("b", "y");       // the first of the two goes; the other is found next
    QCOMPARE(ini.ReadString("B", "y", ""), QByteArray("3"));
    ini.DeleteKey("A", "x");       // the last line of A: the header disappears from the file
    QVERIFY(ini.Changed);
    ini.UpdateFile();
    // Neither A, emptied just now, nor Ghost, which never had a line, reaches the file.
    QCOMPARE(testfiles::read(p), QByteArray("[B]\r\nY=3\r\n\r\n"));
}

void tst_BigIni::lists()
{
    const QString p = path();
    {
        // The file does not exist yet and loads as an empty document. It is created when this
        // instance is destroyed at the end of the block.
        TBigIniFile ini(p);
        ini.WriteString("L", "Other", "kept");
        ini.WriteList("L", QStringList{"one", "", "Grüße", "a=b"});
    }
    {
        TBigIniFile ini(p);
        QCOMPARE(doc(ini), QByteArray("[L]|Other=kept|Count=4|1=one|2=|3=Grüße|4=a=b|"));
        // ReadList appends, so "pre" has to stay in front of the items read.
        QStringList items{"pre"};
        ini.ReadList("L", items);
        QCOMPARE(items, (QStringList{"pre", "one", "", "Grüße", "a=b"}));

        // An identical list leaves a clean instance clean.
        ini.WriteList("L", QStringList{"one", "", "Grüße", "a=b"});
        // This check has to come before the shorter list is written, since Changed stays set until
        // the next save.
        QVERIFY(!ini.Changed);
        // Shrinking drops the keys past the end.
        ini.WriteList("L", QStringList{"x", "y"});
        QVERIFY(ini.Changed);
        QCOMPARE(doc(ini), QByteArray("[L]|Other=kept|Count=2|1=x|2=y|"));
        // Same length, different item: Count is unchanged but the list is not.
        ini.UpdateFile();
        ini.WriteList("L", QStringList{"x", "z"});
        QVERIFY(ini.Changed);
    }
}

void tst_BigIni::listEdgeCases()
{
    // L has a gap at 2 and a key beyond its Count; D has key 1 twice. ReadList fills the gap with
    // the default and stops at Count, so "beyond" is not returned.
    TBigIniFile ini(fileWith("[L]\nCount=3\n1=a\n3=c\n9=beyond\n[D]\nCount=1\n1=first\n1=second\n"));
    QByteArrayList items;
    ini.ReadList("L", items, "?");
    QCOMPARE(items, (QByteArrayList{"a", "?", "c"}));
    items.clear();
    ini.ReadList("Missing", items, "?");
    QVERIFY(items.isEmpty());

    // Only the first of a duplicated numbered key is deleted; the next takes the new value.
    ini.WriteList("D", QByteArrayList{"new"});
    // The first six pieces are the L section, not yet rewritten: its header, four lines and the
    // closing empty line. What remains starts at [D].
    QCOMPARE(doc(ini).split('|').mid(6).join('|'), QByteArray("[D]|Count=1|1=new|"));
    // The stale key beyond Count survives: only keys up to the old Count are removed.
    ini.WriteList("L", QByteArrayList{"z"});
    // The old keys 1 to 3 are removed before the new item is written, so 1=z is appended after
    // 9=beyond instead of taking the place of 1=a. The 28 characters run just into the next
    // header.
    QCOMPARE(doc(ini).left(28), QByteArray("[L]|Count=1|9=beyond|1=z||[D"));
}

void tst_BigIni::damagedCountStaysBounded()
{
    // A Count of two billion must neither hang nor exhaust memory.
    TBigIniFile ini(fileWith("[L]\nCount=2000000000\n1=a\n2=b\n"));
    QByteArrayList items;
    ini.ReadList("L", items, "?");
    QVERIFY(items.size() < 100000);
    QCOMPARE(items.mid(0, 3), (QByteArrayList{"a", "b", "?"}));
    ini.WriteList("L", QByteArrayList{"x"});
    QCOMPARE(doc(ini), QByteArray("[L]|Count=1|1=x|"));

    // Such a count sends a small section's lookups through its index; they answer as a search
    // line by line does, before and after it changes.
    TBigIniFile small(fileWith("[L]\nCount=70000\n1=a\nName=n\n60000=far\n1=second\n"));
    items.clear();
    small.ReadList("L", items, "?");
    // The number of items returned is limited to the lines in the section plus 65536. With five
    // lines that is 65541, less than the stated 70000, and the surplus positions hold the default.
    QCOMPARE(items.size(), 5 + 65536);
    QCOMPARE(items.mid(0, 2), (QByteArrayList{"a", "?"}));
    // Key 60000 lands at index 59999 and is still within the limit, so a distant key is not lost.
    QCOMPARE(items.at(59999), QByteArray("far"));
    QCOMPARE(small.ReadString("L", "NAME", ""), QByteArray("n"));
    small.WriteString("L", "2", "b");
    small.DeleteKey("L", "name");
    QCOMPARE(small.ReadString("L", "2", ""), QByteArray("b"));
    QCOMPARE(small.ReadString("L", "Name", "gone"), QByteArray("gone"));
    // Only Name is gone and 2=b stands at the end. The second line for key 1 is untouched, because
    // a lookup stops at the first.
    QCOMPARE(doc(small), QByteArray("[L]|Count=70000|1=a|60000=far|1=second|2=b|"));
}

void tst_BigIni::largeListRoundTrip()
{
    const QString p = path();
    QByteArrayList items;
    // Multiplying by 7 makes each value differ from its position, apart from the first, so items
    // that end up in the wrong place are noticed.
    for (int i = 0; i < 200000; ++i)
        items.append("line " + QByteArray::number(i * 7));
    {
        TBigIniFile ini(p);
        ini.WriteList("Body", items);
        ini.UpdateFile();
        // Rewriting it shorter, then longer, keeps every rule in a large section too.
        ini.WriteList("Body", items.mid(0, 150000));
        // The list ends up as it was at the last save, yet the instance must count as changed:
        // 50000 keys were removed and added again on the way.
        ini.WriteList("Body", items);
        QVERIFY(ini.Changed);
    }
    // The first instance has to be gone by now, because its last changes reach the file only when
    // it is destroyed.
    TBigIniFile ini(p);
    QByteArrayList back;
    ini.ReadList("Body", back);
    QCOMPARE(back, items);
    QByteArrayList keys;
    ini.ReadSection("Body", keys);
    // One key per item plus Count, which stays at the front.
    QCOMPARE(keys.size(), items.size() + 1);
    QCOMPARE(keys.first(), QByteArray("Count"));
    QCOMPARE(keys.last(), QByteArray("200000"));
    ini.WriteList("Body", items);
    QVERIFY(!ini.Changed);
}

void tst_BigIni::listRewrites_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("shorter, small section") << 5 << 2;
    QTest::newRow("shorter, indexed section") << 300 << 100;
    QTest::newRow("one fewer") << 300 << 299;
    QTest::newRow("longer") << 100 << 300;
    QTest::newRow("emptied") << 300 << 0;
}

// The longer list is saved first, so anything left of it would show in the second save. With a
// second length of 0 the section still holds Other=kept and Count=0, and reading the list back
// gives nothing.
void tst_BigIni::listRewrites()
{
    QFETCH(int, first);
    QFETCH(int, second);
    const QString p = path();
    TBigIniFile ini(p);
    ini.WriteString("L", "Other", "kept");
    ini.WriteList("L", listOf(first, "first "));
    ini.UpdateFile();
    const QByteArrayList items = listOf(second, "second ");
    ini.WriteList("L", items);
    ini.UpdateFile();
    // No key of the longer list outlives it.
    QCOMPARE(testfiles::read(p), sectionBytes("L", QByteArrayList{"Other=kept", "Count=" + QByteArray::number(second)} + numbered(items)));
    QByteArrayList back;
    ini.ReadList("L", back);
    QCOMPARE(back, items);
    ini.WriteList("L", items);
    QVERIFY(!ini.Changed);
}

void tst_BigIni::listThenSingleKeys()
{
    const QString p = path();
    // Over 64 KB, so that loading it again sizes the section up front.
    QByteArrayList items = listOf(200, "item ");
    // Each line comes to a little over 400 bytes, so 200 of them make roughly 82,000 bytes.
    for (QByteArray& item : items)
        item += ' ' + QByteArray(400, 'x');
    TBigIniFile ini(p);
    ini.WriteList("L", items);
    ini.UpdateFile();

    QByteArrayList expected = items;
    // Index 4 in the list is key 5 in the file, and so on for the next three lines. The deleted
    // item is key 8.
    expected[4] = "short";                       // rewritten where it was
    expected[5][0] = 'I';                        // same length
    expected[6] += " and then some";             // longer: its bytes move
    expected[7] = "?";                           // deleted: a gap read as the default
    ini.WriteString("L", "5", expected[4]);
    ini.WriteString("L", "6", expected[5]);
    ini.WriteString("L", "7", expected[6]);
    ini.DeleteKey("L", "8");
    // Key 201 lies beyond Count, so ReadList must leave it out while a direct lookup still finds
    // it.
    ini.WriteString("L", "201", "beyond");
    QByteArrayList back;
    ini.ReadList("L", back, "?");
    QCOMPARE(back, expected);
    QCOMPARE(ini.ReadString("L", "201", ""), QByteArray("beyond"));

    ini.UpdateFile();
    QByteArrayList lines = QByteArrayList{"Count=200"} + numbered(expected);
    // Count stands at index 0, which puts key 8 at index 8. Its line was deleted, so the
    // placeholder "?" must not be expected in the file.
    lines.removeAt(8);
    lines.append("201=beyond");
    QCOMPARE(testfiles::read(p), sectionBytes("L", lines));
    {
        TBigIniFile again(p);
        QByteArrayList loaded;
        again.ReadList("L", loaded, "?");
        QCOMPARE(loaded, expected);
    }

    // Writing the list again drops the first line of each old key and appends them all.
    ini.WriteList("L", items);
    ini.UpdateFile();
    // Keys 1 to 200 leave their old places, which moves 201=beyond up to second place, right after
    // Count.
    QCOMPARE(testfiles::read(p), sectionBytes("L", QByteArrayList{"Count=200", "201=beyond"} + numbered(items)));
}

// Large sections are indexed; random edits must find exactly what a plain first-match scan finds.
void tst_BigIni::indexedSectionMatchesLinearModel()
{
    // The model holds the section as plain lines and searches from the top, which defines the
    // right answer. It compares names with the program's own SameName, so this test checks which
    // line is found and not the folding rules themselves.
    struct Model {
        QByteArrayList lines;
        int find(const QByteArray& key) const
        {
            for (int i = 0; i < lines.size(); ++i) {
                const int eq = lines[i].indexOf('=');
                if (eq >= 0 && SameName(QByteArrayView(lines[i]).first(eq), key))
                    return i;
            }
            return -1;
        }
    } model;
    // The names include case variants, a sharp s next to a double s, "01" beside "1", a number far
    // beyond the list, the empty key and bytes that are not valid UTF-8. Each is a way for a
    // lookup through an index to part from a plain comparison of names.
    const QByteArrayList pool = {"Count", "count", "a", "A", "Straße", "STRASSE", "straße", "01",
                                 "1", "2", "3", "70", "999999999", "x y", "", "\xE9t\xE9", "\xC9T\xC9"};
    // The fixed seed gives the same edits on every run, so a failing step can be repeated.
    std::mt19937 rng(7);
    // Start from a loaded file with duplicated keys, numbered and named, in every case.
    QByteArray file = "[S]\n";
    // The 100 odd steps draw from only 60 numbers, so duplicate numbered keys are certain from the
    // start. The values are zero or negative, so a Count loaded here describes no items to remove.
    for (int i = 0; i < 200; ++i) {
        const QByteArray key = i % 2 ? QByteArray::number(1 + rng() % 60) : pool[rng() % pool.size()];
        model.lines.append(key + '=' + QByteArray::number(-i));
        file += model.lines.last() + '\n';
    }
    TBigIniFile ini(fileWith(file));
    for (int step = 0; step < 8000; ++step) {
        const int op = int(rng() % 10);
        QByteArray key = rng() % 3 ? QByteArray::number(1 + rng() % 400) : pool[rng() % pool.size()];
        // An empty key would make WriteString erase the whole section, so such a draw falls
        // through to DeleteKey, which takes it as an ordinary key.
        if (op < 5 && !key.isEmpty()) {
            const QByteArray value = QByteArray::number(step);
            ini.WriteString("S", key, value);
            const int i = model.find(key);
            if (i < 0)
                model.lines.append(key + '=' + value);
            else
                model.lines[i] = key + '=' + value;
        } else if (op < 7) {
            ini.DeleteKey("S", key);
            if (const int i = model.find(key); i >= 0)
                model.lines.removeAt(i);
        } else if (op < 9) {
            const int i = model.find(key);
            // No stored value is a bare "-", so that text reliably stands for a missing key.
            const QByteArray expected = i < 0 ? "-" : model.lines[i].mid(model.lines[i].indexOf('=') + 1);
            QCOMPARE(ini.ReadString("S", key, "-"), expected);
        } else {
            QByteArrayList list;
            const int n = int(rng() % 120);
            for (int k = 0; k < n; ++k)
                list.append("item" + QByteArray::number(k));
            // Skipping six bytes passes "Count=" in any case spelling. Text that is not an integer
            // counts as 0, so nothing is removed then.
            const int old = ParseIniInteger(model.find("Count") < 0 ? QByteArray()
                                            : model.lines[model.find("Count")].mid(6)).value_or(0);
            ini.WriteList("S", list);
            // The order copies WriteList: Count first, then one line removed for each old number,
            // then the new items. Doing it differently would change where lines end up, and the
            // comparison includes their order.
            const QByteArray count = "Count=" + QByteArray::number(n);
            if (const int c = model.find("Count"); c >= 0)
                model.lines[c] = count;
            else
                model.lines.append(count);
            for (int k = 1; k <= old; ++k)
                if (const int i = model.find(QByteArray::number(k)); i >= 0)
                    model.lines.removeAt(i);
            for (int k = 0; k < n; ++k) {
                const QByteArray kk = QByteArray::number(k + 1);
                if (const int i = model.find(kk); i >= 0)
                    model.lines[i] = kk + '=' + list[k];
                else
                    model.lines.append(kk + '=' + list[k]);
            }
        }
        if (step % 250 == 0) {
            QByteArrayList lines;
            ini.ReadSectionValues("S", lines);
            QCOMPARE(lines, model.lines);
        }
    }
    // The last step is 7999, which is no multiple of 250, so the final edits need this comparison
    // of their own.
    QByteArrayList lines;
    ini.ReadSectionValues("S", lines);
    QCOMPARE(lines, model.lines);
}

// Long values replaced by shorter and longer ones leave garbage behind that is compacted away;
// every byte value, line breaks included, must reach the file as it was written.
void tst_BigIni::longValuesMatchModel()
{
    QByteArrayList model;
    // Searches for the first "=", because the random values may contain that character too.
    auto find = [&](const QByteArray& key) {
        for (int i = 0; i < model.size(); ++i) {
            const int eq = model[i].indexOf('=');
            if (eq >= 0 && SameName(QByteArrayView(model[i]).first(eq), key))
                return i;
        }
        return -1;
    };
    QByteArrayList pool = {"a", "A", "b", "Grüße", "GRÜSSE", "k\xE9y", "1", "2", "70"};
    for (int i = 0; i < 60; ++i)   // enough lines for the section to be indexed
        pool.append("f" + QByteArray::number(i));
    // The length is given because the last byte is a zero that has to be included; without it the
    // array would end just before that byte.
    const QByteArray bytes("xyz=[] \xC3\xA9\xE9\x01\r\n\0", 14);
    std::mt19937 rng(11);
    auto value = [&] {
        // A third of the values are empty, a third have up to 199 bytes and a third have 60000 to
        // 139999, so one line often swings between tiny and huge.
        const int kind = int(rng() % 3);
        const int n = kind == 0 ? 0 : kind == 1 ? int(rng() % 200) : 60000 + int(rng() % 80000);
        QByteArray v(n, Qt::Uninitialized);
        for (char& c : v)
            c = bytes[rng() % bytes.size()];
        return v;
    };

    const QString p = path();
    TBigIniFile ini(p);
    for (int step = 0; step < 300; ++step) {
        const QByteArray key = pool[rng() % pool.size()];
        if (rng() % 5) {
            const QByteArray v = value();
            ini.WriteString("S", key, v);
            const int i = find(key);
            if (i < 0)
                model.append(key + '=' + v);
            else
                model[i] = key + '=' + v;
        } else {
            ini.DeleteKey("S", key);
            if (const int i = find(key); i >= 0)
                model.removeAt(i);
        }
        // True at steps 24, 49 and so on up to 299, the last one, so the final state is checked as
        // well. The same instance goes on after each save, which shows that saving does not
        // disturb later edits.
        if (step % 25 == 24) {
            QByteArrayList lines;
            ini.ReadSectionValues("S", lines);
            QCOMPARE(lines, model);
            ini.UpdateFile();
            // Only the bytes are compared and the file is never loaded again: a value with a line
            // break in it would come back as several lines.
            QCOMPARE(testfiles::read(p), sectionBytes("S", model));
        }
    }
    for (const QByteArray& key : pool) {
        const int i = find(key);
        QCOMPARE(ini.ReadString("S", key, "-"), i < 0 ? QByteArray("-") : model[i].mid(model[i].indexOf('=') + 1));
    }
}

// Big sections are sized from a look ahead for the next "[" at a line start; a line that
// opens with "[" without being a header, and "[" inside values, must not upset loading.
void tst_BigIni::bigSectionsLoad()
{
    QByteArray file;
    QByteArrayList a, b;
    for (int i = 0; i < 3000; ++i) {
        a.append("k" + QByteArray::number(i) + "=[" + QByteArray::number(i) + "] of the first");
        // It opens with "[" but has no closing bracket, so it stays a line of A and must not cut
        // the section short.
        if (i == 1500)
            a.append("[not a header");
        // These lines end in "]" but start with a digit, the reverse of the case above, so they
        // are no headers either.
        b.append(QByteArray::number(i + 1) + "=second [" + QByteArray::number(i) + ']');
    }
    // A uses plain LF and B uses CRLF, so the change of line end falls right where a new section
    // starts.
    file += "[A]\n" + a.join('\n') + "\n[B]\r\n" + b.join("\r\n");   // no final line end
    TBigIniFile ini(fileWith(file));
    QByteArrayList lines;
    ini.SaveToStrings(lines);
    QCOMPARE(lines, (QByteArrayList{"[A]"} + a + QByteArrayList{"", "[B]"} + b + QByteArrayList{""}));
    QCOMPARE(ini.ReadString("a", "K2999", ""), QByteArray("[2999] of the first"));
    QCOMPARE(ini.ReadString("B", "3000", ""), QByteArray("second [2999]"));
}

// A file that tells no size before it is read (a pipe) is read to its end, over many reads.
void tst_BigIni::unsizedFileLoadsWhole()
{
    const QString p = path();
    QVERIFY(::mkfifo(QFile::encodeName(p).constData(), 0600) == 0);
    QByteArray bytes("[A]\r\n");
    // This makes about 378,000 bytes, more than a pipe usually holds at once, so the writer has to
    // wait for the reader again and again.
    for (int i = 0; i < 20000; ++i)
        bytes += 'k' + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\r\n";
    // A reader that stops early fails the comparisons below instead of killing the writer.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    // Opening a pipe blocks until the other end is opened too. The writer therefore needs its own
    // thread, started before the constructor below begins to read.
    std::thread writer([&] {
        QFile out(p);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    });
    TBigIniFile ini(p);
    // The join comes before the old handler is restored, because the thread may still be writing
    // and depends on the signal being ignored.
    writer.join();
    std::signal(SIGPIPE, previous);
    QByteArrayList lines;
    ini.SaveToStrings(lines);
    // The header, the 20000 lines and the empty line that closes the section.
    QCOMPARE(lines.size(), 1 + 20000 + 1);
    QCOMPARE(ini.ReadString("A", "k0", ""), QByteArray("value 0"));
    QCOMPARE(ini.ReadString("A", "k19999", ""), QByteArray("value 19999"));
}

void tst_BigIni::updateFileBytes()
{
    const QString p = path();
    QVERIFY(!QFile::exists(p));
    TBigIniFile ini(p);
    ini.UpdateFile();
    QVERIFY2(!QFile::exists(p), "a clean instance writes nothing");
    ini.WriteString("S1", "a", "1");
    // Writing and then deleting the key leaves a section without lines between S1 and S2. It must
    // vanish from the file and from the saved lines without leaving an extra blank line.
    ini.WriteString("Empty", "gone", "x");
    ini.DeleteKey("Empty", "gone");
    ini.WriteString("S2", "b", "2");
    ini.UpdateFile();
    QCOMPARE(testfiles::read(p), QByteArray("[S1]\r\na=1\r\n\r\n[S2]\r\nb=2\r\n\r\n"));
    QByteArrayList lines;
    ini.SaveToStrings(lines);
    QCOMPARE(lines, (QByteArrayList{"[S1]", "a=1", "", "[S2]", "b=2", ""}));

    // A document without a file name writes nothing but turns clean.
    TBigIniFile none(QString{});
    none.WriteString("S", "k", "v");
    none.UpdateFile();
    QVERIFY(!none.Changed);
}

void tst_BigIni::toBytesMatchesUpdateFile()
{
    // A big list goes out in long runs; edits scatter a section's lines, blank and quoted
    // lines need options honoured the same way as a file load.
    QByteArray big = "[Big]\r\n";
    for (int i = 0; i < 60000; ++i)
        big += "k" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\r\n";
    const TBigIniOptions trim{.StripValueQuotes = true, .TrimLineEnds = true};
    const QString p = fileWith(big + "[S]\nq=\"x\"\n\n;c \n[T]\n");
    TBigIniFile ini(p, trim);
    // The three edits cover a value that grows, one that shrinks and a line that disappears, so
    // the section no longer matches the bytes it was loaded from.
    ini.WriteString("Big", "k17", "a much longer value than the old one");
    ini.WriteString("Big", "k5", "s");
    ini.DeleteKey("Big", "k9");
    ini.WriteList("S", QByteArrayList{"a=b", "", "c"});
    ini.WriteString("U", "n", QStringLiteral("Grüße"));
    // Taken before UpdateFile, while the changes are still pending, so it shows that ToBytes does
    // not depend on an earlier save.
    const QByteArray mine = ini.ToBytes();
    ini.UpdateFile();
    const QByteArray onDisk = testfiles::read(p);
    QCOMPARE(mine, onDisk);
    // The quotes, the blank line and the blank after ";c" went while loading. The list has no
    // earlier Count to replace, so it is appended. [U] follows directly, since T has no lines.
    QVERIFY(mine.contains("[S]\r\nq=x\r\n;c\r\nCount=3\r\n1=a=b\r\n2=\r\n3=c\r\n\r\n[U]"));
    QVERIFY(!mine.contains("[T]"));

    // Loading those bytes in memory gives them back unchanged, a clean instance included.
    TBigIniFile mem(QString{}, trim);
    mem.LoadFromBytes(onDisk);
    QVERIFY(!mem.Changed);
    QCOMPARE(mem.ToBytes(), onDisk);
    QCOMPARE(mem.ReadString("Big", "k17", ""), QByteArray("a much longer value than the old one"));
    QCOMPARE(TBigIniFile(QString{}).ToBytes(), QByteArray());
}

void tst_BigIni::unchangedFileIsNotTouched()
{
    // The blank line that a save puts after a section is missing here on purpose, so even a
    // needless rewrite with the same content would change the bytes.
    const QByteArray original("[A]\r\nx=1\r\n");
    const QString p = fileWith(original);
    {
        TBigIniFile ini(p);
        ini.WriteString("A", "x", "1");
        ini.WriteList("Empty", QByteArrayList{});   // Count=0 is a change
        // The section never reached the file and is gone again, yet the instance stays changed.
        // Changed records that edits took place, not that the result differs, so the file is
        // rewritten with its closing blank line.
        ini.EraseSection("Empty");
        QVERIFY(ini.Changed);
        // Someone else writes the file meanwhile: the next flush wins, as documented.
    }
    QCOMPARE(testfiles::read(p), QByteArray("[A]\r\nx=1\r\n\r\n"));
    testfiles::write(p, original);
    {
        TBigIniFile ini(p);
        ini.ReadString("A", "x", "");
        // Writing the value that is already there leaves the instance clean, and destroying it
        // must then leave the file alone.
        ini.WriteString("A", "x", "1");
    }
    QCOMPARE(testfiles::read(p), original);
}

void tst_BigIni::freeingWritesAndReportsFailure()
{
    const QString p = path();
    {
        TBigIniFile ini(p);
        ini.WriteString("A", "k", "v");
    }
    QCOMPARE(testfiles::read(p), QByteArray("[A]\r\nk=v\r\n\r\n"));

    // A file "inside" a plain file can never be written: the destructor reports, not throws.
    QString reported;
    const QString bad = p + QStringLiteral("/child.ini");
    {
        TBigIniFile ini(bad);
        // The handler has to be set before the block ends, because the write is tried in the
        // destructor. The message goes into a string declared outside, which outlives the
        // instance.
        ini.OnFlushError = [&](const QString& m) { reported = m; };
        ini.WriteString("A", "k", "v");
    }
    QVERIFY2(reported.contains(bad), qPrintable(reported));
}

void tst_BigIni::ioErrors()
{
    // A folder where the file should be cannot be read.
    QVERIFY_THROWS_EXCEPTION(EIniIOError, TBigIniFile(m_dir.path()));
    try {
        TBigIniFile ini(m_dir.path());
    } catch (const EIniIOError& e) {
        QVERIFY(e.Message.contains(m_dir.path()));
    }

    const QString bad = m_dir.filePath(QStringLiteral("no/such/folder/x.ini"));
    // Missing folders are no error on loading: the document starts out empty, and only the write
    // fails.
    TBigIniFile ini(bad);
    // The instance is still changed when the test ends, so its destructor tries the write again.
    // This empty handler takes the second failure report.
    ini.OnFlushError = [](const QString&) {};
    ini.WriteString("A", "k", "v");
    try {
        ini.UpdateFile();
        QFAIL("the write should fail");
    } catch (const EIniIOError& e) {
        QVERIFY2(e.Message.contains(QStringLiteral("x.ini")), qPrintable(e.Message));
    }
    QVERIFY2(ini.Changed, "a failed write keeps the changes pending");
}

void tst_BigIni::failedWriteKeepsOldFile()
{
    const QByteArray original("[A]\r\nx=1\r\n\r\n");
    // With a hard link, two names share one file. Putting a new file in its place would leave the
    // second name on the old content, so the same guarantees are checked for both situations.
    for (bool hardLinked : {false, true}) {
        const QString p = fileWith(original);
        if (hardLinked)
            QVERIFY(::link(QFile::encodeName(p).constData(), QFile::encodeName(p + ".link").constData()) == 0);
        TBigIniFile ini(p);
        ini.OnFlushError = [](const QString&) {};
        ini.WriteString("A", "big", QByteArray(256 * 1024, 'z'));
        {
            // The new content needs over 256 KB and the limit is 64 KB, so the write cannot
            // finish. The limit ends with this block, which the successful retry further down
            // depends on.
            testfiles::FileSizeLimit limit(64 * 1024);
            QVERIFY_THROWS_EXCEPTION(EIniIOError, ini.UpdateFile());
        }
        QVERIFY(ini.Changed);
        QCOMPARE(testfiles::read(p), original);
        // The failed attempt must leave no helper file behind. The Hidden flag is needed for names
        // that start with a dot to be listed at all.
        QCOMPARE(QDir(m_dir.path()).entryList({"*.bak", "*~", ".f*"}, QDir::Files | QDir::Hidden), QStringList());
        ini.UpdateFile();   // room again: the pending change lands
        QCOMPARE(testfiles::read(p), "[A]\r\nx=1\r\nbig=" + QByteArray(256 * 1024, 'z') + "\r\n\r\n");
        // Both names must show the new content, so the link has survived the save.
        if (hardLinked)
            QCOMPARE(testfiles::read(p + ".link"), testfiles::read(p));
    }
}

void tst_BigIni::bytesAndUtf8()
{
    // Bytes that are not UTF-8 pass through untouched.
    const QByteArray latin1("[Caf\xE9]\r\nnom=Ren\xE9\r\n\r\n");
    const QString p = fileWith(latin1);
    {
        TBigIniFile ini(p);
        // Letters in the ASCII range still match in either case when the name is not valid UTF-8;
        // the byte E9 itself is the same on both sides.
        QCOMPARE(ini.ReadString("CAF\xE9", "NOM", ""), QByteArray("Ren\xE9"));
        ini.WriteString("Caf\xE9", "nom", QByteArray("Ren\xE9"));
        QVERIFY(!ini.Changed);
        // Adding and deleting a key makes the instance dirty, so the file really is rewritten. The
        // original already ends in the blank line a save produces, so the result must be identical
        // byte for byte.
        ini.WriteString("Caf\xE9", "x", "1");
        ini.DeleteKey("Caf\xE9", "x");
    }
    QCOMPARE(testfiles::read(p), latin1);

    // UTF-8 names fold by Unicode rules; QString values travel as UTF-8.
    TBigIniFile ini(QString{});
    ini.WriteString(QStringLiteral("ÄRGER"), QStringLiteral("Schlüssel"), QStringLiteral("Grüße ✓"));
    QCOMPARE(ini.ReadText(QStringLiteral("ärger"), QStringLiteral("SCHLÜSSEL")), QStringLiteral("Grüße ✓"));
    // The byte interface finds the same entry as the text interface, since a QString name and its
    // UTF-8 bytes address the same key.
    QCOMPARE(ini.ReadString("ärger", "schlüssel", ""), QStringLiteral("Grüße ✓").toUtf8());
    QCOMPARE(ini.ReadText("x", "y", QStringLiteral("dflt")), QStringLiteral("dflt"));
}

// Generates a main function that runs the slots without needing a display. The moc file is
// included because the Q_OBJECT class is defined in a source file, so its generated code has to be
// compiled here.
QTEST_GUILESS_MAIN(tst_BigIni)
#include "tst_BigIni.moc"
