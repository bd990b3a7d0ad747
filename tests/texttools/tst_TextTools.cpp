// The text tools through the real window: every editor page, the dialogs answered through the
// modal seam, the find and replace dialogs pressed like a user would.

#include "WindowFixture.h"
#include "DocumentController.h"
#include "TextTools.h"
#include "uDLGMemoReplace.h"
#include "uDLGReplaceWith.h"
#include "uEditorPage.h"
#include "uFindDialogs.h"
#include "udlgGoto.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace penwell;
using Page = TEditorPages::Page;

// Runs the text tools through the main window and checks the text, selection, caret and modified
// flag they leave behind. A test puts known text on an editor page with show(), selects or places
// the caret, and triggers an action. TTextTools::CountsFromOne() splits the pages into two groups:
// source editors search with find and replace windows that stay open between clicks, the others
// with modal dialogs. Answers to modal dialogs and message boxes are queued before the step that
// opens them. init() and cleanup() give each test a window of its own.
class tst_TextTools : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    TfrmMain& w() { return *m_fx->Win; }
    TEditorPages& pages() { return w().Pages(); }
    TEditorPage& ed(Page page) { return pages().Editor(page); }
    TTextTools& tools() { return w().TextTools(); }
    TScriptedModal& modal() { return m_fx->Modal(); }
    void run(const char* action) { w().Action(QString::fromLatin1(action))->trigger(); }

    // Shows the page with this text and no undo history.
    TEditorPage& show(Page page, const QString& text)
    {
        pages().Show(page);
        TEditorPage& e = ed(page);
        e.SetText(text);
        // A page is either a Scintilla widget with its own undo buffer or the rich editor, whose
        // history belongs to its document. With the history emptied, one undo() after a command
        // returns to this text and cannot step back past SetText().
        if (auto* sci = qobject_cast<QsciScintilla*>(e.Widget()))
            sci->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        else
            pages().rtfEdit->document()->clearUndoRedoStacks();
        // Comes last, because SetText() is itself an edit that can set the flag.
        w().Documents().FModified = false;
        return e;
    }
    // Undoes one step in the page's own widget rather than through an action. Called once after a
    // command, it proves that the command was a single undo step.
    void undo(Page page)
    {
        if (auto* sci = qobject_cast<QsciScintilla*>(ed(page).Widget()))
            sci->undo();
        else
            pages().rtfEdit->undo();
    }
    // The message box of the source-editor dialogs, with its caption and icon.
    void expectMessage(const QString& text, const QString& caption, QMessageBox::Icon icon)
    {
        modal().Expect<QMessageBox>(
            [this, caption, icon](QMessageBox& box) {
                // A mismatch is only recorded here and reported by cleanup(): the QtTest check
                // macros leave with a bare return, which a handler returning int cannot use, and
                // the box still has to be answered.
                if (box.windowTitle() != caption || box.icon() != icon)
                    m_wrongBox = box.windowTitle();
                return int(QMessageBox::Ok);
            },
            text);
    }
    void expectReplace(const TReplaceChoice& choice, int answer = QDialog::Accepted)
    {
        modal().ExpectFill<TfrmDLGReplace>([choice](TfrmDLGReplace& d) { d.Load(choice); }, answer);
    }
    // Enters the text and presses Find Next once. The find window must already be open for the
    // page under test; the search goes on from FSearchPos.
    void findNext(const QString& text)
    {
        tools().dlgFind->SetFindText(text);
        tools().dlgFind->btnFindNext->click();
    }
    QString selected(Page page) { return ed(page).SelText(); }

    QString m_wrongBox;

private slots:
    void init();
    void cleanup();
    void everyPageTransformsReplacesAllAndUndoes_data();
    void everyPageTransformsReplacesAllAndUndoes();
    void selectionCommandsThroughTheWindow_data();
    void selectionCommandsThroughTheWindow();
    void richEditorLeavesTheDeleteKeysToTheCommands();
    void numberLinesAsksWhereToStart_data();
    void numberLinesAsksWhereToStart();
    void jumbleRepeatsFromTheSameSeed();
    void noEditorPageReadsNothing();
    void sourceFindDialog();
    void sourceFindAgain();
    void sourceReplaceDialog();
    void findDialogsCloseOnSectionSwitch();
    void memoFindAndReplace();
    void richFindTakesWholeWords();
    void replaceInSelection();
    void gotoLine();
    void gotoLastLineOfAMillion();
    void encryptedTextSurvivesSaveAndReopen_data();
    void encryptedTextSurvivesSaveAndReopen();
};

void tst_TextTools::init()
{
    m_fx = std::make_unique<TWindowFixture>();
    m_fx->Start();
    // Dialogs shown during start-up are forgotten, so that the checks on Shown cover the test
    // alone.
    modal().Shown.clear();
    m_wrongBox.clear();
}

void tst_TextTools::cleanup()
{
    for (QDialog* d : {static_cast<QDialog*>(tools().dlgFind), static_cast<QDialog*>(tools().dlgReplace)})
        d->close();
    m_fx->Finish();
    m_fx.reset();
    // Checked last: a failing QVERIFY2 returns at once and would otherwise skip the teardown
    // above.
    QVERIFY2(m_wrongBox.isNull(), qPrintable("message box with caption or icon wrong: " + m_wrongBox));
}

void tst_TextTools::everyPageTransformsReplacesAllAndUndoes_data()
{
    QTest::addColumn<int>("page");
    for (Page p : TEditorPages::kPages)
        QTest::addRow("page %d", int(p)) << int(p);
}

void tst_TextTools::everyPageTransformsReplacesAllAndUndoes()
{
    QFETCH(int, page);
    const Page p = Page(page);
    const QString text = "alpha beta\ngamma beta\n";
    TEditorPage& e = show(p, text);

    // A transform: one undo step; the rich editor selects what it wrote, the others put the
    // caret after it.
    e.Select(0, 10);
    run("actSelectionUppercase");
    QCOMPARE(e.Text(), QString("ALPHA BETA\ngamma beta\n"));
    QVERIFY(w().Documents().FModified);
    if (p == TEditorPages::pgRTFEditor) {
        QCOMPARE(e.SelText(), QString("ALPHA BETA"));
    } else {
        QCOMPARE(e.SelLength(), 0);
        QCOMPARE(e.SelStart(), 10);
    }
    undo(p);
    QCOMPARE(e.Text(), text);

    // Replace All: one edit, one undo step.
    e.SetSelStart(3);
    // Though named for line numbering, this also tells which replace dialog a page uses: the
    // source editors have a window with its own buttons that reports a count in a message box, the
    // other pages a modal dialog filled in one go.
    if (TTextTools::CountsFromOne(p)) {
        run("actSearchFindAndReplace");
        QVERIFY(tools().dlgReplace->isVisible());
        // "BETA" matches "beta" at 6 and 17, as case is ignored by default; both lie after the
        // caret at 3.
        tools().dlgReplace->SetFindText("BETA");
        tools().dlgReplace->SetReplaceText("delta");
        expectMessage("2 replacements made.", "Replace", QMessageBox::Information);
        tools().dlgReplace->btnReplaceAll->click();
        QVERIFY(!tools().dlgReplace->isVisible());
    } else {
        TReplaceChoice choice;
        choice.SearchText = "BETA";
        choice.ReplaceText = "delta";
        choice.MatchCase = false;
        choice.ReplaceAll = true;
        expectReplace(choice);
        run("actSearchFindAndReplace");
    }
    QCOMPARE(e.Text(), QString("alpha delta\ngamma delta\n"));
    undo(p);
    QCOMPARE(e.Text(), text);

    // Delete Back a Word: the memos keep the delimiter, the source editors remove it.
    show(p, "foo bar");
    e.SetSelStart(7);
    run("actDeleteBackwards");
    QCOMPARE(e.Text(), TTextTools::CountsFromOne(p) ? QString("foo") : QString("foo "));
    undo(p);
    QCOMPARE(e.Text(), QString("foo bar"));
}

void tst_TextTools::selectionCommandsThroughTheWindow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("after");
    // What the command itself is expected to mark, which can be less than the final flag: the sort
    // rows say false although their text changes, and the check in the test adds that case.
    QTest::addColumn<bool>("modified");
    QTest::newRow("select none") << "actSelectNone" << "abc" << 1 << 2 << "abc" << false;
    QTest::newRow("delete") << "actSelectionDelete" << "abcd" << 1 << 2 << "ad" << true;
    // The brackets lie outside the selection, so they show that nothing beyond it is touched.
    QTest::newRow("trim left") << "actSelectionTrimLeft" << "[  x  ]" << 1 << 5 << "[x  ]" << true;
    QTest::newRow("trim right") << "actSelectionTrimRight" << "[  x  ]" << 1 << 5 << "[  x]" << true;
    QTest::newRow("trim all") << "actSelectionTrimAll" << "[  x  ]" << 1 << 5 << "[x]" << true;
    QTest::newRow("lower case") << "actSelectionLowercase" << QString::fromUtf8("ÉCOLE") << 0 << 5
                                << QString::fromUtf8("école") << true;
    // Only the first letter of the selection is raised; "world" after the full stop stays small.
    QTest::newRow("sentence case") << "actSelectionSentenceCase" << "HELLO. WORLD" << 0 << 12 << "Hello. world" << true;
    // A comma starts a new word just as a blank does: "cat,the" becomes "Cat,The".
    QTest::newRow("title case") << "actSelectionTitleCase" << "the cat,the dog" << 0 << 15 << "The Cat,The Dog" << true;
    QTest::newRow("title case of blanks") << "actSelectionTitleCase" << "a  b" << 1 << 2 << "a  b" << true;
    // Each line written ends in a line break, so the five characters selected become six; the
    // selection in the next row already ends in a break and gains no second one.
    QTest::newRow("sort ascending") << "actSelectionSortAsc" << "b\nA\nc" << 0 << 5 << "A\nb\nc\n" << false;
    QTest::newRow("sort descending") << "actSelectionSortDesc" << "b\nA\nc\n" << 0 << 6 << "c\nb\nA\n" << false;
    QTest::newRow("remove blank lines") << "actSelectionRemoveBlankLines" << "a\n   \n\nb" << 0 << 8 << "a\nb\n" << true;
    // Four UTF-16 units: a, b and the two halves of the emoji, which have to keep their order
    // while the text around them is reversed.
    QTest::newRow("reverse") << "actSelectionReverse" << QString::fromUtf8("<ab😀>") << 1 << 4
                             << QString::fromUtf8("<😀ba>") << true;
    QTest::newRow("decrypt one character") << "actSelectionDecrypt" << "xyz" << 1 << 1 << "xz" << true;
    QTest::newRow("encrypt blanks: unchanged") << "actSelectionEncrypt" << "a \n b" << 1 << 3 << "a \n b" << true;
    // With the last character fixed, "ab" has only one arrangement, which makes the result
    // independent of the random seed.
    QTest::newRow("jumble: last stays last") << "actSelectionJumble" << "[ab]" << 1 << 2 << "[ab]" << true;
}

void tst_TextTools::selectionCommandsThroughTheWindow()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, after);
    QFETCH(bool, modified);
    TEditorPage& e = show(TEditorPages::pgWrenText, text);
    e.Select(from, length);
    run(action.toLatin1());
    QCOMPARE(e.Text(), after);
    // What was written is not selected; a blank selection that a command leaves alone stays.
    const bool leftAlone = QTest::currentDataTag() == QByteArray("title case of blanks") ||
                           QTest::currentDataTag() == QByteArray("encrypt blanks: unchanged");
    QCOMPARE(e.SelLength(), leftAlone ? length : 0);
    // Modified when the command says so, and by the editor's own change event on any edit.
    QCOMPARE(w().Documents().FModified, modified || e.Text() != text);
}

void tst_TextTools::richEditorLeavesTheDeleteKeysToTheCommands()
{
    // Key presses only reach the window's shortcuts while it is active, so the test waits for that
    // first.
    QVERIFY(QTest::qWaitForWindowActive(&w()));
    TEditorPage& e = show(TEditorPages::pgRTFEditor, "one two-three");
    // The command ignores the selection and keeps the delimiter: "three" goes, "two-" stays.
    e.Select(13, 0);
    QTest::keySequence(pages().rtfEdit, QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    QCOMPARE(e.Text(), QString("one two-"));
    // Both ends of the selected "two-" come right after a delimiter, so there is no word to
    // delete; the text edit's built-in key handling would have removed the selection.
    e.Select(4, 4);
    QTest::keySequence(pages().rtfEdit, QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    QCOMPARE(e.Text(), QString("one two-"));
    // Ctrl+Del deletes the selection, and with none, nothing.
    e.Select(3, 0);
    QTest::keySequence(pages().rtfEdit, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    QCOMPARE(e.Text(), QString("one two-"));
    e.Select(0, 4);
    QTest::keySequence(pages().rtfEdit, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    QCOMPARE(e.Text(), QString("two-"));
}

void tst_TextTools::numberLinesAsksWhereToStart_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("after");
    QTest::newRow("No") << "actSelectionNumberMinus" << int(mrNo) << "1-x\n2-y\n";
    QTest::newRow("Yes") << "actSelectionNumberMinus" << int(mrYes) << "0-x\n1-y\n";
    // Closing the question counts from 1, the same as answering No.
    QTest::newRow("closed") << "actSelectionNumberEqu" << int(mrCancel) << "1=x\n2=y\n";
    QTest::newRow("blank separator") << "actSelectionNumberNone" << int(mrNo) << "1 x\n2 y\n";
}

void tst_TextTools::numberLinesAsksWhereToStart()
{
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(QString, after);
    TEditorPage& e = show(TEditorPages::pgCodeEditor, "x\ny");
    e.SelectAll();
    m_fx->ExpectQuestion("Start Counting at Zero?", answer);
    run(action.toLatin1());
    QCOMPARE(e.Text(), after);
    // Even an empty selection asks, and writes nothing.
    e.SetSelStart(0);
    m_fx->ExpectQuestion("Start Counting at Zero?", answer);
    run(action.toLatin1());
    QCOMPARE(e.Text(), after);
}

void tst_TextTools::jumbleRepeatsFromTheSameSeed()
{
    const QString text = "  the quick brown fox jumps\n";
    QStringList results;
    for (int i = 0; i < 3; ++i) {
        // Seeded before each run, as a jumble draws from the generator and moves it on. Runs 0 and
        // 1 share seed 5 and must agree; run 2 uses 99 and must differ.
        tools().SeedJumble(i == 2 ? 99 : 5);
        TEditorPage& e = show(TEditorPages::pgPlainText, text);
        e.SelectAll();
        run("actSelectionJumble");
        results << e.Text();
    }
    QCOMPARE(results[0], results[1]);
    QVERIFY(results[0] != results[2]);
    // Blanks at the ends are dropped: the 28 characters selected come back as the 25 of the
    // trimmed text, with its last letter still in place.
    QCOMPARE(results[0].size(), text.trimmed().size());
    QVERIFY(results[0].endsWith('s'));
}

void tst_TextTools::noEditorPageReadsNothing()
{
    show(TEditorPages::pgPlainText, "kept");
    // The selection stays on the plain text page after the switch, so a command that fell back to
    // the last editor would change "kept".
    ed(TEditorPages::pgPlainText).SelectAll();
    pages().nbEditors->setCurrentIndex(6);
    QCOMPARE(tools().GetActiveSelText(), QString());
    tools().SetActiveSelText("x");
    for (const char* a : {"actSelectionDelete", "actSelectionUppercase", "actSelectionReverse", "actDeleteBackwards",
                          "actSelectNone", "actSearchFind", "actSearchFindAgain", "actToolsGoto"})
        run(a);
    QCOMPARE(ed(TEditorPages::pgPlainText).Text(), QString("kept"));
    QVERIFY(modal().Shown.isEmpty());
}

void tst_TextTools::sourceFindDialog()
{
    const Page code = TEditorPages::pgCodeEditor;
    TEditorPage& e = show(code, "one two one\nthree ONE");
    run("actSearchFind");
    QVERIFY(tools().dlgFind->isVisible());
    QCOMPARE(tools().FSearchPos, 0);

    // Each Find Next selects the next match and starts the following search after it.
    findNext("one");
    QCOMPARE(tools().FSearchText, QString("one"));
    QCOMPARE(e.SelStart(), 0);
    QCOMPARE(selected(code), QString("one"));
    QCOMPARE(tools().FSearchPos, 3);
    QVERIFY(tools().FSearchFound);
    tools().dlgFind->btnFindNext->click();
    QCOMPARE(e.SelStart(), 8);
    tools().dlgFind->btnFindNext->click();   // case ignored by default
    QCOMPARE(e.SelStart(), 18);
    QCOMPARE(selected(code), QString("ONE"));

    // At the end: one message, and the next search starts again at the top.
    expectMessage("Text was not found!", "Find", QMessageBox::Warning);
    tools().dlgFind->btnFindNext->click();
    QVERIFY(!tools().FSearchFound);
    QCOMPARE(tools().FSearchPos, 0);
    tools().dlgFind->btnFindNext->click();
    QCOMPARE(e.SelStart(), 0);
    QCOMPARE(modal().Shown.size(), 1);

    // Matching case passes over "ONE".
    tools().dlgFind->chkMatchCase->setChecked(true);
    // FSearchPos is 3 at this point, so a search ignoring case would stop at the "one" at 8.
    findNext("ONE");
    QCOMPARE(e.SelStart(), 18);
}

void tst_TextTools::sourceFindAgain()
{
    const Page ctd = TEditorPages::pgCTDEditor;
    TEditorPage& e = show(ctd, "ab ab ab");
    // Nothing searched yet: the empty text is searched and not found.
    expectMessage("Text was not found!", "Find", QMessageBox::Warning);
    run("actSearchFindAgain");
    QVERIFY(!tools().dlgFind->isVisible());

    run("actSearchFind");
    findNext("ab");
    tools().dlgFind->btnFindNext->click();
    QCOMPARE(e.SelStart(), 3);
    // Find Again starts from the top.
    run("actSearchFindAgain");
    // Going on from the second match would have given 6; 0 shows that the search began at the top
    // again, and the next position then stands after the match, at 2.
    QCOMPARE(e.SelStart(), 0);
    QCOMPARE(tools().FSearchPos, 2);
}

void tst_TextTools::sourceReplaceDialog()
{
    const Page code = TEditorPages::pgCodeEditor;
    TFindDialog& dlg = *tools().dlgReplace;
    TEditorPage& e = show(code, "a cat, a cat and a cat");

    // Replace: the first match is found, replaced, and the next search starts after it.
    run("actSearchFindAndReplace");
    dlg.SetFindText("cat");
    dlg.SetReplaceText("cat cat");
    dlg.btnReplace->click();
    QCOMPARE(e.Text(), QString("a cat cat, a cat and a cat"));
    QCOMPARE(e.SelLength(), 0);
    dlg.btnFindNext->click();
    // The replacement covers 2 to 8 and itself holds "cat" at 6. The search goes on behind it, at
    // 9, and so finds the next original match at 13.
    QCOMPARE(e.SelStart(), 13);
    // A match found and still selected is what Replace replaces.
    dlg.SetReplaceText("dog");
    dlg.btnReplace->click();
    QCOMPARE(e.Text(), QString("a cat cat, a dog and a cat"));

    // Replace All from there on: the rest, once each, even with the text in its replacement.
    dlg.SetReplaceText("cats");
    // Only the match after the "dog" written at 13 is left, hence a count of 1; the two "cat" near
    // the start lie behind the search position.
    expectMessage("1 replacements made.", "Replace", QMessageBox::Information);
    dlg.btnReplaceAll->click();
    QCOMPARE(e.Text(), QString("a cat cat, a dog and a cats"));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(tools().FSearchPos, 0);

    // From the top: every match, an empty replacement included.
    show(code, "x cat cat cat");
    run("actSearchFindAndReplace");
    QVERIFY(dlg.isVisible());
    dlg.SetReplaceText("");
    expectMessage("3 replacements made.", "Replace", QMessageBox::Information);
    dlg.btnReplaceAll->click();
    QCOMPARE(e.Text(), QString("x   "));
    undo(code);
    QCOMPARE(e.Text(), QString("x cat cat cat"));

    run("actSearchFindAndReplace");
    dlg.SetFindText("dog");
    expectMessage("No replacements made.", "Replace", QMessageBox::Information);
    dlg.btnReplaceAll->click();
    // Replace with nothing found: the message, and the user's own selection stays.
    run("actSearchFindAndReplace");
    // "cat" is selected while the search is for "dog" with an empty replacement, so replacing the
    // selection unchecked would delete it.
    e.Select(2, 3);
    expectMessage("Text was not found!", "Replace", QMessageBox::Warning);
    dlg.btnReplace->click();
    QCOMPARE(e.Text(), QString("x cat cat cat"));
    QVERIFY(w().Documents().FModified);
}

void tst_TextTools::findDialogsCloseOnSectionSwitch()
{
    const QString p = m_fx->File("notes.stxt", "[Sections]\r\nCount=2\r\n1=One\r\n2=Two\r\n\r\n"
                                               "[Section_One]\r\nCount=1\r\n1=first one\r\n\r\n"
                                               "[Section_Two]\r\nCount=1\r\n1=second one\r\n\r\n");
    QVERIFY(w().Documents().OpenDocument(p));
    pages().lbSections->setCurrentRow(0);
    run("actSearchFind");
    QVERIFY(tools().dlgFind->isVisible());
    findNext("one");
    QCOMPARE(ed(TEditorPages::pgCTDEditor).SelStart(), 6);
    pages().lbSections->setCurrentRow(1);
    QCOMPARE(ed(TEditorPages::pgCTDEditor).Text().trimmed(), QString("second one"));
    // Choosing another section puts new text into the same editor, so a search position kept from
    // the old section would no longer fit.
    QVERIFY(!tools().dlgFind->isVisible());
    run("actSearchFindAndReplace");
    QVERIFY(tools().dlgReplace->isVisible());
    // Another page shown: its dialogs would search a hidden editor.
    pages().Show(TEditorPages::pgPlainText);
    QVERIFY(!tools().dlgReplace->isVisible());
    w().Documents().FModified = false;
}

void tst_TextTools::memoFindAndReplace()
{
    const Page memo = TEditorPages::pgBoiler;
    TEditorPage& e = show(memo, "Cat concatenate cat");
    // Find: case-sensitive, from the selection start; Find Again passes over the match.
    modal().Then(TScriptedModal::Type("cat"));
    run("actSearchFind");
    QCOMPARE(modal().Shown.last().Text, QString("Enter Text to Search"));
    QCOMPARE(tools().FSearchText, QString("cat"));
    // "Cat" at 0 differs in case; the first match is inside "concatenate", as whole words are not
    // required on this page.
    QCOMPARE(e.SelStart(), 7);
    QCOMPARE(selected(memo), QString("cat"));
    run("actSearchFindAgain");
    QCOMPARE(e.SelStart(), 16);
    run("actSearchFindAgain");   // none further: nothing changes, no message
    QCOMPARE(e.SelStart(), 16);
    modal().Then(TScriptedModal::Cancel());
    run("actSearchFind");
    QCOMPARE(tools().FSearchText, QString("cat"));

    // Replace, not all: only the first match at or after the selection start.
    e.SetSelStart(1);
    TReplaceChoice choice;
    choice.SearchText = "cat";
    choice.ReplaceText = "dog";
    choice.WholeDocument = false;
    expectReplace(choice);
    run("actSearchFindAndReplace");
    // Starting at 1, the first match is the one at 7, within "concatenate"; the "cat" at 16 stays
    // because only one is replaced.
    QCOMPARE(e.Text(), QString("Cat condogenate cat"));
    // Whole document, case ignored, all.
    choice.WholeDocument = true;
    choice.MatchCase = false;
    choice.ReplaceAll = true;
    expectReplace(choice);
    run("actSearchFindAndReplace");
    QCOMPARE(e.Text(), QString("dog condogenate dog"));

    // The dialog opens with the selection; an empty replacement and no match are told.
    e.Select(0, 3);
    // The dialog is accepted as it opened, after a check of its presets: match case on, replace
    // all off, whole document on. The replacement is therefore still empty, which this dialog
    // answers with a warning, while the source editors' window takes it as a deletion.
    modal().ExpectFill<TfrmDLGReplace>([](TfrmDLGReplace& d) {
        QCOMPARE(d.txtSearchText->text(), QString("dog"));
        QVERIFY(d.Result().MatchCase && !d.Result().ReplaceAll && d.Result().WholeDocument);
    });
    m_fx->ExpectWarning("No text to replace with!");
    run("actSearchFindAndReplace");
    choice.SearchText = "bird";
    expectReplace(choice);
    m_fx->ExpectWarning("Text not found!");
    run("actSearchFindAndReplace");
    // Cancel changes nothing but still marks the document.
    w().Documents().FModified = false;
    expectReplace(choice, QDialog::Rejected);
    run("actSearchFindAndReplace");
    QCOMPARE(e.Text(), QString("dog condogenate dog"));
    QVERIFY(w().Documents().FModified);
}

void tst_TextTools::richFindTakesWholeWords()
{
    const Page rich = TEditorPages::pgRTFEditor;
    TEditorPage& e = show(rich, "concatenate the Cat, cat");
    modal().Then(TScriptedModal::Type("cat"));
    run("actSearchFind");
    // Find ignores case here and takes whole words: the "cat" at 3 inside "concatenate" is passed
    // over, then "Cat" at 16 and "cat" at 21 are found.
    QCOMPARE(e.SelStart(), 16);
    run("actSearchFindAgain");
    QCOMPARE(e.SelStart(), 21);

    // Replace keeps the formatting around each match and undoes in one step.
    QTextCursor c(pages().rtfEdit->document());
    c.setPosition(21);
    c.setPosition(24, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    // Making the word bold was an edit too; clearing it leaves the replacement as the only step
    // undo() can take back.
    pages().rtfEdit->document()->clearUndoRedoStacks();
    TReplaceChoice choice;
    choice.SearchText = "cat";
    choice.ReplaceText = "dog";
    choice.MatchCase = true;
    choice.ReplaceAll = true;
    expectReplace(choice);
    run("actSearchFindAndReplace");
    // Replace is not bound to whole words as Find is, so "concatenate" changes; "Cat" stays
    // because case has to match.
    QCOMPARE(e.Text(), QString("condogenate the Cat, dog"));
    // charFormat() describes the character before the cursor, so 23 reads the second letter of the
    // last "dog" and 5 the same letter inside "condogenate".
    const auto boldBefore = [this](int position) {
        QTextCursor at(pages().rtfEdit->document());
        at.setPosition(position);
        return at.charFormat().fontWeight() == QFont::Bold;
    };
    QVERIFY(boldBefore(23));
    QVERIFY(!boldBefore(5));
    undo(rich);
    QCOMPARE(e.Text(), QString("concatenate the Cat, cat"));
}

void tst_TextTools::replaceInSelection()
{
    // The selection is "Aa": ignoring case both letters turn into b, otherwise only the small one,
    // and the brackets outside stay.
    for (const bool ignoreCase : {true, false}) {
        TEditorPage& e = show(TEditorPages::pgRTFEditor, "[Aa]");
        e.Select(1, 2);
        modal().ExpectFill<TfrmDLGReplaceInSelection>([ignoreCase](TfrmDLGReplaceInSelection& d) {
            QCOMPARE(d.windowTitle(), QString("Replace in Selection"));
            d.Load({"a", "b", ignoreCase});
        });
        run("actSearchReplaceInSelection");
        QCOMPARE(e.Text(), ignoreCase ? QString("[bb]") : QString("[Ab]"));
    }
    TEditorPage& e = show(TEditorPages::pgPlainText, "[Aa]");
    e.Select(1, 2);
    modal().ExpectFill<TfrmDLGReplaceInSelection>([](TfrmDLGReplaceInSelection& d) { d.Load({"a", "b", true}); },
                                                  QDialog::Rejected);
    run("actSearchReplaceInSelection");
    QCOMPARE(e.Text(), QString("[Aa]"));
    QCOMPARE(e.SelText(), QString("Aa"));
}

void tst_TextTools::gotoLine()
{
    // Opens Goto, checks the line number it proposes and enters value. Both numbers follow the
    // page's own counting, while SetCaretLineCol() and CaretLineCol() count from 0 on both pages
    // used here: the third line is proposed as 2 in the memo and as 3 in the source editor.
    const auto gotoLine = [this](int expectedShown, int value) {
        modal().ExpectFill<TfrmDLGGoto>([expectedShown, value](TfrmDLGGoto& d) {
            QCOMPARE(d.windowTitle(), QString("Goto Line..."));
            QCOMPARE(d.seLine->value(), expectedShown);
            d.seLine->setValue(value);
        });
        run("actToolsGoto");
    };
    int line = -1, col = -1;
    // Memos count lines from 0 and go to the start of the line.
    TEditorPage& memo = show(TEditorPages::pgPlainText, "zero\none\ntwo two\n");
    memo.SetCaretLineCol(2, 5);
    gotoLine(2, 0);
    memo.CaretLineCol(line, col);
    QCOMPARE(line, 0);
    QCOMPARE(col, 0);
    // Source editors count from 1 and keep the column, as far as the line reaches.
    TEditorPage& code = show(TEditorPages::pgCodeEditor, "zero\none\ntwo two\n");
    code.SetCaretLineCol(2, 5);
    gotoLine(3, 1);
    code.CaretLineCol(line, col);
    QCOMPARE(line, 0);
    // The caret was in column 5, but "zero" has 4 characters, so it stops at the line's end; on
    // "one" it then stops at 3.
    QCOMPARE(col, 4);
    gotoLine(1, 2);
    code.CaretLineCol(line, col);
    QCOMPARE(line, 1);
    QCOMPARE(col, 3);
    // Cancel stays.
    modal().Then(TScriptedModal::Cancel());
    run("actToolsGoto");
    code.CaretLineCol(line, col);
    QCOMPARE(line, 1);
}

void tst_TextTools::gotoLastLineOfAMillion()
{
    QString text;
    text.reserve(12'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    text.chop(1);
    int line = -1, col = -1;
    for (const Page p : {TEditorPages::pgWrenText, TEditorPages::pgCTDEditor}) {
        TEditorPage& e = show(p, text);
        const int last = TTextTools::CountsFromOne(p) ? 1'000'000 : 999'999;
        // A spin box clamps what it is given, so this also needs the dialog's range to reach the
        // last line.
        modal().ExpectFill<TfrmDLGGoto>([last](TfrmDLGGoto& d) { d.seLine->setValue(last); });
        run("actToolsGoto");
        e.CaretLineCol(line, col);
        QCOMPARE(line, 999'999);
        QCOMPARE(e.LineText(line), QString("line 999999"));
        // Past the last line: the last line.
        modal().ExpectFill<TfrmDLGGoto>([](TfrmDLGGoto& d) { d.seLine->setValue(d.seLine->maximum()); });
        run("actToolsGoto");
        e.CaretLineCol(line, col);
        QCOMPARE(line, 999'999);
    }
}

void tst_TextTools::encryptedTextSurvivesSaveAndReopen_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain text") << "secret.txt";
    QTest::newRow("rich text") << "secret.rtf";
    QTest::newRow("source") << "secret.ini";
}

void tst_TextTools::encryptedTextSurvivesSaveAndReopen()
{
    QFETCH(QString, name);
    // Blanks at both ends, a tab, line breaks, accented letters, CJK characters and an emoji that
    // takes two UTF-16 units: text that a trim, a narrow code page or a split surrogate pair would
    // damage.
    const QString original = QString::fromUtf8("  Grüße, 世界 😀\n\tindented line  \n");
    const QString path = m_fx->File(name, QByteArray("{\\rtf1 placeholder}"));
    TDocumentController& doc = w().Documents();
    QVERIFY(doc.OpenDocument(path));
    TEditorPage& e = *pages().Active();
    e.SelectAll();
    tools().SetActiveSelText(original);
    // Writing the text does not leave it selected on every page, so it is selected again before
    // encrypting.
    e.SelectAll();
    run("actSelectionEncrypt");
    const QString shifted = e.Text();
    QVERIFY(shifted != original);
    run("actFileSave");
    QVERIFY(!doc.FModified);
    // Another file is opened in between, so that the text checked afterwards comes from the saved
    // file and not from the editor.
    QVERIFY(doc.OpenDocument(m_fx->File("other.txt", "x")));
    QVERIFY(doc.OpenDocument(path));
    TEditorPage& again = *pages().Active();
    // Only the beginning is compared, so a line break added at the end on the way through the file
    // does not upset the check.
    QVERIFY(again.Text().startsWith(shifted));
    again.Select(0, int(shifted.size()));
    run("actSelectionDecrypt");
    QVERIFY(again.Text().startsWith(original));
}

QTEST_MAIN(tst_TextTools)
#include "tst_TextTools.moc"
