// The recovery of unsaved text in the real window: when a snapshot is written and when it
// goes, the encrypted document, and the offer at start with what restoring gives back.

#include "Waits.h"
#include "WindowFixture.h"
#include "DiskWatch.h"
#include "DocumentController.h"
#include "DocumentKinds.h"
#include "Highlighters.h"
#include "RecoveryController.h"
#include "RecoveryFile.h"
#include "RecoveryStore.h"
#include "SectionedDocuments.h"
#include "BoilerDocuments.h"
#include "Sectioned.h"
#include "WrenText.h"
#include "uBigIni.h"
#include "uDLGPassword.h"
#include "uDLGRecover.h"
#include "uEditorPage.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <sys/stat.h>

using namespace penwell;

namespace {

// Asked when a changed document is about to be dropped, by a new document or by closing the
// window. Tests queue the answer before the action, since the question opens inside that call.
const QString kSaveFirst = QStringLiteral("File has been modified, save first?");

int mode(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 0777);
}

// A file that cannot be opened reads as empty. ParseRecoveryFile refuses empty bytes, so kept()
// then falls back to default data.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Drives a real window through its fixture and judges the outcome by the files on disk. Tests that
// begin with typing call snapshot() and read the result with kept(); tests of the offer put files
// in place with leave() first and then open the window with startWithOffer(). The small accessors
// reach into the window, so they may be used only once it has been built, while state() and
// files() need just the fixture.
class TestRecoveryWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    QString state() const { return m_fx->Home.filePath("state/penwell"); }
    // Read from the disk at each call, so a result kept from before a snapshot does not follow
    // later changes.
    QStringList files() const { return RecoveryFiles(state()); }
    TRecoveryController& rec() const { return m_fx->Win->Recovery(); }
    TDocumentController& doc() const { return m_fx->Win->Documents(); }
    TEditorPages& pages() const { return m_fx->Win->Pages(); }

    // Asks for a snapshot at once instead of waiting for the quiet moment, and returns when its
    // outcome is on disk. The order matters: first the controller becomes idle, then the writes
    // end, then the queued signals are delivered, so that both the folder and a spy on Written can
    // be checked. A timeout marks the test as failed but leaves only this helper.
    void snapshot()
    {
        rec().Snapshot();
        QTRY_VERIFY_WITH_TIMEOUT(rec().Idle(), testwaits::kEventMs);
        rec().WaitForWrites();
        QCoreApplication::processEvents();   // the news of the write
    }
    // Builds the window, sets what the offer at its first show is answered with, shows it.
    void startWithOffer(const std::function<void()>& answers)
    {
        // Built but not shown. The offer is modal and comes up inside the first show, so its
        // answers have to be queued between the two steps.
        m_fx->Start({}, false);
        answers();
        m_fx->Win->show();
        QApplication::setActiveWindow(m_fx->Win.get());
    }
    // The content of the one recovery file. With no file, with several, or with one that does not
    // parse it gives default data, so a caller should compare something the defaults do not hold,
    // such as the body.
    TRecoveryData kept()
    {
        const QStringList f = files();
        if (f.size() != 1)
            return {};
        const TRecoveryParse p = ParseRecoveryFile(readAll(f[0]));
        return p.Data ? *p.Data : TRecoveryData();
    }
    // Sends key events that carry just the text and key code 0, so letters beyond ASCII need no
    // key of their own. It goes by QChar: a character outside the basic plane would arrive as two
    // halves. For a line break the tests press Return with QTest::keyClick.
    void typeInto(QWidget* editor, const QString& text)
    {
        editor->setFocus();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(editor, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(editor, &release);
        }
        QCoreApplication::processEvents();
    }
    // A recovery file left by a crash, before the window starts.
    QString leave(const TRecoveryData& d, const QString& name = QStringLiteral("left.recovery"))
    {
        QString error;
        if (!PreparePrivateFolder(state(), &error))
            return {};
        const QString path = state() + "/" + name;
        // Written without a slot, so no lock is held on it. That is the state a crash leaves, and
        // the starting window can claim the file.
        WritePrivateFile(path, RecoveryFileBytes(d), &error);
        return path;
    }
    // Queues the answer to the offer: check the number of rows, choose the first, restore. Nothing
    // is shown yet; call it from the function given to startWithOffer().
    void expectRestore(int rows = 1)
    {
        m_fx->Modal().ExpectFill<TfrmDLGRecover>([rows](TfrmDLGRecover& d) {
            QCOMPARE(d.lvRecovered->topLevelItemCount(), rows);
            d.Choose(0);
        }, TfrmDLGRecover::mrRestore);
    }

private slots:
    // Runs before each test function and before each row of restoredEntry, so no window and no
    // recovery file is carried from one to the next.
    void init() { m_fx = std::make_unique<TWindowFixture>(); }
    void cleanup()
    {
        // Finish needs the fixture still whole, so it comes before the reset.
        m_fx->Finish();
        m_fx.reset();
    }

    void untitledTextKeptPrivately()
    {
        m_fx->Start();
        typeInto(pages().memEdit, "hello");
        QTest::keyClick(pages().memEdit, Qt::Key_Return);
        typeInto(pages().memEdit, QString::fromUtf8("wörld"));
        QVERIFY(files().isEmpty());   // not before the quiet moment
        snapshot();
        QCOMPARE(files().size(), 1);
        const TRecoveryData d = kept();
        QCOMPARE(d.Kind, TRecoveryKind::Plain);
        QVERIFY(d.Path.isEmpty());
        // Kept as UTF-8 with plain LF line ends; the ö takes two bytes.
        QCOMPARE(d.Body, QByteArray("hello\nw\xc3\xb6rld"));
        // Line and column count from 0, and the column counts characters: behind "wörld" it is 5,
        // though the word takes 6 bytes.
        QCOMPARE(d.CaretLine, 1);
        QCOMPARE(d.CaretColumn, 5);
        QCOMPARE(mode(files()[0]), 0600);
        QCOMPARE(mode(state()), 0700);
        QCOMPARE(rec().CurrentFile(), files()[0]);

        // Unchanged: not written again.
        QSignalSpy written(&rec(), &TRecoveryController::Written);
        // snapshot() has already delivered the queued signals when it returns, so a count of 0
        // means that nothing was written, not that the news is still to come.
        snapshot();
        QCOMPARE(written.count(), 0);

        // A change is kept a moment after the typing stops.
        rec().DebounceMs = 50;
        typeInto(pages().memEdit, "!");
        // No snapshot is asked for here. The write has to come from the controller's own timer,
        // shortened to 50 ms to keep the test quick.
        QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, testwaits::kEventMs);
        QCOMPARE(kept().Body, QByteArray("hello\nw\xc3\xb6rld!"));
        // The same file is written over; a document does not gather one file for each change.
        QCOMPARE(files().size(), 1);
    }

    void goneWhenSaved()
    {
        m_fx->Start();
        typeInto(pages().memEdit, "to be saved");
        snapshot();
        QCOMPARE(files().size(), 1);
        const QString path = m_fx->Home.filePath("saved.txt");
        QVERIFY(doc().SaveDocument(path));
        // Wait before looking into the folder, so that a write still under way is not mistaken for
        // a file left behind.
        rec().WaitForWrites();
        QVERIFY(files().isEmpty());
        QCOMPARE(readAll(path), QByteArray("to be saved"));
        // Saved and unchanged: nothing to keep.
        snapshot();
        QVERIFY(files().isEmpty());
        // Changed again, then undone back to the saved text: the file goes again.
        typeInto(pages().memEdit, "x");
        snapshot();
        QCOMPARE(files().size(), 1);
        pages().memEdit->undo();
        // Undo has to lead back to the saved state and not just to the same letters, because the
        // snapshot below goes by whether the document counts as modified.
        QVERIFY(!doc().FModified);
        snapshot();
        QVERIFY(files().isEmpty());
    }

    void goneWhenDiscarded()
    {
        m_fx->Start();
        typeInto(pages().memEdit, "not wanted");
        snapshot();
        QCOMPARE(files().size(), 1);
        // No means the user gave the text up on purpose, so its recovery file has to go with it.
        m_fx->ExpectQuestion(kSaveFirst, mrNo);
        m_fx->Win->actFileNewRTFDocumentExecute();
        rec().WaitForWrites();
        QVERIFY(files().isEmpty());
    }

    void goneAtCleanClose()
    {
        m_fx->Start();
        typeInto(pages().memEdit, "closing");
        snapshot();
        QCOMPARE(files().size(), 1);
        m_fx->ExpectQuestion(kSaveFirst, mrNo);
        m_fx->Win->close();
        // There is no wait for writes here: by the time close() returns the removal must be done,
        // since the program may end right after it.
        QVERIFY(files().isEmpty());
        // Lists hidden files and files of any name, so a forgotten lock file would fail the test
        // as well.
        QCOMPARE(QDir(state()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Asked to save at close and the save did not happen (the file dialog cancelled): the
    // text is not lost with the window, it is offered again at the next start.
    void keptWhenTheSaveAtCloseFails()
    {
        m_fx->Start();
        typeInto(pages().memEdit, "wanted, never saved");
        snapshot();
        // Two answers in the order they are asked for: Yes to saving, then Cancel in the file
        // dialog that an untitled text needs.
        m_fx->ExpectQuestion(kSaveFirst, mrYes);
        m_fx->Modal().Then(TScriptedModal::Cancel());   // the save dialog
        m_fx->Win->close();
        QCOMPARE(files().size(), 1);
        QCOMPARE(kept().Body, QByteArray("wanted, never saved"));
        // entryList gives bare names and files() full paths, hence the folder is stripped off.
        // Equal lists mean that the text is the only thing left, with no lock beside it to stop
        // the next start from claiming it.
        QCOMPARE(QDir(state()).entryList(QDir::Files | QDir::Hidden), files().replaceInStrings(state() + "/", ""));
    }

    void encryptedWithoutPasswordIsToldOnce()
    {
        m_fx->Start();
        m_fx->Win->actFileNewPenwellDocumentExecute();
        // Encryption is switched on but no password was ever given, so the text could only be kept
        // readable. It must not be written at all.
        doc().FWren.Encrypt = true;
        typeInto(pages().memWrenText, "top secret");
        snapshot();
        typeInto(pages().memWrenText, " more");
        snapshot();
        QVERIFY(files().isEmpty());
        // Counts the tray notices that speak of encryption. Two snapshots were refused above, and
        // the user is told of the first one only.
        int told = 0;
        for (const auto& notice : m_fx->Desk->Tray.Notices)
            told += notice.second.contains("encrypted");
        QCOMPARE(told, 1);
    }

    void encryptedKeptWithItsPassword()
    {
        TWrenTextData header;
        header.Title = "Diary";
        header.Encrypt = true;
        QBuffer image;
        image.open(QIODevice::WriteOnly);
        // Builds a plain Wren file in memory, which is then encrypted with the password the dialog
        // is given later.
        WriteWrenFile(image, NewWrenFastParts(header), "first line");
        const QString path = m_fx->File("diary.wrenTXT", EncryptWrenFile(image.data(), "pw1"));
        m_fx->Start();
        m_fx->Modal().ExpectFill<TfrmDLGPassword>([](TfrmDLGPassword& d) { d.txtPassword->setText("pw1"); });
        QVERIFY(doc().OpenDocument(path));
        // To the end of the text first, so the typed words follow "first line" and the decrypted
        // copy can be searched for the joined sentence.
        pages().memWrenText->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        typeInto(pages().memWrenText, " and a secret");
        snapshot();
        const TRecoveryData d = kept();
        QCOMPARE(d.Kind, TRecoveryKind::Wren);
        QVERIFY(d.Encrypted);
        QCOMPARE(d.Path, path);
        // Neither the typed words, the text from the file nor the title in its header may be
        // readable in the recovery file.
        QVERIFY(!d.Body.contains("secret"));
        QVERIFY(!d.Body.contains("first line"));
        QVERIFY(!d.Body.contains("Diary"));
        // The body is a complete encrypted Wren file, opened by the same function and password as
        // the document itself.
        const std::optional<QByteArray> plain = DecryptWrenFile(d.Body, "pw1");
        QVERIFY(plain);
        QVERIFY(plain->contains("first line and a secret"));
        // Another document: the password is forgotten with it.
        m_fx->ExpectQuestion(kSaveFirst, mrNo);
        m_fx->Win->actFileNewPenwellDocumentExecute();
        doc().FWren.Encrypt = true;
        typeInto(pages().memWrenText, "new");
        snapshot();
        // The new document is encrypted too but has no password of its own. Had "pw1" been kept, a
        // file would be here.
        QVERIFY(files().isEmpty());
    }

    void restoredSourceAsksBeforeOverwriting()
    {
        const QString path = m_fx->File("a.cpp", "int a;\n");
        TRecoveryData d;
        d.Kind = TRecoveryKind::Source;
        d.Path = path;
        d.Time = QDateTime::currentDateTimeUtc();
        d.Body = "int b;\nint c;\n";
        d.Highlighter = HighlighterTagForExtension(".cpp");
        d.CaretLine = 1;
        d.CaretColumn = 2;
        // Taken while the file is still as the text knew it. It travels in the recovery file, so
        // Save can later tell that the file on disk has changed in between.
        d.Stamp = DiskStampOf(path);
        const QString left = leave(d);
        startWithOffer([&] { expectRestore(); });
        QCOMPARE(pages().Shown(), TEditorPages::pgCodeEditor);
        QCOMPARE(pages().Active()->Text(), QString("int b;\nint c;\n"));
        QCOMPARE(doc().FFileName, path);
        // Restored text counts as unsaved from the start; otherwise closing would drop it without
        // a question.
        QVERIFY(doc().FModified);
        QCOMPARE(HighlighterTag(pages().synCode), d.Highlighter);
        int line = -1, col = -1;
        pages().Active()->CaretLineCol(line, col);
        QCOMPARE(line, 1);
        QCOMPARE(col, 2);
        // The file stays with the restored document until it is saved.
        QCOMPARE(rec().CurrentFile(), left);
        QVERIFY(QFile::exists(left));

        // The original changed since the text was kept: Save asks, and No leaves it alone.
        testfiles::write(path, "int changed_elsewhere;\n");
        m_fx->ExpectQuestion("This file has been changed by another program since Penwell read or saved it. "
                             "Write this document over it?\n\r" + path, mrNo);
        // No makes the save fail, and both copies survive: the other program's file on disk and
        // the kept text.
        QVERIFY(!doc().SaveDocument(path));
        QCOMPARE(readAll(path), QByteArray("int changed_elsewhere;\n"));
        QVERIFY(QFile::exists(left));
        m_fx->ExpectQuestion("This file has been changed by another program since Penwell read or saved it. "
                             "Write this document over it?\n\r" + path, mrYes);
        // Yes writes over the file. Only this successful save lets the recovery file go.
        QVERIFY(doc().SaveDocument(path));
        QCOMPARE(readAll(path), QByteArray("int b;\nint c;\n"));
        rec().WaitForWrites();
        QVERIFY(!QFile::exists(left));
    }

    void restoredEntry_data()
    {
        QTest::addColumn<bool>("sectioned");
        QTest::newRow("sectioned") << true;
        QTest::newRow("boilerplate") << false;
    }
    void restoredEntry()
    {
        QFETCH(bool, sectioned);
        // Both kinds keep named entries in an ini file and differ in this description of where the
        // names and texts stand, so one test body serves the two rows.
        const TNamedTexts& texts = sectioned ? kSectionTexts : kBoilerTexts;
        const QString path = m_fx->Home.filePath(sectioned ? "book.stxt" : "plates.wgBoiler");
        {
            TBigIniFile ini(path);
            WriteNames(ini, texts, {"One", "Two", "Three"});
            WriteNamedText(ini, texts, "One", "first");
            WriteNamedText(ini, texts, "Two", "second");
            WriteNamedText(ini, texts, "Three", "third");
            // Puts the three entries on disk. The block then ends, so the window does not meet a
            // file still held open by the test.
            ini.UpdateFile();
        }
        TRecoveryData d;
        d.Kind = sectioned ? TRecoveryKind::Sectioned : TRecoveryKind::Boiler;
        d.Path = path;
        d.Time = QDateTime::currentDateTimeUtc();
        // Entries count from 0, so index 1 is "Two" and agrees with the name beside it.
        d.Entry = 1;
        d.EntryName = "Two";
        d.Body = "second, changed";
        leave(d);
        startWithOffer([&] { expectRestore(); });
        const TEditorPages::Page page = sectioned ? TEditorPages::pgCTDEditor : TEditorPages::pgBoiler;
        QCOMPARE(pages().Shown(), page);
        // Restoring opens the document at the entry the text belongs to, not at the first one.
        QCOMPARE(sectioned ? doc().Sectioned().FSectionIndex : doc().Boiler().FBoilerIndex, 1);
        QCOMPARE(pages().Editor(page).Text(), QString("second, changed"));
        QCOMPARE(doc().FFileName, path);
        QVERIFY(doc().FModified);
        // The other entries are as the file has them.
        TBigIniFile ini(path);
        // Read from the disk again: "Two" still has its old text there, since restoring changes
        // only the window until the user saves.
        QCOMPARE(ReadNamedText(ini, texts, "One"), QByteArray("first"));
        QCOMPARE(ReadNamedText(ini, texts, "Two"), QByteArray("second"));
    }

    void restoredEntryWithoutItsFile()
    {
        TRecoveryData d;
        d.Kind = TRecoveryKind::Sectioned;
        // This file is never created, so the entry has no document to go back into.
        d.Path = m_fx->Home.filePath("gone.ctd");
        d.Time = QDateTime::currentDateTimeUtc();
        d.Entry = 0;
        d.EntryName = "Gone";
        d.Body = "still here";
        leave(d);
        startWithOffer([&] {
            expectRestore();
            // Comes after the choice in the offer, hence queued second.
            m_fx->ExpectWarning("The document or the part of it this text belongs to is no longer there: the text "
                                "opens as a new plain text document.\n\r" + d.Path);
        });
        QCOMPARE(pages().Shown(), TEditorPages::pgPlainText);
        QCOMPARE(pages().Active()->Text(), QString("still here"));
        // The old path is not taken over: the text was one entry of that document, and saving it
        // there would pass it off as the whole.
        QVERIFY(doc().FFileName.isEmpty());
        QVERIFY(doc().FModified);
    }

    void laterDiscardDamagedAndHeld()
    {
        TRecoveryData d;
        d.Kind = TRecoveryKind::Plain;
        d.Time = QDateTime::currentDateTimeUtc();
        d.Body = "kept for later";
        const QString good = leave(d, "good.recovery");
        const QString damaged = leave(d, "damaged.recovery");
        // Three bytes short of the size in its header, which makes the parser refuse it.
        testfiles::write(damaged, readAll(damaged).chopped(3));
        // One held by a running Penwell (this process) is not offered.
        std::unique_ptr<TRecoverySlot> held = TRecoverySlot::Create(state());
        // The slot has to outlive startWithOffer(), because its lock is what keeps this file out
        // of the offer.
        QString error;
        QVERIFY(WritePrivateFile(held->Path(), RecoveryFileBytes(d), &error));

        startWithOffer([&] {
            m_fx->Modal().ExpectFill<TfrmDLGRecover>([](TfrmDLGRecover& dlg) {
                // Three files lie in the folder and one is offered. With no path it is listed as
                // "Untitled".
                QCOMPARE(dlg.lvRecovered->topLevelItemCount(), 1);
                QCOMPARE(dlg.lvRecovered->topLevelItem(0)->text(0), QString("Untitled"));
                QCOMPARE(dlg.lvRecovered->topLevelItem(0)->text(1), QString("Text"));
            }, QDialog::Rejected);
        });
        // Closing the offer without a choice means later: the good file stays for the next start.
        // The damaged one is renamed, not deleted, so that it is not met again as a recovery file
        // but can still be looked at.
        QVERIFY(QFile::exists(good));
        QVERIFY(!QFile::exists(damaged));
        QVERIFY(QFile::exists(damaged + ".damaged"));
        QVERIFY(pages().Active()->Text().isEmpty());
        QVERIFY(rec().CurrentFile().isEmpty());
    }

    void discardFromTheOffer()
    {
        TRecoveryData d;
        d.Kind = TRecoveryKind::Rich;
        d.Time = QDateTime::currentDateTimeUtc();
        d.Body = "{\\rtf1 unwanted}";
        const QString a = leave(d, "a.recovery");
        const QString b = leave(d, "b.recovery");
        // Discard one, then the other; each time the list is shown again with what is left.
        startWithOffer([&] {
            m_fx->Modal().ExpectFill<TfrmDLGRecover>([](TfrmDLGRecover& dlg) {
                QCOMPARE(dlg.lvRecovered->topLevelItemCount(), 2);
                // The second row goes first, so the choice made in the list has to be the one
                // acted on.
                dlg.Choose(1);
            }, TfrmDLGRecover::mrDiscard);
            m_fx->Modal().ExpectFill<TfrmDLGRecover>([](TfrmDLGRecover& dlg) {
                // No row is chosen here; the one left must already be selected for Discard to work
                // on it.
                QCOMPARE(dlg.lvRecovered->topLevelItemCount(), 1);
            }, TfrmDLGRecover::mrDiscard);
        });
        QVERIFY(files().isEmpty());
        QVERIFY(!QFile::exists(a + ".lock"));
        QVERIFY(!QFile::exists(b + ".lock"));
    }
};

QTEST_MAIN(TestRecoveryWindow)
#include "tst_RecoveryWindow.moc"
