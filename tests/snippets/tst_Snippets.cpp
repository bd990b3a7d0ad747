// Snippet files without a window: which files a folder lists, where a typed name may lead,
// and how each kind of file reads.

#include "Snippets.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace penwell;

// Calls the snippet functions directly on real files: naming, listing, reading and turning text
// back into bytes. Three of the tests take their rows from the slot of the same name ending in
// _data, which QtTest runs first and whose columns the test fetches by name. One temporary folder
// serves the whole run, so each test keeps to file names of its own.
class tst_Snippets : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Keeps the order of the entries, so a comparison checks the sorting as well as the choice of
    // files.
    static QStringList names(const QList<TSnipEntry>& entries)
    {
        QStringList out;
        for (const TSnipEntry& e : entries)
            out << e.Name;
        return out;
    }

private slots:
    void typedNames_data();
    void typedNames();
    void listsOnlyTheFolderItselfByExtension();
    void readsEachKindOfFile_data();
    void readsEachKindOfFile();
    void refusesWhatCannotBeRead();
    void linesEndInCrLf_data();
    void linesEndInCrLf();
    void writesBackInTheEncodingItWasRead();
};

void tst_Snippets::typedNames_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("file");   // below the folder; empty: refused
    QTest::newRow("plain") << "greeting" << "greeting.snp";
    QTest::newRow("extension dropped") << "greeting.txt" << "greeting.snp";
    QTest::newRow("last extension only") << "a.b.c" << "a.b.snp";
    QTest::newRow("subfolder") << "letters/dear" << "letters/dear.snp";
    // The last dot of the whole answer sits in the folder name. Cutting there would give v1.snp,
    // so the extension is looked for in the last part alone.
    QTest::newRow("dotted folder keeps its dot") << "v1.2/notes" << "v1.2/notes.snp";
    QTest::newRow("backslashes are folders") << "letters\\dear.doc" << "letters/dear.snp";
    QTest::newRow("dot and doubled slashes") << "./a//b" << "a/b.snp";
    QTest::newRow("parent folder") << "../out" << "";
    // The first .. cancels a, the second climbs out of the folder.
    QTest::newRow("parent in the middle") << "a/../../out" << "";
    // Where a backslash is an ordinary character in file names, this would pass as a harmless name
    // unless it is turned into a slash before the check.
    QTest::newRow("parent the Windows way") << "..\\out" << "";
    QTest::newRow("absolute") << "/tmp/out" << "";
    QTest::newRow("absolute the Windows way") << "\\tmp\\out" << "";
    QTest::newRow("only an extension") << ".txt" << "";
    // The dot part drops out as in ./a//b, which leaves a folder and no file name.
    QTest::newRow("only a folder") << "a/." << "";
    QTest::newRow("ends at a folder") << "a/" << "";
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("line feed") << "a\nb" << "";
}

void tst_Snippets::typedNames()
{
    QFETCH(QString, answer);
    QFETCH(QString, file);
    const TSnipName name = SnipFileName("/snips/", answer);
    if (file.isEmpty()) {
        QVERIFY(name.FileName.isEmpty());
        // The message ends with the answer exactly as typed, blanks and line feeds included, after
        // a break of LF then CR.
        QVERIFY(name.Error.endsWith(":\n\r" + answer));
    } else {
        QCOMPARE(name.FileName, "/snips/" + file);
        QVERIFY(name.Error.isEmpty());
    }
}

void tst_Snippets::listsOnlyTheFolderItselfByExtension()
{
    const QString folder = path("list");
    QDir().mkpath(folder + "/sub");
    // A folder with a matching name, which must not be listed as a file.
    QDir().mkpath(folder + "/dir.snp");
    // Case does not matter, so A.SNP and c.Snp count. The others fail on a different extension, a
    // missing dot, a place one level down, or no name before the extension.
    for (const char* name : {"b.snp", "A.SNP", "c.Snp", "d.snip", "e.txt", "snp", "f.snp.bak", "sub/g.snp", ".snp"})
        QVERIFY(testfiles::write(folder + "/" + name, "x"));

    QList<TSnipEntry> own = ListSnips(folder, ".snp", kOwnSnipImage);
    SortSnips(own);
    QCOMPARE(names(own), (QStringList{"A", "b", "c"}));
    QCOMPARE(own[0].FileName, folder + "/A.SNP");
    QCOMPARE(own[0].Image, kOwnSnipImage);
    // The trailing slash must not be doubled in the paths that come back.
    const QList<TSnipEntry> folio = ListSnips(folder + "/", ".snip", kFolioSnipImage);
    QCOMPARE(names(folio), QStringList{"d"});
    QCOMPARE(folio[0].FileName, folder + "/d.snip");
    QCOMPARE(folio[0].Image, kFolioSnipImage);

    // A folder that is a file, one that is gone, and no folder at all (never the current one).
    QVERIFY(ListSnips(folder + "/e.txt", ".snp", 2).isEmpty());
    QVERIFY(ListSnips(path("gone"), ".snp", 2).isEmpty());
    // Makes the next check able to fail: an empty name taken for the current folder would now list
    // three snippets.
    QDir::setCurrent(folder);
    QVERIFY(ListSnips(QString(), ".snp", 2).isEmpty());
}

void tst_Snippets::readsEachKindOfFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("no line break") << QByteArray("abc") << int(TSnipText::Ok) << "abc";
    QTest::newRow("CR LF lines") << QByteArray("a\r\nb\r\n") << int(TSnipText::Ok) << "a\nb\n";
    QTest::newRow("empty") << QByteArray() << int(TSnipText::Ok) << "";
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << int(TSnipText::Ok) << QString::fromUtf8("café");
    // The length is given because the zero bytes would end a C string. The literal is in two
    // pieces because the a would otherwise be read as part of the hex escape.
    QTest::newRow("UTF-16 with its mark") << QByteArray("\xff\xfe" "a\0b\0", 6) << int(TSnipText::Ok) << "ab";
    QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\0\0\0\x10", 10) << int(TSnipText::NotText) << "";
}

void tst_Snippets::readsEachKindOfFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, state);
    QFETCH(QString, text);
    const QString file = path("kind.snp");
    QVERIFY(testfiles::write(file, bytes));
    const TSnipText snip = ReadSnip(file);
    QCOMPARE(int(snip.State), state);
    QCOMPARE(snip.Text, text);
    // Holds for the two states used in these rows. A missing file is not Ok either, yet gives no
    // message.
    QCOMPARE(SnipReadProblem(snip, file).isEmpty(), state == TSnipText::Ok);
}

void tst_Snippets::refusesWhatCannotBeRead()
{
    // 50 MB, sparse so the test stays quick; refused from its size, before any byte is read.
    const QString huge = path("huge.snp");
    {
        QFile f(huge);
        // 50 * 1,048,576 is 52,428,800 bytes, which has to stay above the default limit of
        // ReadSnip.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(50LL << 20));
    }
    const TSnipText big = ReadSnip(huge);
    QCOMPARE(big.State, TSnipText::TooLarge);
    QVERIFY(SnipReadProblem(big, huge).endsWith(":\n\r" + huge));

    const QString small = path("limit.snp");
    QVERIFY(testfiles::write(small, QByteArray(101, 'x')));
    // The limit itself is still allowed: 101 bytes fail against 100 and pass against 101.
    QCOMPARE(ReadSnip(small, 100).State, TSnipText::TooLarge);
    QCOMPARE(ReadSnip(small, 101).State, TSnipText::Ok);

    const TSnipText gone = ReadSnip(path("gone.snp"));
    QCOMPARE(gone.State, TSnipText::Missing);
    QVERIFY(SnipReadProblem(gone, "x").isEmpty());

    QVERIFY(QDir().mkpath(path("folder.snp")));
    const TSnipText folder = ReadSnip(path("folder.snp"));
    QCOMPARE(folder.State, TSnipText::Unreadable);
    QVERIFY(SnipReadProblem(folder, path("folder.snp")).contains(path("folder.snp")));

    // The link exists but its target does not, and that counts as missing, not as unreadable.
    QVERIFY(QFile::link(path("nowhere"), path("dangling.snp")));
    QCOMPARE(ReadSnip(path("dangling.snp")).State, TSnipText::Missing);
}

void tst_Snippets::linesEndInCrLf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("no line break") << "abc" << "abc\r\n";
    QTest::newRow("ends in a break") << "a\nb\n" << "a\r\nb\r\n";
    QTest::newRow("blank last line") << "a\n\n" << "a\r\n\r\n";
    // CR LF is one break, not two, or a blank line would appear between a and b.
    QTest::newRow("CR LF and CR") << "a\r\nb\rc" << "a\r\nb\r\nc\r\n";
    QTest::newRow("empty") << "" << "";
}

void tst_Snippets::linesEndInCrLf()
{
    QFETCH(QString, text);
    QFETCH(QString, inserted);
    QCOMPARE(SnipInsertText(text), inserted);
    QCOMPARE(SnipFileBytes(text), inserted.toUtf8());
}

void tst_Snippets::writesBackInTheEncodingItWasRead()
{
    const QString file = path("latin.snp");
    QVERIFY(testfiles::write(file, "caf\xe9\n"));
    const TSnipText snip = ReadSnip(file);
    // The format found on reading is handed back for writing, so each é is again the single byte
    // E9, and both lines end in CR LF.
    QCOMPARE(SnipFileBytes(snip.Text + QString::fromUtf8("s\xc3\xa9"), snip.Format), QByteArray("caf\xe9\r\ns\xe9\r\n"));
    // A character the old encoding cannot hold switches to UTF-8 rather than being lost.
    QCOMPARE(SnipFileBytes(QString::fromUtf8("\xe6\x9d\xb1"), snip.Format), QByteArray("\xe6\x9d\xb1\r\n"));
}

// Makes a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(tst_Snippets)
#include "tst_Snippets.moc"
