/*
 * Checks how a path leads to an extension, a document kind, a display name and a page number, and
 * how an extension leads to a highlighter tag. Both lookups run from data tables and need no
 * files. The last test covers the tags remembered per extension: it changes an ini file through
 * one TBigIniFile, writes it with UpdateFile and reads it back through a second one.
 */
#include "DocumentKinds.h"
#include "TestFiles.h"
#include "uBigIni.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace penwell;

// Lets QTest keep the enum in a data column and QFETCH take it out again; it has to stand outside
// any namespace, hence the full name.
Q_DECLARE_METATYPE(penwell::TDocumentKind)

class tst_DocumentKinds : public QObject {
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void highlighterByExtension_data();
    void highlighterByExtension();
    void highlighterMemory();
};

void tst_DocumentKinds::kinds_data()
{
    using K = TDocumentKind;
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<K>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::newRow("Notes.TXT") << "/d/Notes.TXT" << ".txt" << K::dkPlainText << "Plain Text" << 0;
    QTest::newRow("main.c") << "/d/main.c" << ".c" << K::dkSourceCode << "Source Code" << 4;
    // ".t" begins ".txt" but must not count as it: extensions match whole, not by their first
    // letters.
    QTest::newRow("x.t") << "/d/x.t" << ".t" << K::dkOther << "Unknown" << 4;
    QTest::newRow("x.d") << "/d/x.d" << ".d" << K::dkOther << "Unknown" << 4;
    QTest::newRow("rtf") << "/d/a.RTF" << ".rtf" << K::dkRichText << "Rich Text File" << 1;
    QTest::newRow("ctd") << "/d/a.ctd" << ".ctd" << K::dkSectioned << "CTD File" << 2;
    QTest::newRow("stxt") << "/d/a.stxt" << ".stxt" << K::dkSectioned << "CTD File" << 2;
    QTest::newRow("wrenTXT") << "/d/a.wrenTXT" << ".wrentxt" << K::dkWrenText << "Wren Text File" << 3;
    QTest::newRow("ctxt") << "/d/a.ctxt" << ".ctxt" << K::dkCompressedText << "Compressed Plain Text File" << 0;
    QTest::newRow("boiler") << "/d/a.wgBoiler" << ".wgboiler" << K::dkBoilerplate << "wrenTextGen Boiler Plate File" << 5;
    QTest::newRow("template") << "/d/a.wgPlate" << ".wgplate" << K::dkTemplate << "wrenTextGen File" << 4;
    QTest::newRow("btnp") << "/d/buttons.btnp" << ".btnp" << K::dkSourceCode << "Source Code" << 4;
    QTest::newRow("no extension") << "/d/README" << "" << K::dkOther << "Unknown" << 4;
    // A dot that opens the file name does not start an extension, so this row equals the one
    // without a dot.
    QTest::newRow("leading dot only") << "/d/.profile" << "" << K::dkOther << "Unknown" << 4;
    QTest::newRow("dot in folder") << "/d.txt/notes" << "" << K::dkOther << "Unknown" << 4;
    // A backslash ends a folder name too; otherwise the extension would come out as ".txt\notes".
    QTest::newRow("backslash folder") << "C:\\d.txt\\notes" << "" << K::dkOther << "Unknown" << 4;
    QTest::newRow("two dots") << "/d/a.tar.txt" << ".txt" << K::dkPlainText << "Plain Text" << 0;
}

void tst_DocumentKinds::kinds()
{
    QFETCH(QString, path);
    QFETCH(QString, ext);
    QFETCH(TDocumentKind, kind);
    QFETCH(QString, name);
    QFETCH(int, page);
    QCOMPARE(ExtractExtension(path), ext);
    QCOMPARE(DocumentKindOf(path), kind);
    // The upper-case form checks that the name lookup ignores case; it takes an extension, whereas
    // DocumentKindOf takes a path.
    QCOMPARE(DocumentKindName(ext.toUpper()), name);
    QCOMPARE(PageOfKind(kind), page);
}

void tst_DocumentKinds::highlighterByExtension_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<int>("tag");
    // Tag 0 is the answer for an extension without a highlighter. ".pa" lies between ".p" and
    // ".pas" and must match neither.
    const std::pair<const char*, int> rows[] = {
        {".c", 2}, {".cpp", 9}, {".iss", 4}, {".cs", 3}, {".pas", 6}, {".p", 7}, {".lua", 5}, {".wrens", 11},
        {".wrenscript", 11}, {".xml", 13}, {".wsscript", 12}, {".ini", 10}, {".cfg", 10}, {".config", 10},
        {".settings", 10}, {".bat", 8}, {".cmd", 8}, {".btnp", 0}, {".wcscript", 0}, {".log", 0}, {"", 0},
        {".pa", 0}};
    // The empty extension gets a readable row name, so a failure can be traced to it.
    for (const auto& [ext, tag] : rows)
        QTest::newRow(*ext ? ext : "(none)") << QString(ext) << tag;
}

void tst_DocumentKinds::highlighterByExtension()
{
    QFETCH(QString, ext);
    QFETCH(int, tag);
    QCOMPARE(HighlighterTagForExtension(ext), tag);
}

void tst_DocumentKinds::highlighterMemory()
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath("Wren.cfg");
    testfiles::write(cfg, "[Penwell]\r\nWordWrap=1\r\n");
    {
        TBigIniFile mem(cfg);
        // -1 means nothing is remembered, as distinct from tag 0. Registering alone does not
        // change that, as the second check of ".log" shows.
        QCOMPARE(RecallHighlighterTag(mem, ".log"), -1);
        RegisterExtension(mem, ".log");
        RegisterExtension(mem, ".btnp");
        // A repeated registration must not add a second entry; the list read back below holds
        // ".log" once.
        RegisterExtension(mem, ".log");
        RememberHighlighterTag(mem, ".btnp", 9);
        QCOMPARE(RecallHighlighterTag(mem, ".btnp"), 9);
        QCOMPARE(RecallHighlighterTag(mem, ".log"), -1);
        // An empty extension is never a key: the memory of the others survives.
        RegisterExtension(mem, "");
        RememberHighlighterTag(mem, "", 5);
        QCOMPARE(RecallHighlighterTag(mem, ".btnp"), 9);
        mem.UpdateFile();
    }
    // A fresh object reads what UpdateFile wrote to disk, not what the first one held in memory.
    TBigIniFile ini(cfg);
    QStringList list;
    ini.ReadList("ExtRegistry", list);
    QCOMPARE(list, (QStringList{".btnp", ".log"}));   // kept sorted
    // Writing the remembered tags must leave the settings of other sections as they were.
    QCOMPARE(ini.ReadText("Penwell", "WordWrap"), QString("1"));
}

QTEST_GUILESS_MAIN(tst_DocumentKinds)
#include "tst_DocumentKinds.moc"
