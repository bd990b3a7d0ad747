// The insert, spelling, look-up and markup commands through the real window.

#include "WindowFixture.h"
#include "Inserts.h"
#include "Markup.h"
#include "uEditorPage.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QListWidget>
#include <QtTest>

#include <memory>

using namespace penwell;

// Drives the editing commands as a user would: each test sets text and a selection in an editor
// page, triggers a named action and compares the page's text or what the fake desktop recorded.
// Every test gets its own window on a new text document, while one small dictionary file serves
// them all. Dialog answers must be scripted before the action that opens the dialog, because an
// unscripted one is rejected and fails the test in cleanup.
class tst_InsertAndMarkup : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;
    QString m_dict;

    // Usable between init and cleanup, while the fixture holds a window.
    TfrmMain& w() { return *m_fx->Win; }
    TEditorPage& memo() { return w().Pages().Editor(TEditorPages::pgPlainText); }
    void run(const char* action) { w().Action(action)->trigger(); }

private slots:
    void initTestCase()
    {
        // A dictionary beside the program, as an installed one would be.
        m_dict = DataFileBesideExecutable(".dict");
        // Written before the first window starts: without the file, Start would script an answer
        // to the missing-dictionary warning.
        QVERIFY(testfiles::write(m_dict, "hello\nhall\nthe\nworld\n"));
    }
    void cleanupTestCase() { QFile::remove(m_dict); }
    void init()
    {
        m_fx = std::make_unique<TWindowFixture>();
        m_fx->Start();
        w().Action("actFileNewTextDocument")->trigger();
    }
    void cleanup()
    {
        // Must come before the reset, as it closes the window and checks that the dialog script
        // was used up without surprises.
        m_fx->Finish();
        m_fx.reset();
    }

    void insertsAtTheCaret();
    void checkWord();
    void lookUpsOpenEncodedAddresses();
    void markupTags();
};

void tst_InsertAndMarkup::insertsAtTheCaret()
{
    memo().SetText("[]");
    // Between the brackets, so the date has to follow the first one.
    memo().SetSelStart(1);
    const QString today = DateText(QDateTime::currentDateTime());
    run("actInsertDate");
    QVERIFY2(memo().Text().startsWith("[" + today), qPrintable(memo().Text()));
    QVERIFY(m_fx->Win->Documents().FModified);

    // A Windows line end and no final one: the page must show plain line feeds and a closing one.
    const QString list = m_fx->File("list.txt", "one\r\ntwo");
    memo().SetText("");
    m_fx->Modal().Then(TScriptedModal::PickFile(list));
    run("actInsertFromFile");
    QCOMPARE(memo().Text(), QString("one\ntwo\n"));
    m_fx->Modal().ExpectFill<QFileDialog>([](QFileDialog&) {}, QDialog::Rejected);
    run("actInsertFromFile");   // cancelled: nothing
    QCOMPARE(memo().Text(), QString("one\ntwo\n"));
}

void tst_InsertAndMarkup::checkWord()
{
    memo().SetText("say Helo now");
    // Start 4, length 4: exactly "Helo".
    memo().Select(4, 4);
    m_fx->Modal().ExpectFill<TfrmDLGWordSelect>([](TfrmDLGWordSelect& d) {
        QCOMPARE(d.txtToCheck->text(), QString("Helo"));
        QStringList shown;
        for (int i = 0; i < d.lbWords->count(); ++i)
            shown << d.lbWords->item(i)->text();
        QCOMPARE(shown, (QStringList{"Hall", "Hello"}));
        // Row 1 is "Hello"; the step then accepts the dialog by default.
        d.lbWords->setCurrentRow(1);
    });
    run("actSelectionCheckWord");
    QCOMPARE(memo().Text(), QString("say Hello now"));

    memo().Select(4, 5);
    run("actSelectionCheckWord");   // now spelled correctly: a notice, no dialog
    QCOMPARE(m_fx->Desk->Tray.Notices.last().second, QString("hello\nSpelled Correctly!"));
}

void tst_InsertAndMarkup::lookUpsOpenEncodedAddresses()
{
    memo().SetText("rock & roll");
    memo().SelectAll();
    run("actSearchGoogle");
    run("actSearchWikipedia");
    // A reference, so the last size check also sees what the third command did.
    const QList<QUrl>& opened = m_fx->Desk->Url.Opened;
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened[0].toString(QUrl::FullyEncoded), QString("https://www.google.com/search?q=rock+%26+roll"));
    QCOMPARE(opened[1].toString(QUrl::FullyEncoded), QString("https://en.wikipedia.org/wiki/rock+%26+roll"));
    memo().SetText("   ");
    memo().SelectAll();
    run("actSearchGoogleImages");   // nothing to look up
    QCOMPARE(opened.size(), 2);
}

void tst_InsertAndMarkup::markupTags()
{
    // A trailing blank stays after the closing tag.
    memo().SetText("a bold word");
    // Five characters from 2 take in "bold" and the blank after it.
    memo().Select(2, 5);
    run("actFolioBold");
    QCOMPARE(memo().Text(), QString("a [B]bold[/B] word"));
    // No selection: the pair at the caret.
    memo().SetText("xy");
    memo().SetSelStart(1);
    run("actFolioH2");
    QCOMPARE(memo().Text(), QString("x[H2][/H2]y"));
    // The source page takes no markup.
    m_fx->Win->Documents().FModified = false;
    // The modified mark is cleared first so that this command has no changed text to ask about.
    run("actFileNewSourceCodeDocument");
    TEditorPage& code = w().Pages().Editor(TEditorPages::pgCodeEditor);
    code.SetText("int x;");
    code.SelectAll();
    run("actFolioH1");
    QCOMPARE(code.Text(), QString("int x;"));

    // The tab is dropped, not turned into a blank, which is why "its" and "end" join; the full
    // stop stays.
    QCOMPARE(RemoveIllegalChars("Ch. 1: Who? <me> \"it's\"\tend"), QString("Ch. 1 Who me itsend"));
    QCOMPARE(RemoveIllegalChars(":?*"), QString());
}

QTEST_MAIN(tst_InsertAndMarkup)
#include "tst_InsertAndMarkup.moc"
