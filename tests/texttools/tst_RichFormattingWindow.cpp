// The formatting commands, the colour buttons and the tool bar state through the real window.

#include "WindowFixture.h"
#include "RichFormatting.h"
#include "uDLGEditorFont.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace penwell;

// Drives the rich text formatting of the real main window: actions are triggered, tool bar buttons
// and the editor are clicked, and the resulting formats are read straight from the document.
// Before each test init() builds a new window and loads two paragraphs, "AlphaBeta" in two
// differently styled runs and a centred bold line; the positions used in the tests count from that
// text. Where a command opens a dialog, its answer is handed to the fixture before the command
// runs.
class tst_RichFormattingWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    TfrmMain& w() { return *m_fx->Win; }
    QTextEdit& rich() { return *w().Pages().rtfEdit; }
    void run(const char* action) { w().Action(action)->trigger(); }
    // Format of the character that starts at position. QTextCursor::charFormat() reports the
    // character before the cursor, hence the + 1: at(5) puts the cursor at 6 and reads the "B" of
    // "Beta".
    QTextCharFormat at(int position)
    {
        QTextCursor c(rich().document());
        c.setPosition(position + 1);
        return c.charFormat();
    }
    // Selects from up to, but not including, to: select(5, 9) takes "Beta". Equal values only
    // place the caret.
    void select(int from, int to)
    {
        QTextCursor c(rich().document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        rich().setTextCursor(c);
    }
    QToolButton* button(const char* name)
    {
        return w().findChild<QToolBar*>("tbRTF")->findChild<QToolButton*>(name);
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<TWindowFixture>();
        m_fx->Start();
        run("actFileNewRTFDocument");
        QCOMPARE(w().Pages().Shown(), TEditorPages::pgRTFEditor);
        // "Alpha" takes positions 0 to 4 and "Beta" 5 to 8; the paragraph ends at 9, so the
        // centred one starts at 10.
        rich().setHtml("<p><span style=\"font-family:Serif; font-size:12pt; color:#ff0000\">Alpha</span>"
                       "<span style=\"font-family:Monospace; font-size:20pt; color:#0000ff\">Beta</span></p>"
                       "<p align=\"center\"><b>Bold centre</b></p>");
        // Cleared after loading, so that a test finding it set knows its own command did that.
        w().Documents().FModified = false;
    }
    void cleanup()
    {
        m_fx->Finish();
        m_fx.reset();
    }

    void boldKeepsEachRunsFont();
    void otherPagesAreLeftAlone();
    void setFontThroughTheDialog();
    void colourButtons();
    void mouseUpCopiesTheCaretsAttributes();
    void savedFormattingReadsBack();
};

void tst_RichFormattingWindow::boldKeepsEachRunsFont()
{
    select(0, 9);
    run("actFolioBold");   // the shared Ctrl+B: on the rich page, the formatting command
    // The first character of one run and the last of the other: the style has to cover the whole
    // mixed selection.
    for (int i : {0, 8}) {
        QVERIFY(HasStyle(at(i), TStyleFlag::Bold));
    }
    // Only the weight may change. Writing one common format over the selection would give both
    // runs the same family, size and colour.
    QCOMPARE(at(0).fontFamilies().toStringList(), QStringList{"Serif"});
    QCOMPARE(at(0).fontPointSize(), 12.0);
    QCOMPARE(at(0).foreground().color(), QColor(Qt::red));
    QCOMPARE(at(5).fontFamilies().toStringList(), QStringList{"Monospace"});
    QCOMPARE(at(5).fontPointSize(), 20.0);
    QCOMPARE(at(5).foreground().color(), QColor(Qt::blue));
    QVERIFY(w().Documents().FModified);
    QVERIFY(w().Action("actFormattingBold")->isChecked());

    // The step applies to each run's own size, 12 to 14 and 20 to 22, rather than setting one size
    // for both.
    run("actFormattingFontSizeUp");
    QCOMPARE(at(0).fontPointSize(), 14.0);
    QCOMPARE(at(5).fontPointSize(), 22.0);
    run("actFolioAlignRight");
    QCOMPARE(rich().document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    run("actFormattingBullets");
    QVERIFY(rich().document()->firstBlock().textList());
}

void tst_RichFormattingWindow::otherPagesAreLeftAlone()
{
    const QString html = rich().toHtml();
    run("actFileNewTextDocument");
    w().Documents().FModified = false;
    // With everything in the hidden editor selected, a command that still reached it would alter
    // the HTML compared below.
    rich().selectAll();
    for (const char* a : {"actFormattingBold", "actFormattingFontSizeUp", "actFormattingAlignCenter",
                          "actFormattingNumbers", "actFormattingSetFont"})
        run(a);
    button("cbFG")->click();   // no dialog either
    QCOMPARE(rich().toHtml(), html);
    QVERIFY(!w().Documents().FModified);
}

void tst_RichFormattingWindow::setFontThroughTheDialog()
{
    select(5, 9);
    m_fx->Modal().ExpectFill<TfrmDLGEditorFont>([](TfrmDLGEditorFont& d) {
        QCOMPARE(d.cbFontSize->currentText(), QString("20"));   // preset from the selection's start
        QVERIFY(!d.chkStrikeOut->isChecked());
        d.cbFontSize->setCurrentText("30");
        d.chkStrikeOut->setChecked(true);
    });
    run("actFormattingSetFont");
    QCOMPARE(at(5).fontPointSize(), 30.0);
    QVERIFY(at(5).fontStrikeOut());
    QCOMPARE(at(5).foreground().color(), QColor(Qt::blue));
    QCOMPARE(at(0).fontPointSize(), 12.0);
    QVERIFY(w().Documents().FModified);

    w().Documents().FModified = false;
    const QString html = rich().toHtml();
    // The size is altered before the dialog is rejected, so the unchanged HTML shows that the new
    // value was dropped.
    m_fx->Modal().ExpectFill<TfrmDLGEditorFont>([](TfrmDLGEditorFont& d) { d.cbFontSize->setCurrentText("8"); },
                                                QDialog::Rejected);
    run("actFormattingSetFont");
    QCOMPARE(rich().toHtml(), html);
    QVERIFY(!w().Documents().FModified);
}

void tst_RichFormattingWindow::colourButtons()
{
    select(0, 5);
    m_fx->Modal().ExpectFill<QColorDialog>([](QColorDialog& d) {
        QCOMPARE(d.objectName(), QString("dlgColor"));
        d.setCurrentColor(Qt::green);
    });
    button("cbFG")->click();
    QCOMPARE(at(0).foreground().color(), QColor(Qt::green));
    QCOMPARE(at(5).foreground().color(), QColor(Qt::blue));
    QCOMPARE(w().RichFormatting().FGColor(), QColor(Qt::green));

    m_fx->Modal().ExpectFill<QColorDialog>([](QColorDialog& d) { d.setCurrentColor(Qt::yellow); });
    button("cbBG")->click();
    QCOMPARE(at(0).background().color(), QColor(Qt::yellow));
    QCOMPARE(at(0).foreground().color(), QColor(Qt::green));

    w().Documents().FModified = false;
    m_fx->Modal().ExpectFill<QColorDialog>([](QColorDialog& d) { d.setCurrentColor(Qt::black); }, QDialog::Rejected);
    button("cbFG")->click();
    QCOMPARE(at(0).foreground().color(), QColor(Qt::green));
    QVERIFY(!w().Documents().FModified);
}

void tst_RichFormattingWindow::mouseUpCopiesTheCaretsAttributes()
{
    // cursorRect() answers in viewport coordinates, which is why the click goes to the viewport
    // and not to the QTextEdit.
    const auto click = [this](int position) {
        QTextCursor c(rich().document());
        c.setPosition(position);
        rich().ensureCursorVisible();
        QTest::mouseClick(rich().viewport(), Qt::LeftButton, {}, rich().cursorRect(c).center());
    };
    // A caret without a selection, so only the paragraph holding it is justified; the second stays
    // centred for the check below.
    select(0, 0);
    run("actFormattingAlignJustify");   // the first paragraph; the checks follow the caret
    click(rich().document()->lastBlock().position() + 3);
    QVERIFY(w().Action("actFormattingBold")->isChecked());
    QVERIFY(!w().Action("actFormattingItalic")->isChecked());
    QVERIFY(w().Action("actFormattingAlignCenter")->isChecked());
    for (const char* a : {"actFormattingAlignLeft", "actFormattingAlignRight", "actFormattingAlignJustify"})
        QVERIFY2(!w().Action(a)->isChecked(), a);

    click(7);   // inside the blue run
    QVERIFY(!w().Action("actFormattingBold")->isChecked());
    QVERIFY(w().Action("actFormattingAlignJustify")->isChecked());
    QCOMPARE(w().RichFormatting().FGColor(), QColor(Qt::blue));
    // The run has no background of its own, so the editor's base colour is expected instead.
    QCOMPARE(w().RichFormatting().BGColor(), rich().palette().color(QPalette::Base));
    QVERIFY(w().RichFormatting().FFormatSync);
}

void tst_RichFormattingWindow::savedFormattingReadsBack()
{
    select(0, 9);
    run("actFormattingBold");
    run("actFormattingNumbers");
    const QString path = m_fx->Home.filePath("formatted.rtf");
    QVERIFY(w().Documents().SaveDocument(path));
    // Leaving for a text document first means the page check can pass only if opening the file
    // brings the rich page back.
    run("actFileNewTextDocument");
    QVERIFY(w().Documents().OpenDocument(path));
    QCOMPARE(w().Pages().Shown(), TEditorPages::pgRTFEditor);
    // The number belongs to the list format and must not come back as characters such as "1." in
    // the text.
    QCOMPARE(rich().document()->firstBlock().text(), QString("AlphaBeta"));
    QVERIFY(HasStyle(at(0), TStyleFlag::Bold) && HasStyle(at(5), TStyleFlag::Bold));
    QCOMPARE(at(0).fontPointSize(), 12.0);
    QCOMPARE(at(5).fontPointSize(), 20.0);
    QCOMPARE(at(5).foreground().color(), QColor(Qt::blue));
    QTextList* list = rich().document()->firstBlock().textList();
    QVERIFY(list);
    QCOMPARE(list->format().style(), QTextListFormat::ListDecimal);
}

QTEST_MAIN(tst_RichFormattingWindow)
#include "tst_RichFormattingWindow.moc"
