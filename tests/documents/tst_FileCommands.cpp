// Documents through the real window: every kind opens on its page and saves back unchanged.

#include "WindowFixture.h"
#include "DocumentController.h"
#include "DocumentRows.h"
#include "Highlighters.h"
#include "OutputLog.h"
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

// Drives open, save, export, auto-save and recent-file commands in a running window and compares
// what the editor page, the controller's flags, the log and the disk hold afterwards. A fresh
// window fixture is built before each test and torn down after it, so nothing carries over between
// tests except through files a test writes itself. Input goes in through the page editors or the
// named actions and comes back out as bytes read from disk. Answers to dialogs must be queued
// before the call that raises them, in the order in which they will appear.
class tst_FileCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    QString file(const QString& name, const QByteArray& bytes) { return m_fx->File(name, bytes); }
    // Builds a path in the fixture's home folder without creating anything, which is why the
    // missing-file and save-target tests use it instead of file().
    QString home(const QString& name) const { return m_fx->Home.filePath(name); }
    TfrmMain& w() { return *m_fx->Win; }
    TDocumentController& doc() { return m_fx->Win->Documents(); }
    // Takes the page as a plain number so that data rows can carry it. In these tests 0 is plain
    // text, 1 rich text, 4 source code and 5 boilerplate.
    TEditorPage& ed(int page) { return w().Pages().Editor(TEditorPages::Page(page)); }
    int shown() { return int(w().Pages().Shown()); }
    TScriptedModal& modal() { return m_fx->Modal(); }
    // Reads the highlighter number from the source code editor whichever page is shown, so the
    // result says something about the current document only while page 4 is up.
    int tag() { return HighlighterTag(w().Pages().synCode); }

private slots:
    void init();
    void cleanup();
    void kindsOpenOnTheirPages_data();
    void kindsOpenOnTheirPages();
    void bytesSurviveOpenAndSave_data();
    void bytesSurviveOpenAndSave();
    void highlighterMemory();
    void missingFileChangesNothing();
    void savingUnderAnotherKindKeepsTheText();
    void logAndTrayTexts();
    void saveDialogsByPage();
    void failedSaveKeepsOldFile();
    void compressedText();
    void askSaveModified();
    void exportByPage();
    void newBoilerPlate();
    void richTextRoundTrip();
    void unreadableFileIsRefused_data();
    void unreadableFileIsRefused();
    void autoSaveWritesOnlyChanges();
    void failedAutoSaveAsksNothing();
    void partlyReadFileIsGuarded();
    void recentItemAsksBeforeReplacing();
    void rowsMatchTheirKindsAndPages();
};

void tst_FileCommands::init()
{
    m_fx = std::make_unique<TWindowFixture>();
    m_fx->Start();
    // Forget dialogs recorded during start-up, because newBoilerPlate reads Shown[0] and Shown[1]
    // by index and needs its own dialogs to come first.
    modal().Shown.clear();
}

void tst_FileCommands::cleanup()
{
    // Finish works on the live fixture, so it has to run before the pointer is reset.
    m_fx->Finish();
    m_fx.reset();
}

void tst_FileCommands::kindsOpenOnTheirPages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("highlighter");
    // The capital extension checks that the kind is found without regard to case. The highlighter
    // value of this row is not compared, since it opens on page 0.
    QTest::newRow("Notes.TXT") << "Notes.TXT" << 0 << 0;
    QTest::newRow("main.c") << "main.c" << 4 << 2;
    // .p and .pas share the source page but expect different highlighters, 7 and 6, so the two
    // extensions cannot be merged into one entry.
    QTest::newRow("unit.p") << "unit.p" << 4 << 7;
    QTest::newRow("unit.pas") << "unit.pas" << 4 << 6;
    QTest::newRow("setup.iss") << "setup.iss" << 4 << 4;
    QTest::newRow("a.cfg") << "a.cfg" << 4 << 10;
    // Highlighter 0 on page 4: the file belongs on the source page, yet no highlighter is expected
    // for it.
    QTest::newRow("x.t") << "x.t" << 4 << 0;
    QTest::newRow("template") << "page.wgTemplate" << 4 << 0;
}

// Opens a file of each kind, checks page, names and text, then edits and saves it through the menu
// action. The same two lines are used for each row, so a difference in the result comes from the
// file name alone.
void tst_FileCommands::kindsOpenOnTheirPages()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(int, highlighter);
    const QString p = file(name, "first line\nsecond line\n");
    doc().OpenDocument(p);
    QCOMPARE(shown(), page);
    QCOMPARE(doc().FFileName, p);
    QCOMPARE(doc().FLastFile, p);
    QVERIFY(!doc().FModified);
    QCOMPARE(ed(page).Text(), QString("first line\nsecond line\n"));
    // The tag belongs to the source code editor, so the column is compared only for rows that open
    // there.
    if (page == 4)
        QCOMPARE(tag(), highlighter);
    // Edit and save back through the command.
    ed(page).SetSelStart(0);
    ed(page).SetSelText("new ");
    // Calls the timer's handler directly, so the test does not have to wait for the event loop to
    // fire it.
    w().tmrUpdateTimer();
    QVERIFY(doc().FModified);
    w().Action("actFileSave")->trigger();
    QVERIFY(!doc().FModified);
    QCOMPARE(testfiles::read(p), QByteArray("new first line\nsecond line\n"));
}

void tst_FileCommands::bytesSurviveOpenAndSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // E9 followed by a space is not valid UTF-8, so a reader that assumed UTF-8 would lose these
    // bytes. The row also mixes that encoding with CR LF breaks.
    QTest::newRow("latin-1") << "old.txt" << QByteArray("Caf\xE9 cr\xE8me\r\nna\xEFve\r\n");
    // A .cmd name must not turn LF into CR LF; the line break comes from the content, not from the
    // extension.
    QTest::newRow("LF shell script") << "run.cmd" << QByteArray("#!/bin/sh\necho hi\n");
    QTest::newRow("CR LF") << "dos.txt" << QByteArray("one\r\ntwo\r\n");
    // Covers two things at once: the three-byte mark must be written back, and no line break may
    // be added after "k=v".
    QTest::newRow("BOM") << "bom.ini" << QByteArray("\xEF\xBB\xBF[a]\nk=v");
    QTest::newRow("no final break") << "tail.log" << QByteArray("no newline at the end");
}

// Saves straight after opening, without an edit, so a difference in the bytes can only come from
// decoding, encoding or line-break handling.
void tst_FileCommands::bytesSurviveOpenAndSave()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString p = file(name, bytes);
    doc().OpenDocument(p);
    QVERIFY(doc().SaveDocument(p));
    QCOMPARE(testfiles::read(p), bytes);
}

// Follows one extension from no highlighter to a chosen one, and checks that the choice is stored
// per extension in the settings file and applied when a file of that kind is opened again.
void tst_FileCommands::highlighterMemory()
{
    const QString buttons = file("buttons.btnp", "x = 1\n");
    doc().OpenDocument(buttons);
    QCOMPARE(tag(), 0);
    w().Action("actHighCPP")->trigger();
    QCOMPARE(tag(), 9);
    // Leave the document in between, so that the second open goes through the whole command again.
    w().Action("actFileNewTextDocument")->trigger();
    doc().OpenDocument(buttons);
    QCOMPARE(tag(), 9);

    // Clear removes the highlighter but keeps the memory.
    w().Action("actHighlighterClear")->trigger();
    QCOMPARE(tag(), 0);
    doc().OpenDocument(buttons);
    QCOMPARE(tag(), 9);

    // A never-seen extension is registered, sorted, with -1.
    doc().OpenDocument(file("trace.log", "log\n"));
    doc().OpenDocument(file("data.aaa", "a\n"));
    TBigIniFile ini(w().FSettingsFile);
    QStringList list;
    ini.ReadList("ExtRegistry", list);
    // The files were opened in the order .btnp, .log, .aaa, so this result shows that the list is
    // kept sorted rather than in order of first use.
    QCOMPARE(list, (QStringList{".aaa", ".btnp", ".log"}));
    // The default of 0 matters: if the entry were missing, 0 would come back and the comparison
    // with -1 would fail.
    QCOMPARE(ini.ReadInteger("ExtRegistry", ".log", 0), -1);
    QCOMPARE(ini.ReadInteger("ExtRegistry", ".btnp", 0), 9);
}

void tst_FileCommands::missingFileChangesNothing()
{
    const QString p = file("kept.txt", "kept\n");
    doc().OpenDocument(p);
    // Takes the whole settings file as bytes, so that a failed open that recorded anything there,
    // such as a recent-file entry or an extension, would show up below.
    const QByteArray mru = testfiles::read(w().FSettingsFile);
    // No text is given here; the message is compared afterwards from the recorded dialog, because
    // it contains the path.
    m_fx->ExpectWarning({});
    doc().OpenDocument(home("gone.txt"));
    // The message separates its lines with LF then CR, in that order, and the comparison depends
    // on it.
    QCOMPARE(modal().Shown.last().Text, "That file doesn't exist!\n\r" + home("gone.txt"));
    QCOMPARE(doc().FFileName, p);
    QCOMPARE(ed(0).Text(), QString("kept\n"));
    QCOMPARE(testfiles::read(w().FSettingsFile), mru);
}

// Saves text from page 0 under an .ini name. The text must be taken from the page it was typed on,
// and after that the document moves to the source page with highlighter 10, the one .cfg files get
// too.
void tst_FileCommands::savingUnderAnotherKindKeepsTheText()
{
    ed(0).SetText("typed on the plain page\n");
    const QString ini = home("settings.ini");
    QVERIFY(doc().SaveDocument(ini));
    QCOMPARE(testfiles::read(ini), QByteArray("typed on the plain page\n"));
    QCOMPARE(shown(), 4);
    QCOMPARE(tag(), 10);
    QCOMPARE(doc().FFileName, ini);
}

void tst_FileCommands::logAndTrayTexts()
{
    const QString p = file("a.txt", "text\n");
    doc().OpenDocument(p);
    // Row 0 holds the newest entry: "Loaded!" is found there now and "Saved!" after the save
    // below.
    QVERIFY(w().lbOutput->item(0)->text().endsWith(" : a.txt - Loaded!"));
    QCOMPARE(m_fx->Desk->Tray.Notices.last(), qMakePair(QString("Penwell"), QString("a.txt\nLoaded!")));
    // Counted before the save because an ordinary save adds a log line but no tray notice, unlike
    // opening and auto-saving.
    const int notices = int(m_fx->Desk->Tray.Notices.size());
    doc().SaveDocument(p);
    QVERIFY(w().lbOutput->item(0)->text().endsWith(" : a.txt - Saved!"));
    QCOMPARE(int(m_fx->Desk->Tray.Notices.size()), notices);
    // The search folder follows the folder of the document and ends in a slash.
    QCOMPARE(w().deGlobalSearch->text(), m_fx->Home.path() + "/");
}

void tst_FileCommands::saveDialogsByPage()
{
    struct Seen { QString title; QStringList filters; };
    QList<Seen> seen;
    // Copies title and filters while the dialog still exists, so they can be compared after it has
    // been closed.
    auto record = [&](QFileDialog& fd) { seen.append({fd.windowTitle(), fd.nameFilters()}); };
    // One rejected dialog for each of the four save commands below. The New actions in between
    // raise none, because nothing has been modified.
    for (int i = 0; i < 4; ++i)
        modal().ExpectFill<QFileDialog>(record, QDialog::Rejected);
    w().Action("actFileSave")->trigger();                 // untitled plain text
    w().Action("actFileSaveAs")->trigger();
    w().Action("actFileNewRTFDocument")->trigger();
    w().Action("actFileSave")->trigger();
    w().Action("actFileNewSourceCodeDocument")->trigger();
    w().Action("actFileSaveAs")->trigger();
    // Checked first, since the lines below index into the list.
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[0].title, QString("Save Plain Text File ..."));
    QCOMPARE(seen[0].filters, QStringList{"Plain Text Files (*.txt)"});
    // Save on an untitled document offers .txt alone, while Save As adds the compressed .ctxt.
    QCOMPARE(seen[1].filters, QStringList{"Plain Text Files (*.txt *.ctxt)"});
    QCOMPARE(seen[2].title, QString("Save RTF File ..."));
    QCOMPARE(seen.last().title, QString("Save to Source Code File..."));
    QCOMPARE(seen.last().filters,
             QStringList{"Source Code Files (*.c *.cs *.cpp *.inc *.ini *.pas *.p *.bat *.cmd *.lua *.iss)"});

    // A name picked in the dialog gets the page's default extension.
    w().Action("actFileNewTextDocument")->trigger();
    ed(0).SetText("hello\n");
    // The picked name has no extension: "chosen" must arrive on disk as "chosen.txt".
    modal().Then(TScriptedModal::PickFile(home("chosen")));
    w().Action("actFileSave")->trigger();
    QCOMPARE(testfiles::read(home("chosen.txt")), QByteArray("hello\n"));
}

// Makes a write fail partway and checks that the old file survives. This holds only if the file is
// not truncated before the new content has been written in full.
void tst_FileCommands::failedSaveKeepsOldFile()
{
    const QString p = file("big.txt", "old content\n");
    doc().OpenDocument(p);
    // 200000 ASCII characters need 200000 bytes, well over the limit of 64 * 1024 = 65536 set
    // below, so the save is sure to hit it.
    ed(0).SetText(QString(200000, QLatin1Char('x')));
    doc().FModified = true;
    m_fx->ExpectWarning({});
    {
        // The block confines the limit to this one save; the checks after it run without it.
        testfiles::FileSizeLimit limit(64 * 1024);
        QVERIFY(!doc().SaveDocument(p));
    }
    // The flag must stay set, otherwise the user could close the document without being asked and
    // lose the text.
    QVERIFY(doc().FModified);
    QVERIFY(modal().Shown.last().Text.contains(p));
    QCOMPARE(testfiles::read(p), QByteArray("old content\n"));
}

// Takes a .ctxt file through open, save, a damaged open and Save As. The editor works with LF
// while the compressed content holds CR LF, so the break is converted in both directions.
void tst_FileCommands::compressedText()
{
    const QString p = file("notes.ctxt", CompressBytes("line one\r\nline two\r\n"));
    doc().OpenDocument(p);
    QCOMPARE(shown(), 0);
    QCOMPARE(ed(0).Text(), QString("line one\nline two\n"));
    ed(0).SetText("changed\n");
    QVERIFY(doc().SaveDocument(p));
    // A failed decompression yields "?" and so a readable mismatch instead of access to an empty
    // result. The "\n" set in the editor comes back as "\r\n".
    QCOMPARE(DecompressBytes(testfiles::read(p)).value_or("?"), QByteArray("changed\r\n"));

    // A damaged one is refused; the shown document keeps its own name and text.
    const QString bad = file("bad.ctxt", "not compressed at all");
    m_fx->ExpectWarning({});
    doc().OpenDocument(bad);
    QCOMPARE(modal().Shown.last().Text, "Unable to open - " + bad);
    QCOMPARE(doc().FFileName, p);
    QCOMPARE(ed(0).Text(), QString("changed\n"));

    // Save As offers .ctxt for plain text.
    const QString copy = home("copy.ctxt");
    modal().Then(TScriptedModal::PickFile(copy));
    w().Action("actFileSaveAs")->trigger();
    QCOMPARE(DecompressBytes(testfiles::read(copy)).value_or("?"), QByteArray("changed\r\n"));
}

// Runs the same edit twice and answers No, then Yes. No drops the edit and leaves "a" on disk; Yes
// writes "edited" before the new document replaces the old one.
void tst_FileCommands::askSaveModified()
{
    const QString p = file("a.txt", "a\n");
    doc().OpenDocument(p);
    ed(0).SetText("edited\n");
    doc().FModified = true;
    modal().Then(TScriptedModal::No());
    w().Action("actFileNewTextDocument")->trigger();
    QCOMPARE(modal().Shown.last().Text, QString("File has been modified, save first?"));
    QCOMPARE(testfiles::read(p), QByteArray("a\n"));
    // An empty name shows that the New command went ahead after No, and did not treat it as a
    // cancel.
    QVERIFY(doc().FFileName.isEmpty());

    // Reading the file again discards the edited text of the first half and starts the second from
    // the content on disk.
    doc().OpenDocument(p);
    ed(0).SetText("edited\n");
    doc().FModified = true;
    modal().Then(TScriptedModal::Yes());
    w().Action("actFileNewTextDocument")->trigger();
    QCOMPARE(testfiles::read(p), QByteArray("edited\n"));
}

// Export depends on the shown page: plain text warns, source code writes HTML to a picked file,
// and rich text raises no dialog.
void tst_FileCommands::exportByPage()
{
    m_fx->ExpectWarning({});
    w().Action("actFileExport")->trigger();
    QCOMPARE(modal().Shown.last().Text, QString("There are no export options for plain text files."));

    // The source contains "<" so that the test can see it escaped as "&lt;" in the HTML. The page
    // title is the file name without its extension.
    doc().OpenDocument(file("hello.c", "int main() { return a < b; }\n"));
    const QString html = home("hello.html");
    modal().Then(TScriptedModal::PickFile(html));
    w().Action("actFileExport")->trigger();
    const QByteArray out = testfiles::read(html);
    QVERIFY(out.contains("<title>hello</title>"));
    QVERIFY(out.contains("&lt;"));

    w().Action("actFileNewRTFDocument")->trigger();
    // From here to the end of the function this local hides the helper shown().
    const int shown = int(modal().Shown.size());
    w().Action("actFileExport")->trigger();
    QCOMPARE(int(modal().Shown.size()), shown);
}

void tst_FileCommands::newBoilerPlate()
{
    // The two answers are used up in this order: the file dialog is cancelled first, and the
    // warning follows from that.
    modal().ExpectFill<QFileDialog>([](QFileDialog&) {}, QDialog::Rejected);
    m_fx->ExpectWarning("Must have a filename for this file type!");
    w().Action("actFileNewBoilerPlate")->trigger();
    QCOMPARE(modal().Shown[0].Title, QString("Create wrenTextGen Boiler Plate File..."));
    QCOMPARE(modal().Shown[1].Text, QString("Must have a filename for this file type!"));
    // The boilerplate page is shown even though no file was named, with the document left
    // untitled.
    QCOMPARE(shown(), 5);
    QVERIFY(doc().FFileName.isEmpty());

    // The file is asked for first and the name of the first entry second, so the answers must be
    // queued that way round. "gen" gains the extension .wgBoiler.
    modal().Then(TScriptedModal::PickFile(home("gen")));
    modal().Then(TScriptedModal::Type("Letter"));
    w().Action("actFileNewBoilerPlate")->trigger();
    const QString path = home("gen.wgBoiler");
    QCOMPARE(doc().FFileName, path);
    // Twelve lines, with no break after "TEMPLATE=".
    QCOMPARE(ed(5).Text(), QString("VAR0=\nVAR1=\nVAR2=\nVAR3=\nVAR4=\nVAR5=\nVAR6=\nVAR7=\nVAR8=\nVAR9=\n"
                                   "OUTFILE=\nTEMPLATE="));
    TBigIniFile ini(path);
    QVERIFY(!ini.ReadText("Header", "Created").isEmpty());
    // Entry names are numbered from 1, so the first one typed is stored under the key "1".
    QCOMPARE(ini.ReadText("Boilers", "1"), QString("Letter"));
}

// Checks that reading RTF gives text, bold and alignment, that saving an edit and reading it back
// keeps the text, and that a damaged file is opened as far as it goes.
void tst_FileCommands::richTextRoundTrip()
{
    const QString p = file("letter.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear {\\b friend}\\par\\qc Centred\\par}");
    doc().OpenDocument(p);
    QCOMPARE(shown(), 1);
    QVERIFY(doc().FRichWrenText);
    QTextDocument* rich = w().Pages().rtfEdit->document();
    // The final \par must not add an empty third paragraph.
    QCOMPARE(rich->toPlainText(), QString("Dear friend\nCentred"));
    QTextCursor c(rich);
    // "Dear " takes positions 0 to 4 and "f" position 5, so 6 to 7 selects the "r". That lies
    // inside the bold word and avoids the format change at its edge.
    c.setPosition(6);
    c.setPosition(7, QTextCursor::KeepAnchor);
    QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
    QCOMPARE(rich->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(!doc().FModified);

    // Inserts through a copy of the widget's cursor, which still edits the shared document and so
    // sets the modified flag.
    w().Pages().rtfEdit->moveCursor(QTextCursor::Start);
    w().Pages().rtfEdit->textCursor().insertText("P.S. ");
    QVERIFY(doc().FModified);
    w().Action("actFileSave")->trigger();
    QVERIFY(!doc().FModified);
    // The flag was true after opening and is cleared by the save, so code that reads it must not
    // expect it to last for as long as the document is open.
    QVERIFY(!doc().FRichWrenText);
    w().Action("actFileNewTextDocument")->trigger();
    doc().OpenDocument(p);
    QCOMPARE(w().Pages().rtfEdit->document()->toPlainText(), QString("P.S. Dear friend\nCentred"));

    // A damaged file still opens with what could be read, and says so.
    const QString bad = file("bad.rtf", "{\\rtf1 half a document {\\b bold");
    m_fx->ExpectWarning({});
    doc().OpenDocument(bad);
    QCOMPARE(modal().Shown.last().Text, "Unable to open - " + bad);
    QCOMPARE(doc().FFileName, bad);
}

void tst_FileCommands::unreadableFileIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("a folder named like a text file") << QString("folder.txt");
    // On Linux this file opens without error, but reading at offset 0 fails because nothing is
    // mapped there. That reaches the read-error path, which a missing file would not.
    QTest::newRow("a read error") << QString("/proc/self/mem");
}

// A file that cannot be read leaves the shown document, its name and its flags as they were,
// so no later save or auto-save can write the old text under the new name.
void tst_FileCommands::unreadableFileIsRefused()
{
    QFETCH(QString, path);
    // A relative row is turned into a folder in the home directory; an absolute one is used as it
    // stands and nothing is created.
    if (!path.startsWith('/')) {
        path = home(path);
        QVERIFY(QDir().mkpath(path));
    }
    const QString mine = file("mine.txt", "my text\n");
    QVERIFY(doc().OpenDocument(mine));
    // Starts from a modified document, so that the refusal can be seen to keep the flag as well as
    // the name and the text.
    ed(0).SetSelStart(0);
    ed(0).SetSelText("edited ");
    QVERIFY(doc().FModified);
    const int logLines = w().lbOutput->count();
    m_fx->ExpectWarning({});
    QVERIFY(!doc().OpenDocument(path));
    // Compares only the beginning of the message and leaves open what follows the path.
    QVERIFY(modal().Shown.last().Text.startsWith("Unable to open - " + path));
    QCOMPARE(doc().FFileName, mine);
    QVERIFY(doc().FModified);
    QCOMPARE(shown(), 0);
    QCOMPARE(ed(0).Text(), QString("edited my text\n"));
    QCOMPARE(w().lbOutput->count(), logLines);   // not logged as loaded
    // The auto-save puts the kept state to use: the edit must land in mine.txt, under the old
    // name.
    doc().tmrAutoSaveTimer();
    QCOMPARE(testfiles::read(mine), QByteArray("edited my text\n"));
}

void tst_FileCommands::autoSaveWritesOnlyChanges()
{
    const QString p = file("a.txt", "first\n");
    doc().OpenDocument(p);
    // Unchanged: the file is not touched, even when it changed on disk meanwhile.
    testfiles::write(p, "written by another program\n");
    const int notices = int(m_fx->Desk->Tray.Notices.size());
    w().tmrAutoSaveTimer();
    QCOMPARE(testfiles::read(p), QByteArray("written by another program\n"));
    QCOMPARE(int(m_fx->Desk->Tray.Notices.size()), notices);

    doc().OpenDocument(p);   // read again, so that the change is no longer pending
    ed(0).SetSelStart(0);
    ed(0).SetSelText("new ");
    w().tmrAutoSaveTimer();
    QCOMPARE(testfiles::read(p), QByteArray("new written by another program\n"));
    // The second half of a notice is its body; the first is the title. This one must be the
    // auto-save wording, not "Saved!".
    QCOMPARE(m_fx->Desk->Tray.Notices.last().second, QString("a.txt\nAuto Saved!"));
    QVERIFY(!doc().FModified);
}

// Auto-save never raises a dialog: a failure goes to the output log and the tray, and the
// document stays modified.
void tst_FileCommands::failedAutoSaveAsksNothing()
{
    const QString p = file("big.txt", "old content\n");
    doc().OpenDocument(p);
    // SetText alone sets the modified flag here, and auto-save does nothing without it.
    ed(0).SetText(QString(200000, QLatin1Char('x')));
    QVERIFY(doc().FModified);
    {
        testfiles::FileSizeLimit limit(64 * 1024);
        // No warning is queued for this call, in contrast to failedSaveKeepsOldFile, where the
        // same failure is reported in a dialog.
        w().tmrAutoSaveTimer();
    }
    QVERIFY(doc().FModified);
    QCOMPARE(testfiles::read(p), QByteArray("old content\n"));
    // The log and the tray are the two places where the user can learn of the failure, so both
    // must name the full path.
    QVERIFY(w().lbOutput->item(0)->text().contains(p));
    QVERIFY(m_fx->Desk->Tray.Notices.last().second.contains(p));

}

// A damaged RTF shows what could be read; auto-save never writes that over the file, and
// Save asks first.
void tst_FileCommands::partlyReadFileIsGuarded()
{
    const QByteArray damaged = "{\\rtf1 half a document {\\b bold";
    const QString p = file("bad.rtf", damaged);
    m_fx->ExpectWarning("Unable to open - " + p);
    // Returns true although a warning was shown: a partly read file counts as opened, unlike one
    // that could not be read at all.
    QVERIFY(doc().OpenDocument(p));
    w().Pages().rtfEdit->textCursor().insertText("more ");
    QVERIFY(doc().FModified);
    w().tmrAutoSaveTimer();
    QCOMPARE(testfiles::read(p), damaged);

    const QString question = "This file could be read only in part. Saving replaces it with what is shown, "
                             "and the rest of it is lost. Save anyway?\n\r" + p;
    // No must leave everything as it was, including the flag, so that the edit is still pending
    // and the next Save asks again.
    m_fx->ExpectQuestion(question, mrNo);
    w().Action("actFileSave")->trigger();
    QCOMPARE(testfiles::read(p), damaged);
    QVERIFY(doc().FModified);

    // After Yes the file holds complete RTF made from what is shown, which lifts the guard for
    // later saves.
    m_fx->ExpectQuestion(question, mrYes);
    w().Action("actFileSave")->trigger();
    QVERIFY(testfiles::read(p).startsWith("{\\rtf1"));
    QVERIFY(testfiles::read(p) != damaged);
    QVERIFY(!doc().FModified);
    w().Pages().rtfEdit->textCursor().insertText("again ");
    w().tmrAutoSaveTimer();   // read whole now: auto-save is back
    QVERIFY(!doc().FModified);
}

// Picking a recent file replaces the document, so it has to ask like the New command does. Yes
// writes a.txt before b.txt is loaded; No opens a.txt and leaves b.txt with its old content.
void tst_FileCommands::recentItemAsksBeforeReplacing()
{
    const QString a = file("a.txt", "a\n");
    const QString b = file("b.txt", "b\n");
    doc().OpenDocument(a);
    ed(0).SetSelStart(0);
    ed(0).SetSelText("edited ");
    m_fx->ExpectQuestion("File has been modified, save first?", mrYes);
    w().mnuOpenItemClick(b);
    QCOMPARE(testfiles::read(a), QByteArray("edited a\n"));
    QCOMPARE(doc().FFileName, b);

    ed(0).SetSelStart(0);
    ed(0).SetSelText("edited ");
    m_fx->ExpectQuestion("File has been modified, save first?", mrNo);
    w().mnuOpenItemClick(a);
    QCOMPARE(testfiles::read(b), QByteArray("b\n"));
    QCOMPARE(doc().FFileName, a);
}

void tst_FileCommands::rowsMatchTheirKindsAndPages()
{
    // Each kind must find its own row, which breaks if rows and enumerators get out of step. The
    // loop ends at dkOther, so a kind added after it would not be covered.
    for (int k = 0; k <= int(TDocumentKind::dkOther); ++k)
        QCOMPARE(int(KindRow(TDocumentKind(k)).Kind), k);
    // Looks up both rows of each page, one per value of the flag, and checks that they point back
    // to that page.
    for (const TEditorPages::Page page : TEditorPages::kPages) {
        QCOMPARE(PageRow(page, false).Page, page);
        QCOMPARE(PageRow(page, true).Page, page);
        // Tests the first character, so an empty save title fails.
        QVERIFY(*PageRow(page, false).SaveTitle);
    }
    QVERIFY(PageRow(TEditorPages::pgRTFEditor, true).RichWren);
}

// The class has Q_OBJECT but lives in a .cpp file, so the generated moc file has to be included
// after it, or the test would not link.
QTEST_MAIN(tst_FileCommands)
#include "tst_FileCommands.moc"
