// Reopen with Encoding, Save with Encoding and the line-end commands through the real window:
// what the editor shows, the bytes written, the status bar, and a character that the chosen
// encoding cannot hold, which is never written unasked.

#include "WindowFixture.h"
#include "DocumentController.h"
#include "uDLGEncoding.h"
#include "uEditorPage.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace penwell;

// Each test drives a real main window that init() builds afresh and cleanup() takes down. A test
// first queues the answers to the dialogs it expects, with choose(), ExpectQuestion or
// ExpectWarning, and then triggers the action with run(), because a modal dialog has to be
// answered while the trigger is still running. After that it compares the editor text, the bytes
// on disk, the status labels and the modified flag. The helpers reach the window, the document and
// the dialog script through m_fx, so they work only between init() and cleanup().
class tst_EncodingCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    TfrmMain& w() { return *m_fx->Win; }
    TDocumentController& doc() { return m_fx->Win->Documents(); }
    TScriptedModal& modal() { return m_fx->Modal(); }
    TEditorPage& memo() { return w().Pages().Editor(TEditorPages::pgPlainText); }
    QString open(const QString& name, const QByteArray& bytes)
    {
        // The file is written first and then opened through the controller. A failed open gives a
        // null string instead of the path, so a test that uses the result in a later comparison
        // fails there.
        const QString p = m_fx->File(name, bytes);
        return doc().OpenDocument(p) ? p : QString();
    }
    void type(const QString& text)
    {
        // The caret goes to the start first, so the text lands before what is there: "mine " typed
        // into "café" gives "mine café".
        memo().SetSelStart(0);
        memo().SetSelText(text);
    }
    void run(const char* action)
    {
        QAction* a = w().Action(QString::fromLatin1(action));
        // The timer slot is called by hand so that the enabled state belongs to the current
        // document and not to the one before. The second call, after the trigger, brings the
        // status labels and check marks up to date for the comparisons that follow.
        w().tmrUpdateTimer();
        // A failed check returns from this helper only: the action is not triggered, but the
        // calling test goes on.
        QVERIFY2(a->isEnabled(), action);
        a->trigger();
        w().tmrUpdateTimer();
    }
    // The chooser: picks `encoding` (and the mark, for a save) and presses OK.
    void choose(const QByteArray& encoding, std::optional<bool> bom = {})
    {
        // The lambda runs later, when the dialog opens inside run(), so it captures its values by
        // copy. Without a value for bom the check box stays as the dialog itself set it.
        modal().ExpectFill<TfrmDLGEncoding>([encoding, bom](TfrmDLGEncoding& d) {
            QVERIFY2(d.Select(encoding), encoding.constData());
            if (bom)
                d.chkBom->setChecked(*bom);
        });
    }
    QString status() const { return m_fx->Win->sbarEncoding->text() + " | " + m_fx->Win->sbarLineEnds->text(); }
    int logLinesEndingWith(const QString& tail)
    {
        int n = 0;
        // Only the end of a log line is compared, so whatever stands before the message does not
        // matter. Each match adds 1, since the bool converts to an int.
        for (int i = 0; i < w().lbOutput->count(); ++i)
            n += w().lbOutput->item(i)->text().endsWith(tail);
        return n;
    }

private slots:
    void init();
    void cleanup();
    void reopenChangesWhatTheTextShows();
    void reopenRefusesBytesTheEncodingCannotRead();
    void reopenOfAModifiedDocumentAsksFirst();
    void saveWithEncodingWritesTheNewBytes_data();
    void saveWithEncodingWritesTheNewBytes();
    void saveWithEncodingOfAnUntitledDocument();
    void unencodableCharacterRefused_data();
    void unencodableCharacterRefused();
    void saveWithEncodingRefusedKeepsTheOldEncoding();
    void refusalBeforeANewDocumentSaysTheChangesGo();
    void autoSaveWritesNothingLossy();
    void lineEndsConvertEveryBreak();
    void commandsFollowTheDocumentKind();
    void chooserOffersTheMarkWhereItBelongs();
};

void tst_EncodingCommands::init()
{
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the document or settings of the one before.
    m_fx = std::make_unique<TWindowFixture>();
    m_fx->Start();
    // Cleared after the start, so that a test can later check that Shown is empty and count only
    // dialogs of its own.
    modal().Shown.clear();
}

void tst_EncodingCommands::cleanup()
{
    // The fixture is finished while the window still exists; only then does the reset destroy it.
    m_fx->Finish();
    m_fx.reset();
}

void tst_EncodingCommands::reopenChangesWhatTheTextShows()
{
    // The byte 0x80 cannot start a UTF-8 character, so the file opens as ISO-8859-1, where 0x80,
    // 0x93 and 0x94 are control characters. In windows-1252 the same bytes are the euro sign and
    // the curly quotes. The editor text has plain LF breaks although the file has CR LF.
    const QByteArray bytes("\x80 caf\xE9\r\n\x93hi\x94\r\n");
    const QString p = open("a.txt", bytes);
    w().tmrUpdateTimer();
    QCOMPARE(status(), QString("ISO-8859-1 | CR LF"));
    QVERIFY(w().sbarEncoding->isVisible());
    QCOMPARE(memo().Text(), QString::fromUtf8("\u0080 café\n\u0093hi\u0094\n"));

    choose("windows-1252");
    run("actFileReopenWithEncoding");
    QCOMPARE(memo().Text(), QString::fromUtf8("€ café\n“hi”\n"));
    QCOMPARE(status(), QString("windows-1252 | CR LF"));
    QVERIFY(!doc().FModified);
    // Saved unchanged, the file keeps its bytes.
    run("actFileSave");
    // This holds only if the save uses the encoding chosen on reopening: ISO-8859-1 has no euro
    // sign and could not write the text shown.
    QCOMPARE(testfiles::read(p), bytes);
    // The chooser offers what the document is in now.
    modal().ExpectFill<TfrmDLGEncoding>([](TfrmDLGEncoding& d) {
        QCOMPARE(d.Result().Encoding, QByteArray("windows-1252"));
        // isVisibleTo() asks whether the box would show once its dialog does, so the answer does
        // not depend on the dialog being on screen yet.
        QVERIFY(!d.chkBom->isVisibleTo(&d));
    }, QDialog::Rejected);
    run("actFileReopenWithEncoding");
    QCOMPARE(memo().Text(), QString::fromUtf8("€ café\n“hi”\n"));
}

void tst_EncodingCommands::reopenRefusesBytesTheEncodingCannotRead()
{
    // In UTF-8 the byte 0xE9 announces two more bytes of the form 10xxxxxx. A line feed follows
    // instead, so a strict reading fails.
    const QString p = open("a.txt", "caf\xE9\n");
    choose("UTF-8");
    m_fx->ExpectWarning("This file cannot be read as UTF-8: some of its bytes mean nothing in it. The document stays "
                        "as it was.\n\r" + p);
    run("actFileReopenWithEncoding");
    // After the refusal the text, the encoding and the file name must be the old ones: a reopen
    // that changed the document before it had decoded the bytes would fail here.
    QCOMPARE(memo().Text(), QString::fromUtf8("café\n"));
    QCOMPARE(doc().FTextFormat.Encoding, QByteArray("ISO-8859-1"));
    QCOMPARE(doc().FFileName, p);
}

void tst_EncodingCommands::reopenOfAModifiedDocumentAsksFirst()
{
    const QString p = open("a.txt", "caf\xC3\xA9\n");
    type("mine ");
    // The question names the encoding just picked, so it comes after the chooser, and the answers
    // are queued in that order in both rounds.
    const QString question = "Reading the file again loses the changes not saved. Reopen it as ISO-8859-1?\n\r" + p;
    choose("ISO-8859-1");
    m_fx->ExpectQuestion(question, mrNo);
    run("actFileReopenWithEncoding");
    QCOMPARE(memo().Text(), QString::fromUtf8("mine café\n"));
    QVERIFY(doc().FModified);

    choose("ISO-8859-1");
    m_fx->ExpectQuestion(question, mrYes);
    run("actFileReopenWithEncoding");
    // The edit is gone, and the two UTF-8 bytes of é, 0xC3 and 0xA9, now show as two characters, Ã
    // and ©.
    QCOMPARE(memo().Text(), QString::fromUtf8("cafÃ©\n"));
    QVERIFY(!doc().FModified);
}

void tst_EncodingCommands::saveWithEncodingWritesTheNewBytes_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shownStatus");
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << false << QByteArray("caf\xE9 \x80\r\n")
                                  << "windows-1252 | CR LF";
    // The length is given because the zero bytes would otherwise end the string: 2 bytes of mark
    // and 8 characters of 2 bytes make 18. The literal is split after the mark since c is a hex
    // digit and would be read as part of \xFE.
    QTest::newRow("UTF-16LE with BOM") << QByteArray("UTF-16LE") << true
                                       << QByteArray("\xFF\xFE" "c\0a\0f\0\xE9\0 \0\xAC\x20\r\0\n\0", 18)
                                       << "UTF-16 LE with BOM | CR LF";
    QTest::newRow("UTF-8 with BOM") << QByteArray("UTF-8") << true
                                    << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC\r\n") << "UTF-8 with BOM | CR LF";
    // KOI8-U has neither é nor the euro sign, so this row needs another text. Its empty byte
    // column tells the test to use the Cyrillic one.
    QTest::newRow("KOI8-U, from the long list") << QByteArray("KOI8-U") << false << QByteArray()
                                                << "KOI8-U | CR LF";
}

void tst_EncodingCommands::saveWithEncodingWritesTheNewBytes()
{
    QFETCH(QByteArray, encoding);
    QFETCH(bool, bom);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shownStatus);
    const bool holds = !bytes.isEmpty();
    // The second text is Жі, which KOI8-U writes as 0xF6 0xA6.
    const QString p = open("a.txt", holds ? "caf\xC3\xA9 \xE2\x82\xAC\r\n" : "\xD0\x96\xD1\x96\r\n");
    choose(encoding, bom);
    run("actFileSaveWithEncoding");
    // Compared as hex, so that a failure prints readable bytes, zero bytes and marks included.
    QCOMPARE(testfiles::read(p).toHex(' '), (holds ? bytes : QByteArray("\xF6\xA6\r\n")).toHex(' '));
    QCOMPARE(status(), shownStatus);
    QVERIFY(!doc().FModified);
    // Opened again, the file reads back as the same text.
    const QString shown = memo().Text();
    // No mark is passed, because the chooser hides that box when it is used for reading.
    choose(encoding);
    run("actFileReopenWithEncoding");
    QCOMPARE(memo().Text(), shown);
}

void tst_EncodingCommands::saveWithEncodingOfAnUntitledDocument()
{
    run("actFileNewTextDocument");
    type(QString::fromUtf8("Grüße\n"));
    const QString p = m_fx->Home.filePath("new.txt");
    choose("ISO-8859-1");
    // An untitled document has no path, so the file dialog follows the chooser and its answer is
    // queued second.
    modal().Then(TScriptedModal::PickFile(p));
    run("actFileSaveWithEncoding");
    QCOMPARE(testfiles::read(p), QByteArray("Gr\xFC\xDF" "e\n"));
    QCOMPARE(doc().FFileName, p);
    QCOMPARE(status(), QString("ISO-8859-1 | LF"));
}

void tst_EncodingCommands::unencodableCharacterRefused_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No writes nothing") << mrNo;
    // Closing the question has to count as No; taking it as consent would write UTF-8 unasked.
    QTest::newRow("a closed question writes nothing") << mrCancel;
    QTest::newRow("Yes writes UTF-8") << mrYes;
}

void tst_EncodingCommands::unencodableCharacterRefused()
{
    QFETCH(int, answer);
    const QByteArray bytes("caf\xE9\nsecond\n");
    const QString p = open("a.txt", bytes);
    memo().SetCaretLineCol(1, 3);
    memo().SetSelText(QString::fromUtf8("€ā"));
    m_fx->ExpectQuestion("ISO-8859-1 cannot hold 2 characters of this document:\n"
                         "  € (U+20AC), line 2, column 4\n  ā (U+0101), line 2, column 5\n\n"
                         "Save it as UTF-8 instead? Nothing is written otherwise.\n\r" + p,
                         answer);
    run("actFileSave");
    if (answer != mrYes) {
        QCOMPARE(testfiles::read(p), bytes);
        QVERIFY(doc().FModified);
        QCOMPARE(status(), QString("ISO-8859-1 | LF"));
        return;
    }
    // With Yes the whole file changes to UTF-8, including the é that ISO-8859-1 could hold: 0xE9
    // becomes 0xC3 0xA9.
    QCOMPARE(testfiles::read(p), QByteArray("caf\xC3\xA9\nsec\xE2\x82\xAC\xC4\x81ond\n"));
    QVERIFY(!doc().FModified);
    QCOMPARE(status(), QString("UTF-8 | LF"));
}

void tst_EncodingCommands::saveWithEncodingRefusedKeepsTheOldEncoding()
{
    // Of the two special characters windows-1252 holds the euro sign, as 0x80, but not ā, so the
    // question counts one character and not two.
    const QByteArray bytes("\xC4\x81 and \xE2\x82\xAC\n");
    const QString p = open("a.txt", bytes);
    choose("windows-1252");
    m_fx->ExpectQuestion("windows-1252 cannot hold 1 character of this document:\n  ā (U+0101), line 1, column 1\n\n"
                         "Save it as UTF-8 instead? Nothing is written otherwise.\n\r" + p,
                         mrNo);
    run("actFileSaveWithEncoding");
    QCOMPARE(testfiles::read(p), bytes);
    // The encoding picked in the chooser may become the document's own only once the file is
    // written. Otherwise the next plain save would go to windows-1252.
    QCOMPARE(doc().FTextFormat.Encoding, QByteArray("UTF-8"));
    QVERIFY(!doc().FModified);   // nothing changed: the file still holds the text
}

// Saving before another document takes its place: a refusal is said to lose the changes.
void tst_EncodingCommands::refusalBeforeANewDocumentSaysTheChangesGo()
{
    const QByteArray bytes("caf\xE9\n");
    const QString p = open("a.txt", bytes);
    type(QString::fromUtf8("€"));
    // Two questions come in a row: whether to save at all, and then, since that save meets the
    // euro sign, whether to use UTF-8.
    m_fx->ExpectQuestion("File has been modified, save first?", mrYes);
    m_fx->ExpectQuestion("ISO-8859-1 cannot hold 1 character of this document:\n  € (U+20AC), line 1, column 1\n\n"
                         "Save it as UTF-8 instead? Otherwise nothing is written and the changes are lost.\n\r" + p,
                         mrNo);
    run("actFileNewTextDocument");
    QCOMPARE(testfiles::read(p), bytes);
    // The second No does not stop the command: the new, empty document takes the place of the old
    // one, which is why the wording has to say that the changes are lost.
    QCOMPARE(memo().Text(), QString());
    // A save of its own says what it always says.
    open("a.txt", bytes);
    type(QString::fromUtf8("€"));
    m_fx->ExpectQuestion("ISO-8859-1 cannot hold 1 character of this document:\n  € (U+20AC), line 1, column 1\n\n"
                         "Save it as UTF-8 instead? Nothing is written otherwise.\n\r" + p,
                         mrYes);
    run("actFileSave");
    QCOMPARE(testfiles::read(p), QByteArray("\xE2\x82\xAC" "caf\xC3\xA9\n"));
}

void tst_EncodingCommands::autoSaveWritesNothingLossy()
{
    const QByteArray bytes("caf\xE9\n");
    const QString p = open("a.txt", bytes);
    type(QString::fromUtf8("Ω "));
    // The timer slot runs twice over the same unsaved text, so that the counts below prove the
    // message is not repeated at each tick.
    w().tmrAutoSaveTimer();
    w().tmrAutoSaveTimer();
    QCOMPARE(testfiles::read(p), bytes);
    QVERIFY(doc().FModified);
    // Told once, in the log and the tray, never with a question.
    const QString told = "a.txt is not auto-saved: ISO-8859-1 cannot hold 1 character of this document:\n"
                         "  Ω (U+03A9), line 1, column 1\nSave it to choose what to do.";
    QCOMPARE(logLinesEndingWith(told), 1);
    QCOMPARE(m_fx->Desk->Tray.Notices.count({"Penwell", told}), 1);
    QVERIFY(modal().Shown.isEmpty());
    // A character that fits is auto-saved again once the other is gone.
    memo().SetText(QString::fromUtf8("ÿ café\n"));
    w().tmrAutoSaveTimer();
    // ISO-8859-1 writes ÿ as 0xFF, so the auto-save has kept the encoding of the file and did not
    // turn to UTF-8 after the earlier refusal.
    QCOMPARE(testfiles::read(p), QByteArray("\xFF caf\xE9\n"));
}

void tst_EncodingCommands::lineEndsConvertEveryBreak()
{
    // Two breaks are CR LF and one is LF, hence "mostly CR LF" in the status bar.
    const QByteArray mixed("one\r\ntwo\nthree\r\n");
    const QString p = open("a.txt", mixed);
    w().tmrUpdateTimer();
    QCOMPARE(status(), QString("UTF-8 | Mixed (mostly CR LF)"));
    for (const char* name : {"actFileLineEndsLF", "actFileLineEndsCRLF", "actFileLineEndsCR"})
        QVERIFY2(!w().Action(name)->isChecked(), name);
    // Unchosen, an edit inside a line keeps every break as it was.
    type("1 ");
    run("actFileSave");
    QCOMPARE(testfiles::read(p), QByteArray("1 one\r\ntwo\nthree\r\n"));

    run("actFileLineEndsCR");
    QVERIFY(doc().FModified);
    QVERIFY(w().Action("actFileLineEndsCR")->isChecked());
    QVERIFY(!w().Action("actFileLineEndsCRLF")->isChecked());
    QCOMPARE(status(), QString("UTF-8 | CR"));
    // Typing and undoing does not forget that the file is to change.
    type("x");
    // The undo brings the text back to what was last saved, but the file still has its old breaks.
    // A modified flag taken from the undo state alone would be false here, and the chosen line end
    // would not be written.
    w().Pages().memEdit->undo();
    QVERIFY(doc().FModified);
    run("actFileSave");
    QCOMPARE(testfiles::read(p), QByteArray("1 one\rtwo\rthree\r"));
    QVERIFY(!doc().FModified);

    run("actFileLineEndsCRLF");
    run("actFileSave");
    QCOMPARE(testfiles::read(p), QByteArray("1 one\r\ntwo\r\nthree\r\n"));
    // Choosing the line end the document already has changes nothing.
    run("actFileLineEndsCRLF");
    QVERIFY(!doc().FModified);
}

void tst_EncodingCommands::commandsFollowTheDocumentKind()
{
    const auto enabled = [this](const char* name) {
        // Enabled states are refreshed by the timer slot, so it runs before each query.
        w().tmrUpdateTimer();
        return w().Action(QString::fromLatin1(name))->isEnabled();
    };
    // A new text document: nothing to read again yet.
    run("actFileNewTextDocument");
    QVERIFY(!enabled("actFileReopenWithEncoding"));
    QVERIFY(enabled("actFileSaveWithEncoding") && enabled("actFileLineEndsLF"));
    QCOMPARE(status(), QString("UTF-8 | LF"));
    // Source code goes through the same codec.
    open("a.ini", "k=v\r\n");
    QVERIFY(enabled("actFileReopenWithEncoding") && enabled("actFileLineEndsCR"));
    QCOMPARE(status(), QString("UTF-8 | CR LF"));
    // The compressed kind keeps its lines in CR LF.
    QVERIFY(doc().SaveDocument(m_fx->Home.filePath("c.ctxt")));
    // Saving under the .ctxt name has changed the kind of the open document, and the commands
    // follow without a new open.
    QVERIFY(enabled("actFileReopenWithEncoding") && enabled("actFileSaveWithEncoding"));
    QVERIFY(!enabled("actFileLineEndsLF"));
    // The CR LF command stays checked, to show what the file uses, while the line-end commands
    // cannot be chosen.
    QVERIFY(w().Action("actFileLineEndsCRLF")->isChecked());
    // Formats that fix their own encoding offer nothing and show nothing.
    m_fx->File("r.rtf", "{\\rtf1 hi}");
    QVERIFY(doc().OpenDocument(m_fx->Home.filePath("r.rtf")));
    for (const char* name : {"actFileReopenWithEncoding", "actFileSaveWithEncoding", "actFileLineEndsLF"})
        QVERIFY2(!enabled(name), name);
    // Hidden labels keep their text, so visibility is checked here and not status().
    QVERIFY(!w().sbarEncoding->isVisible() && !w().sbarLineEnds->isVisible());
    run("actFileNewPenwellDocument");
    QVERIFY(!enabled("actFileSaveWithEncoding"));
}

// The mark is offered only for the UTF forms; UTF-16 and UTF-32 get it by default, since
// without it the file would not be read back as such.
void tst_EncodingCommands::chooserOffersTheMarkWhereItBelongs()
{
    // The constructor argument tells the two uses apart: true is the chooser for saving, with the
    // mark, and false the one for reading.
    TfrmDLGEncoding d(true);
    d.Load({"UTF-8", true});
    QVERIFY(d.chkBom->isEnabled() && d.chkBom->isChecked());
    // The name is given in lower case, and Select() still finds the entry.
    QVERIFY(d.Select("utf-16be"));
    QVERIFY(d.chkBom->isEnabled() && d.chkBom->isChecked());
    QVERIFY(d.Select("windows-1252"));
    QVERIFY(!d.chkBom->isEnabled() && !d.Result().Bom);
    QVERIFY(d.Select("UTF-8"));
    // The mark was set before windows-1252 switched it off, and it is back with UTF-8: passing
    // through an encoding without a mark does not lose it.
    QCOMPARE(d.Result().Bom, true);
    // The filter keeps the choice on a shown item.
    d.txtFilter->setText("koi8");
    // UTF-8 was selected and does not match the filter. The choice has to move to an entry still
    // listed, or OK would return one the user cannot see.
    QVERIFY(d.Result().Encoding.startsWith("KOI8-"));
    QVERIFY(!d.Select("no-such-encoding"));
    // Reading has no mark to choose.
    TfrmDLGEncoding reopen(false);
    reopen.Load({"UTF-16LE", true});
    QVERIFY(!reopen.chkBom->isVisibleTo(&reopen));
    QCOMPARE(reopen.Result().Encoding, QByteArray("UTF-16LE"));
}

// The tests create widgets, so this main builds a full QApplication. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_EncodingCommands)
#include "tst_EncodingCommands.moc"
