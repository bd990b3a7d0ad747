// Penwell text documents through the real window: plain, rich and encrypted, opened, edited
// and saved with every dialog answered through the modal seam.

#include "WindowFixture.h"
#include "WrenPeer.h"
#include "DocumentController.h"
#include "uBigIni.h"
#include "uDLGPassword.h"
#include "uDLGWrenTXTProperties.h"
#include "uEditorPage.h"
#include "uSystem.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using namespace penwell;

// Runs each test on a window, home folder and modal script of its own, all held by m_fx. The short
// accessors look the fixture up on each call and are valid only between init and cleanup. A test
// queues its answers first and then triggers the action that opens the dialogs.
class tst_WrenDocuments : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    TfrmMain& w() { return *m_fx->Win; }
    TDocumentController& doc() { return m_fx->Win->Documents(); }
    TScriptedModal& modal() { return m_fx->Modal(); }
    TEditorPage& ed(TEditorPages::Page page) { return w().Pages().Editor(page); }
    QString home(const QString& name) const { return m_fx->Home.filePath(name); }

    // Queues the answer for the file dialog of a save still to come. The path is captured by value
    // because the step runs after this function has returned.
    void expectSaveAs(const QString& path)
    {
        modal().ExpectFill<QFileDialog>([path](QFileDialog& d) { d.selectFile(path); });
    }
    // Serves both modes of the dialog: the repeat is filled only where its panel is shown. Leaving
    // out repeat gives a null string, which means the same as the password; any other value, even
    // an empty one, is typed as it is.
    void expectPassword(const QString& password, const QString& repeat = QString())
    {
        modal().ExpectFill<TfrmDLGPassword>([password, repeat](TfrmDLGPassword& d) {
            d.txtPassword->setText(password);
            if (d.txtRepeat->isVisibleTo(&d))
                d.txtRepeat->setText(repeat.isNull() ? password : repeat);
        });
    }
    // A plain document with two lines, saved and named.
    QString savedPlain(const QString& name, const QString& text)
    {
        // Leaves the new document open and unmodified under the returned path. The save dialog
        // appears because the document has no name yet, so its answer is queued before the save.
        w().Action("actFileNewPenwellDocument")->trigger();
        ed(TEditorPages::pgWrenText).SetText(text);
        const QString path = home(name);
        expectSaveAs(path);
        w().Action("actFileSave")->trigger();
        return path;
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<TWindowFixture>();
        m_fx->Start();
        // Drops what was recorded during the start, so that a test sees only its own dialogs.
        modal().Shown.clear();
    }
    void cleanup()
    {
        // Finish works on the live fixture, so it has to run before the reset destroys the window.
        m_fx->Finish();
        m_fx.reset();
    }
    void plainDocumentFileAndReopen();
    void propertiesAndEncryption();
    void wrongOrMissingPasswordLeavesTheFile();
    void cancelledNewPasswordWritesNothing();
    void richDocumentRoundTrip();
    void peerReadsWhatTheWindowWrites();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
};

void tst_WrenDocuments::plainDocumentFileAndReopen()
{
    // The text holds the awkward lines for a key=value format: an equals sign, an empty line and
    // trailing blanks.
    const QString path = savedPlain("a.wrenTXT", "one\na=b\n\ntrailing  ");
    QVERIFY(!doc().FModified);
    const QByteArray bytes = testfiles::read(path);
    QVERIFY2(bytes.startsWith("[Header]\r\nTitle=\r\nAuthor=" + GetCurrentUserName().toUtf8() +
                              "\r\nSubject=\r\nEmail=\r\nWebsite=\r\nCategory=\r\nEncrypt=0\r\n"
                              "WordCountGoal=0\r\nWordCountCurrent="),
             bytes.constData());
    QVERIFY(bytes.contains("RichPenwell=0\r\n\r\n[Content]\r\nCount=4\r\n1=one\r\n2=a=b\r\n3=\r\n4=trailing  \r\n"));

    // A section the format does not know survives a plain save.
    TBigIniFile(path).WriteString("Notes", "Kept", "yes");
    {
        // The scope ends this object before the window opens the file, and UpdateFile has written
        // the position by then.
        TBigIniFile ini(path);
        ini.WriteInteger("Header", "Pos", 5);
        ini.UpdateFile();
    }
    // Moves to another page first, so that the text found below comes from the file and not from
    // an editor still filled.
    w().Action("actFileNewTextDocument")->trigger();
    QVERIFY(doc().OpenDocument(path));
    QCOMPARE(int(w().Pages().Shown()), int(TEditorPages::pgWrenText));
    QCOMPARE(ed(TEditorPages::pgWrenText).Text(), QString("one\na=b\n\ntrailing  "));
    QCOMPARE(ed(TEditorPages::pgWrenText).SelStart(), 5);   // the caret where it was saved
    ed(TEditorPages::pgWrenText).SetSelText("X");
    w().Action("actFileSave")->trigger();
    QCOMPARE(TBigIniFile(path).ReadText("Notes", "Kept"), QString("yes"));
    QCOMPARE(TBigIniFile(path).ReadText("Content", "2"), QString("aX=b"));
}

void tst_WrenDocuments::propertiesAndEncryption()
{
    // Trailing blanks and accented letters would be the first to suffer from trimming or a wrong
    // encoding on the way through encryption.
    const QString path = savedPlain("secret.wrenTXT", "first line  \nsecond été");
    modal().ExpectFill<TfrmDLGWrenTXTProperties>([](TfrmDLGWrenTXTProperties& d) {
        d.txtTitle->setText("My Title");
        d.chkEncrypt->setChecked(true);
    });
    w().Action("actFileProperties")->trigger();
    QVERIFY(doc().FModified);
    QCOMPARE(doc().FWren.Title, QString("My Title"));

    // The password is asked for at the save, not when the box is ticked in the properties.
    expectPassword("s3cret pass");
    w().Action("actFileSave")->trigger();
    QVERIFY(!doc().FModified);
    const QByteArray bytes = testfiles::read(path);
    QVERIFY(!bytes.toLower().contains("[header]"));
    QVERIFY(!bytes.contains("first line"));
    // Base64 comes in groups of four characters. Trimming removes the CR, and the empty piece
    // after the last break has length 0, which passes too.
    for (const QByteArray& line : bytes.split('\n'))
        QVERIFY2(line.trimmed().size() % 4 == 0, line.constData());

    // Opened again: the password is asked for, and the text comes back to the blank.
    w().Action("actFileNewTextDocument")->trigger();
    expectPassword("s3cret pass");
    QVERIFY(doc().OpenDocument(path));
    QCOMPARE(ed(TEditorPages::pgWrenText).Text(), QString("first line  \nsecond été"));
    QCOMPARE(doc().FWren.Title, QString("My Title"));
    QVERIFY(doc().FWren.Encrypt);
    for (const TModalShown& shown : modal().Shown)
        QVERIFY(!shown.Text.contains("s3cret"));
}

// A wrong, empty or cancelled password refuses the open and leaves the file byte for byte, and
// the document shown keeps its own name, so no save can reach the encrypted file.
void tst_WrenDocuments::wrongOrMissingPasswordLeavesTheFile()
{
    const QString secret = savedPlain("locked.wrenTXT", "hidden");
    modal().ExpectFill<TfrmDLGWrenTXTProperties>([](TfrmDLGWrenTXTProperties& d) { d.chkEncrypt->setChecked(true); });
    w().Action("actFileProperties")->trigger();
    expectPassword("right");
    w().Action("actFileSave")->trigger();
    // Taken after the encrypted save, as the state that the refused opens must leave alone.
    const QByteArray locked = testfiles::read(secret);

    const QString mine = savedPlain("mine.wrenTXT", "my own text");
    // An unsaved change gives the auto-save something to write, which the end of the test depends
    // on.
    ed(TEditorPages::pgWrenText).SetSelStart(0);
    ed(TEditorPages::pgWrenText).SetSelText("changed ");

    expectPassword("wrong");
    // The message has its break as \n\r, in that order, and is matched in this form.
    m_fx->ExpectWarning("Unable to open - " + secret + "\n\rThe password is wrong, or the file is damaged.");
    QVERIFY(!doc().OpenDocument(secret));
    modal().ExpectFill<TfrmDLGPassword>([](TfrmDLGPassword&) {}, QDialog::Rejected);
    m_fx->ExpectWarning("File is encrypted, and requires a password to open!");
    QVERIFY(!doc().OpenDocument(secret));

    QCOMPARE(doc().FFileName, mine);
    QCOMPARE(ed(TEditorPages::pgWrenText).Text(), QString("changed my own text"));
    // The timer's handler is called directly to avoid waiting. Had a refused open left the secret
    // file's name on the document, this save would go there.
    w().tmrAutoSaveTimer();
    QCOMPARE(testfiles::read(secret), locked);
    QCOMPARE(TBigIniFile(mine).ReadText("Content", "1"), QString("changed my own text"));
}

void tst_WrenDocuments::cancelledNewPasswordWritesNothing()
{
    const QString path = savedPlain("b.wrenTXT", "text");
    const QByteArray before = testfiles::read(path);
    modal().ExpectFill<TfrmDLGWrenTXTProperties>([](TfrmDLGWrenTXTProperties& d) { d.chkEncrypt->setChecked(true); });
    w().Action("actFileProperties")->trigger();
    // The first save is cancelled at the password dialog. Modified flag and encryption setting
    // remain, so the second save below asks again and does not write plain text.
    modal().ExpectFill<TfrmDLGPassword>([](TfrmDLGPassword&) {}, QDialog::Rejected);
    w().Action("actFileSave")->trigger();
    QCOMPARE(testfiles::read(path), before);
    QVERIFY(doc().FModified);
    QVERIFY(doc().FWren.Encrypt);
    // Two entries that differ: told so, nothing written.
    expectPassword("one", "two");
    modal().Expect<QMessageBox>([](QMessageBox&) { return int(QMessageBox::Ok); }, "Passwords do not match!");
    w().Action("actFileSave")->trigger();
    QCOMPARE(testfiles::read(path), before);
    QVERIFY(doc().FModified);
}

void tst_WrenDocuments::richDocumentRoundTrip()
{
    w().Action("actFileNewPenwellRichDocument")->trigger();
    QCOMPARE(int(w().Pages().Shown()), int(TEditorPages::pgRTFEditor));
    QTextCursor c(w().Pages().rtfEdit->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText("Plain and ");
    c.insertText("bold", bold);
    // The insertions moved this separate cursor and not the editor's, so it is handed over to
    // place the caret at the end.
    w().Pages().rtfEdit->setTextCursor(c);
    const QString path = home("rich.wrenTXT");
    expectSaveAs(path);
    w().Action("actFileSave")->trigger();
    QCOMPARE(TBigIniFile(path).ReadText("Header", "RichPenwell"), QString("1"));
    // The rich text is stored as RTF source in the same numbered lines that hold plain text.
    QVERIFY(TBigIniFile(path).ReadText("Content", "1").startsWith("{\\rtf1"));

    w().Action("actFileNewTextDocument")->trigger();
    QVERIFY(doc().OpenDocument(path));
    QCOMPARE(int(w().Pages().Shown()), int(TEditorPages::pgRTFEditor));
    QVERIFY(doc().FRichWrenText);
    QCOMPARE(w().Pages().rtfEdit->toPlainText(), QString("Plain and bold"));
    // "Plain and " has 10 characters and "bold" has 4, so the caret saved at the end is at 14.
    QCOMPARE(w().Pages().rtfEdit->textCursor().position(), 14);
    QTextCursor at(w().Pages().rtfEdit->document());
    // The bold part covers 10 to 14. charFormat describes the character before the cursor, so 12
    // is well inside it.
    at.setPosition(12);
    QVERIFY(at.charFormat().fontWeight() >= QFont::Bold);
}

// What the window saves, plain, rich and encrypted, an independent reader reads.
void tst_WrenDocuments::peerReadsWhatTheWindowWrites()
{
    // WREN_PEER is a macro supplied by the build and names the reader to run.
    const QString peer = QStringLiteral(WREN_PEER);
    const QString plain = savedPlain("p.wrenTXT", "one\na=b\n\ncaf\u00e9  ");
    QJsonObject read = ReadWithWrenPeer(peer, {plain});
    QCOMPARE(read.value("Form").toString(), QString("plain"));
    QCOMPARE(read.value("Content").toVariant().toStringList(), (QStringList{"one", "a=b", "", "caf\u00e9  "}));

    // The same file is saved again, now encrypted, so the text read back can be compared with the
    // plain reading.
    modal().ExpectFill<TfrmDLGWrenTXTProperties>([](TfrmDLGWrenTXTProperties& d) {
        d.txtTitle->setText("Locked");
        d.chkEncrypt->setChecked(true);
    });
    w().Action("actFileProperties")->trigger();
    expectPassword("peer pass");
    w().Action("actFileSave")->trigger();
    read = ReadWithWrenPeer(peer, {plain, "--password", "peer pass"});
    QCOMPARE(read.value("Form").toString(), QString("encrypted"));
    QCOMPARE(read.value("Title").toString(), QString("Locked"));
    // value(3) gives an empty string if the list is too short, so a lost line fails the comparison
    // and does not crash the test.
    QCOMPARE(read.value("Content").toVariant().toStringList().value(3), QString("caf\u00e9  "));

    w().Action("actFileNewPenwellRichDocument")->trigger();
    w().Pages().rtfEdit->setPlainText("rich words");
    const QString rich = home("r.wrenTXT");
    expectSaveAs(rich);
    w().Action("actFileSave")->trigger();
    read = ReadWithWrenPeer(peer, {rich});
    QCOMPARE(read.value("RichPenwell").toVariant().toInt(), 1);
    // The lines are RTF source with markup around the words, so the test searches the joined text
    // and does not compare it whole.
    QVERIFY(read.value("Content").toVariant().toStringList().join("\n").contains("rich words"));
}

void tst_WrenDocuments::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");   // part of what the user is told
    QTest::newRow("no lines") << QByteArray() << "File is corrupt, or empty!\n\r";
    // A file that has lines but no header section is taken for an encrypted one, so the password
    // is asked for before the damage is found.
    QTest::newRow("not Base64") << QByteArray("@@@ not base64 @@@\r\n") << "The password is wrong, or the file is damaged.";
    // "short" has 5 characters, so a caret at 99 lies beyond the end.
    QTest::newRow("caret beyond the text") << QByteArray("[Header]\r\nPos=99\r\n\r\n[Content]\r\nCount=1\r\n1=short\r\n")
                                           << "caret position lies outside";
    QTest::newRow("negative caret") << QByteArray("[Header]\r\nPos=-3\r\n\r\n[Content]\r\nCount=1\r\n1=short\r\n")
                                    << "caret position lies outside";
    // The count comes from the file and cannot be relied on: a single line is present, so the open
    // must be refused and not try to build two billion.
    QTest::newRow("two billion lines") << QByteArray("[Header]\r\n\r\n[Content]\r\nCount=2000000000\r\n1=x\r\n")
                                       << "lines are missing";
    QTest::newRow("rich garbage") << QByteArray("[Header]\r\nRichPenwell=1\r\n\r\n[Content]\r\nCount=1\r\n1=garbage\r\n")
                                  << "rich text is damaged";
}

void tst_WrenDocuments::damagedFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString mine = savedPlain("mine.wrenTXT", "kept");
    const QString bad = m_fx->File("bad.wrenTXT", bytes);
    // Mirrors how the window tells the cases apart: an empty file is refused without a question,
    // and one starting with the header is plain. A password step queued for those would go unused.
    if (!bytes.isEmpty() && !bytes.startsWith("[Header]"))
        expectPassword("any");
    m_fx->ExpectWarning({});
    QVERIFY(!doc().OpenDocument(bad));
    // The warning is the last dialog shown, after any password dialog, and its text is searched
    // only for the part given in the table.
    QVERIFY2(modal().Shown.last().Text.contains(message), qPrintable(modal().Shown.last().Text));
    // A refused open must leave the former document in place with its name and text, and must not
    // touch the damaged file.
    QCOMPARE(doc().FFileName, mine);
    QCOMPARE(ed(TEditorPages::pgWrenText).Text(), QString("kept"));
    QCOMPARE(testfiles::read(bad), bytes);
}

QTEST_MAIN(tst_WrenDocuments)
#include "tst_WrenDocuments.moc"
