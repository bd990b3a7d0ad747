// Documents through the real window: every kind opens on its page and saves back unchanged.

#include "uMain.h"
#include "FakeDesktop.h"
#include "TestFiles.h"
#include "Highlighters.h"
#include "uBigIni.h"
#include "uCompression.h"
#include "uEditorPage.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace penwell;

class tst_FileCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TFakeDesktop> m_desk;
    std::unique_ptr<TfrmMain> m_win;

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString p = m_home->filePath(name);
        testfiles::write(p, bytes);
        return p;
    }
    TfrmMain& w() { return *m_win; }
    int tag() { return HighlighterTag(m_win->synCode); }

private slots:
    void init();
    void cleanup();
    void kindsOpenOnTheirPages_data();
    void kindsOpenOnTheirPages();
    void bytesSurviveOpenAndSave_data();
    void bytesSurviveOpenAndSave();
    void highlighterMemory();
    void missingFileChangesNothing();
    void unbuiltFormatsAreNeverOverwritten();
    void savingUnderAnotherKindKeepsTheText();
    void logAndTrayTexts();
    void saveDialogsByPage();
    void failedSaveKeepsOldFile();
    void compressedText();
    void askSaveModified();
    void exportByPage();
    void newBoilerPlate();
    void richTextRoundTrip();
};

void tst_FileCommands::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
    m_desk = std::make_unique<TFakeDesktop>();
    m_desk->Modal.Then(TScriptedModal::Ok());   // the dictionary is not beside the test program
    m_win = std::make_unique<TfrmMain>(m_desk->Platform, QStringList{});
    m_win->show();
    m_desk->Modal.Shown.clear();
}

void tst_FileCommands::cleanup()
{
    m_win->FModified = false;
    m_win->close();
    m_win.reset();
    QVERIFY2(m_desk->Modal.Unexpected.isEmpty(),
             qPrintable("unexpected dialog: " + m_desk->Modal.Unexpected.value(0).Text));
}

void tst_FileCommands::kindsOpenOnTheirPages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("highlighter");
    QTest::newRow("Notes.TXT") << "Notes.TXT" << 0 << 0;
    QTest::newRow("main.c") << "main.c" << 4 << 2;
    QTest::newRow("unit.p") << "unit.p" << 4 << 7;
    QTest::newRow("unit.pas") << "unit.pas" << 4 << 6;
    QTest::newRow("setup.iss") << "setup.iss" << 4 << 4;
    QTest::newRow("a.cfg") << "a.cfg" << 4 << 10;
    QTest::newRow("x.t") << "x.t" << 4 << 0;
    QTest::newRow("template") << "page.wgTemplate" << 4 << 0;
}

void tst_FileCommands::kindsOpenOnTheirPages()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(int, highlighter);
    const QString p = file(name, "first line\nsecond line\n");
    w().OpenDocument(p);
    QCOMPARE(w().ShownPage(), page);
    QCOMPARE(w().FFileName, p);
    QCOMPARE(w().FLastFile, p);
    QVERIFY(!w().FModified);
    QCOMPARE(w().Page(page)->Text(), QString("first line\nsecond line\n"));
    if (page == 4)
        QCOMPARE(tag(), highlighter);
    // Edit and save back through the command.
    w().Page(page)->SetSelStart(0);
    w().Page(page)->SetSelText("new ");
    w().tmrUpdateTimer();
    QVERIFY(w().FModified);
    w().Action("actFileSave")->trigger();
    QVERIFY(!w().FModified);
    QCOMPARE(testfiles::read(p), QByteArray("new first line\nsecond line\n"));
}

void tst_FileCommands::bytesSurviveOpenAndSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("latin-1") << "old.txt" << QByteArray("Caf\xE9 cr\xE8me\r\nna\xEFve\r\n");
    QTest::newRow("LF shell script") << "run.cmd" << QByteArray("#!/bin/sh\necho hi\n");
    QTest::newRow("CR LF") << "dos.txt" << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("BOM") << "bom.ini" << QByteArray("\xEF\xBB\xBF[a]\nk=v");
    QTest::newRow("no final break") << "tail.log" << QByteArray("no newline at the end");
}

void tst_FileCommands::bytesSurviveOpenAndSave()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString p = file(name, bytes);
    w().OpenDocument(p);
    QVERIFY(w().SaveDocument(p));
    QCOMPARE(testfiles::read(p), bytes);
}

void tst_FileCommands::highlighterMemory()
{
    const QString buttons = file("buttons.btnp", "x = 1\n");
    w().OpenDocument(buttons);
    QCOMPARE(tag(), 0);
    w().Action("actHighCPP")->trigger();
    QCOMPARE(tag(), 9);
    w().Action("actFileNewTextDocument")->trigger();
    w().OpenDocument(buttons);
    QCOMPARE(tag(), 9);

    // Clear removes the highlighter but keeps the memory.
    w().Action("actHighlighterClear")->trigger();
    QCOMPARE(tag(), 0);
    w().OpenDocument(buttons);
    QCOMPARE(tag(), 9);

    // A never-seen extension is registered, sorted, with -1.
    w().OpenDocument(file("trace.log", "log\n"));
    w().OpenDocument(file("data.aaa", "a\n"));
    TBigIniFile ini(w().FSettingsFile);
    QStringList list;
    ini.ReadList("ExtRegistry", list);
    QCOMPARE(list, (QStringList{".aaa", ".btnp", ".log"}));
    QCOMPARE(ini.ReadInteger("ExtRegistry", ".log", 0), -1);
    QCOMPARE(ini.ReadInteger("ExtRegistry", ".btnp", 0), 9);
}

void tst_FileCommands::missingFileChangesNothing()
{
    const QString p = file("kept.txt", "kept\n");
    w().OpenDocument(p);
    const QByteArray mru = testfiles::read(w().FSettingsFile);
    m_desk->Modal.Then(TScriptedModal::Ok());
    w().OpenDocument(m_home->filePath("gone.txt"));
    QCOMPARE(m_desk->Modal.Shown.last().Text, "That file doesn't exist!\n\r" + m_home->filePath("gone.txt"));
    QCOMPARE(w().FFileName, p);
    QCOMPARE(w().Page(0)->Text(), QString("kept\n"));
    QCOMPARE(testfiles::read(w().FSettingsFile), mru);
}

void tst_FileCommands::unbuiltFormatsAreNeverOverwritten()
{
    const QString text = file("a.txt", "mine\n");
    w().OpenDocument(text);
    for (const char* name : {"b.wrenTXT", "c.ctd", "d.wgBoiler"}) {
        const QString p = file(name, "[header]\r\nTitle=x\r\n");
        m_desk->Modal.Then(TScriptedModal::Ok());
        w().OpenDocument(p);
        QCOMPARE(w().FFileName, text);
        QCOMPARE(w().ShownPage(), 0);
        m_desk->Modal.Then(TScriptedModal::Ok());
        QVERIFY(!w().SaveDocument(p));
        QCOMPARE(testfiles::read(p), QByteArray("[header]\r\nTitle=x\r\n"));
    }
}

void tst_FileCommands::savingUnderAnotherKindKeepsTheText()
{
    w().Page(0)->SetText("typed on the plain page\n");
    const QString ini = m_home->filePath("settings.ini");
    QVERIFY(w().SaveDocument(ini));
    QCOMPARE(testfiles::read(ini), QByteArray("typed on the plain page\n"));
    QCOMPARE(w().ShownPage(), 4);
    QCOMPARE(tag(), 10);
    QCOMPARE(w().FFileName, ini);
}

void tst_FileCommands::logAndTrayTexts()
{
    const QString p = file("a.txt", "text\n");
    w().OpenDocument(p);
    QVERIFY(w().lbOutput->item(0)->text().endsWith(" : a.txt - Loaded!"));
    QCOMPARE(m_desk->Tray.Notices.last(), qMakePair(QString("Penwell"), QString("a.txt\nLoaded!")));
    const int notices = int(m_desk->Tray.Notices.size());
    w().SaveDocument(p);
    QVERIFY(w().lbOutput->item(0)->text().endsWith(" : a.txt - Saved!"));
    QCOMPARE(int(m_desk->Tray.Notices.size()), notices);
    QCOMPARE(w().deGlobalSearch->text(), m_home->path());
}

void tst_FileCommands::saveDialogsByPage()
{
    struct Seen { QString title; QStringList filters; };
    QList<Seen> seen;
    auto record = [&](QDialog& d) {
        auto* fd = qobject_cast<QFileDialog*>(&d);
        seen.append({fd->windowTitle(), fd->nameFilters()});
    };
    for (int i = 0; i < 5; ++i)
        m_desk->Modal.Then(TScriptedModal::Fill(record, QDialog::Rejected));
    w().Action("actFileSave")->trigger();                 // untitled plain text
    w().Action("actFileSaveAs")->trigger();
    w().Action("actFileNewRTFDocument")->trigger();
    w().Action("actFileSave")->trigger();
    w().Action("actFileNewSourceCodeDocument")->trigger();
    w().Action("actFileSaveAs")->trigger();
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[0].title, QString("Save Plain Text File ..."));
    QCOMPARE(seen[0].filters, QStringList{"Plain Text Files (*.txt)"});
    QCOMPARE(seen[1].filters, QStringList{"Plain Text Files (*.txt *.ctxt)"});
    QCOMPARE(seen[2].title, QString("Save RTF File ..."));
    m_desk->Modal.ClearScript();
    QCOMPARE(seen.last().title, QString("Save to Source Code File..."));
    QCOMPARE(seen.last().filters,
             QStringList{"Source Code Files (*.c *.cs *.cpp *.inc *.ini *.pas *.p *.bat *.cmd *.lua *.iss)"});

    // A name picked in the dialog gets the page's default extension.
    w().Action("actFileNewTextDocument")->trigger();
    w().Page(0)->SetText("hello\n");
    m_desk->Modal.Then(TScriptedModal::PickFile(m_home->filePath("chosen")));
    w().Action("actFileSave")->trigger();
    QCOMPARE(testfiles::read(m_home->filePath("chosen.txt")), QByteArray("hello\n"));
}

void tst_FileCommands::failedSaveKeepsOldFile()
{
    const QString p = file("big.txt", "old content\n");
    w().OpenDocument(p);
    w().Page(0)->SetText(QString(200000, QLatin1Char('x')));
    w().FModified = true;
    m_desk->Modal.Then(TScriptedModal::Ok());
    {
        testfiles::FileSizeLimit limit(64 * 1024);
        QVERIFY(!w().SaveDocument(p));
    }
    QVERIFY(w().FModified);
    QVERIFY(m_desk->Modal.Shown.last().Text.contains(p));
    QCOMPARE(testfiles::read(p), QByteArray("old content\n"));
}

void tst_FileCommands::compressedText()
{
    const QString p = file("notes.ctxt", CompressBytes("line one\r\nline two\r\n"));
    w().OpenDocument(p);
    QCOMPARE(w().ShownPage(), 0);
    QCOMPARE(w().Page(0)->Text(), QString("line one\nline two\n"));
    w().Page(0)->SetText("changed\n");
    QVERIFY(w().SaveDocument(p));
    QCOMPARE(DecompressBytes(testfiles::read(p)).value_or("?"), QByteArray("changed\r\n"));

    // A damaged one is refused; the shown document keeps its own name and text.
    const QString bad = file("bad.ctxt", "not compressed at all");
    m_desk->Modal.Then(TScriptedModal::Ok());
    w().OpenDocument(bad);
    QCOMPARE(m_desk->Modal.Shown.last().Text, "Unable to open - " + bad);
    QCOMPARE(w().FFileName, p);
    QCOMPARE(w().Page(0)->Text(), QString("changed\n"));

    // Save As offers .ctxt for plain text.
    const QString copy = m_home->filePath("copy.ctxt");
    m_desk->Modal.Then(TScriptedModal::PickFile(copy));
    w().Action("actFileSaveAs")->trigger();
    QCOMPARE(DecompressBytes(testfiles::read(copy)).value_or("?"), QByteArray("changed\r\n"));
}

void tst_FileCommands::askSaveModified()
{
    const QString p = file("a.txt", "a\n");
    w().OpenDocument(p);
    w().Page(0)->SetText("edited\n");
    w().FModified = true;
    m_desk->Modal.Then(TScriptedModal::No());
    w().Action("actFileNewTextDocument")->trigger();
    QCOMPARE(m_desk->Modal.Shown.last().Text, QString("File has been modified, save first?"));
    QCOMPARE(testfiles::read(p), QByteArray("a\n"));
    QVERIFY(w().FFileName.isEmpty());

    w().OpenDocument(p);
    w().Page(0)->SetText("edited\n");
    w().FModified = true;
    m_desk->Modal.Then(TScriptedModal::Yes());
    w().Action("actFileNewTextDocument")->trigger();
    QCOMPARE(testfiles::read(p), QByteArray("edited\n"));
}

void tst_FileCommands::exportByPage()
{
    m_desk->Modal.Then(TScriptedModal::Ok());
    w().Action("actFileExport")->trigger();
    QCOMPARE(m_desk->Modal.Shown.last().Text, QString("There are no export options for plain text files."));

    w().OpenDocument(file("hello.c", "int main() { return a < b; }\n"));
    const QString html = m_home->filePath("hello.html");
    m_desk->Modal.Then(TScriptedModal::PickFile(html));
    w().Action("actFileExport")->trigger();
    const QByteArray out = testfiles::read(html);
    QVERIFY(out.contains("<title>hello</title>"));
    QVERIFY(out.contains("&lt;"));

    w().Action("actFileNewRTFDocument")->trigger();
    const int shown = int(m_desk->Modal.Shown.size());
    w().Action("actFileExport")->trigger();
    QCOMPARE(int(m_desk->Modal.Shown.size()), shown);
}

void tst_FileCommands::newBoilerPlate()
{
    m_desk->Modal.Then(TScriptedModal::Cancel()).Then(TScriptedModal::Ok());
    w().Action("actFileNewBoilerPlate")->trigger();
    QCOMPARE(m_desk->Modal.Shown[0].Title, QString("Create wrenTextGen Boiler Plate File..."));
    QCOMPARE(m_desk->Modal.Shown[1].Text, QString("Must have a filename for this file type!"));
    QCOMPARE(w().ShownPage(), 5);
    QVERIFY(w().FFileName.isEmpty());

    m_desk->Modal.Then(TScriptedModal::PickFile(m_home->filePath("gen")));
    w().Action("actFileNewBoilerPlate")->trigger();
    const QString path = m_home->filePath("gen.wgBoiler");
    QCOMPARE(w().FFileName, path);
    TBigIniFile ini(path);
    QVERIFY(!ini.ReadText("Header", "Created").isEmpty());
}

void tst_FileCommands::richTextRoundTrip()
{
    const QString p = file("letter.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear {\\b friend}\\par\\qc Centred\\par}");
    w().OpenDocument(p);
    QCOMPARE(w().ShownPage(), 1);
    QVERIFY(w().FRichWrenText);
    QTextDocument* doc = w().rtfEdit->document();
    QCOMPARE(doc->toPlainText(), QString("Dear friend\nCentred"));
    QTextCursor c(doc);
    c.setPosition(6);
    c.setPosition(7, QTextCursor::KeepAnchor);
    QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
    QCOMPARE(doc->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(!w().FModified);

    w().rtfEdit->moveCursor(QTextCursor::Start);
    w().rtfEdit->textCursor().insertText("P.S. ");
    QVERIFY(w().FModified);
    w().Action("actFileSave")->trigger();
    QVERIFY(!w().FModified);
    QVERIFY(!w().FRichWrenText);
    w().Action("actFileNewTextDocument")->trigger();
    w().OpenDocument(p);
    QCOMPARE(w().rtfEdit->document()->toPlainText(), QString("P.S. Dear friend\nCentred"));

    // A damaged file still opens with what could be read, and says so.
    const QString bad = file("bad.rtf", "{\\rtf1 half a document {\\b bold");
    m_desk->Modal.Then(TScriptedModal::Ok());
    w().OpenDocument(bad);
    QCOMPARE(m_desk->Modal.Shown.last().Text, "Unable to open - " + bad);
    QCOMPARE(w().FFileName, bad);
}

QTEST_MAIN(tst_FileCommands)
#include "tst_FileCommands.moc"
