/*
 * Drives three dialogs, a warning, a yes/no question and an editor font picker, and checks their
 * look, their answers and what they hand back. Some tests show a dialog directly, while others put
 * a TScriptedModal where the code under test wants its modal runner and queue a script for the
 * dialog it will open. The script works on the live dialog, and the test then checks the returned
 * value and the Kind, Title and Text kept in Shown. Scripts have to be queued before the call that
 * opens the dialog. The tests share no state, since each builds its own dialogs and seam.
 */
#include "uAsk.h"
#include "uDLGEditorFont.h"
#include "uWarning.h"
#include "ScriptedModal.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

using namespace penwell;

// Qt Test runs the private slots as tests. A slot ending in _data runs first and supplies the rows
// for the slot whose name it extends, so each pair must be renamed together, and the column names
// must match the QFETCH names.
class tst_Dialogs : public QObject {
    Q_OBJECT
private slots:
    void warningLayoutAndText();
    void longWarningScrollsInsteadOfGrowing();
    void askAnswers_data();
    void askAnswers();
    void seamCarriesQuestionAndResult_data();
    void seamCarriesQuestionAndResult();
    void editorFontShowsLoadedChoice_data();
    void editorFontShowsLoadedChoice();
    void editorFontColorThroughSeam_data();
    void editorFontColorThroughSeam();
    void editorFontOkAndCancel();
};

void tst_Dialogs::warningLayoutAndText()
{
    TScriptedModal modal;
    // A failed QCOMPARE in here returns from the lambda only, so the test body still goes on to
    // ShowWarning's later checks. The test is marked as failed all the same.
    modal.ExpectFill<TfrmDLGWarning>([](TfrmDLGWarning& w) {
        QCOMPARE(w.size(), QSize(438, 170));
        QCOMPARE(w.stTitle->text(), QString("Penwell"));
        QCOMPARE(w.memMSG->toPlainText(), QString("Line one\nLine two"));
        QCOMPARE(w.memMSG->document()->blockCount(), 2);
        QVERIFY(!w.imgWarning->pixmap().isNull());
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    });
    ShowWarning(modal, "Penwell", "Line one\nLine two");
    // Without a recorded dialog the checks inside the script would never have run, so this count
    // also proves that they did.
    QCOMPARE(modal.Shown.size(), 1);
    QCOMPARE(modal.Shown[0].Kind, QString("frmDLGWarning"));
    QCOMPARE(modal.Shown[0].Title, QString("Penwell"));
    QCOMPARE(modal.Shown[0].Text, QString("Line one\nLine two"));
}

void tst_Dialogs::longWarningScrollsInsteadOfGrowing()
{
    TfrmDLGWarning w;
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // 200 lines cannot fit in a window 170 pixels high, so the text has to overflow. The size must
    // stay as it is for short text, and the scroll bar must gain a range above 0.
    w.SetMessage("Penwell", lines.join('\n'));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(438, 170));
    QVERIFY(w.memMSG->verticalScrollBar()->maximum() > 0);
}

void tst_Dialogs::askAnswers_data()
{
    QTest::addColumn<int>("key");        // 0: close box
    QTest::addColumn<int>("expected");
    QTest::newRow("Enter answers Yes") << int(Qt::Key_Return) << mrYes;
    QTest::newRow("keypad Enter answers Yes") << int(Qt::Key_Enter) << mrYes;
    QTest::newRow("Escape answers No") << int(Qt::Key_Escape) << mrNo;
    QTest::newRow("close box answers neither") << 0 << mrCancel;
}

void tst_Dialogs::askAnswers()
{
    QFETCH(int, key);
    QFETCH(int, expected);
    TfrmAsk ask;
    ask.SetQuestion("Are you sure?");
    ask.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ask));
    QCOMPARE(ask.windowTitle(), QString("Question"));
    QCOMPARE(ask.size(), QSize(457, 122));
    // Keys go to the child that has focus, as they would for a user, or to the dialog itself when
    // no child has it. Key 0 is no real key and selects the close path.
    if (key)
        QTest::keyClick(ask.focusWidget() ? ask.focusWidget() : &ask, Qt::Key(key));
    else
        ask.close();
    QCOMPARE(ask.result(), expected);
}

namespace {
enum AskAction { PressYes, PressNo, CloseBox, Enter, Escape, EnterOnNo };
}

// The answer given through the seam is whatever the live dialog ended with, so a button or
// key that is wired wrong shows up here.
void tst_Dialogs::seamCarriesQuestionAndResult_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("Yes button") << int(PressYes) << mrYes;
    QTest::newRow("No button") << int(PressNo) << mrNo;
    QTest::newRow("close box") << int(CloseBox) << mrCancel;
    QTest::newRow("Enter") << int(Enter) << mrYes;
    QTest::newRow("Escape") << int(Escape) << mrNo;
    QTest::newRow("Enter with No focused") << int(EnterOnNo) << mrNo;
}

void tst_Dialogs::seamCarriesQuestionAndResult()
{
    QFETCH(int, action);
    QFETCH(int, expected);
    // Declared before the seam because the script captures it by reference and writes to it while
    // AskYesNo is running.
    bool closed = false;
    TScriptedModal modal;
    modal.Expect<TfrmAsk>([&](TfrmAsk& ask) {
        // A new QDialog already reports 0, so -1 makes a dialog that nothing has answered stand
        // out from one that was rejected.
        ask.setResult(-1);
        ask.show();
        // The QVERIFY macros return without a value and cannot be used in a lambda that returns
        // int. Leaving early with -2 keeps closed false, so the test still fails.
        if (!QTest::qWaitForWindowActive(&ask))
            return -2;
        switch (action) {
        case PressYes: QTest::mouseClick(ask.BitBtn1, Qt::LeftButton); break;
        case PressNo: QTest::mouseClick(ask.BitBtn2, Qt::LeftButton); break;
        case CloseBox: ask.close(); break;   // what the title bar's close box sends
        case Enter: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
        case Escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
        // Enter must follow the focus: with No focused it answers No, although the plain Enter row
        // expects Yes.
        case EnterOnNo:
            ask.BitBtn2->setFocus();
            QTest::keyClick(ask.BitBtn2, Qt::Key_Return);
            break;
        }
        closed = !ask.isVisible();
        return ask.result();
    });
    // The odd "\n\r" order is deliberate test input: the same string must turn up unchanged in
    // Shown.
    QCOMPARE(AskYesNo(modal, "Open last opened file?\n\rnotes.txt"), expected);
    QVERIFY(closed);
    QCOMPARE(modal.Shown.size(), 1);
    QCOMPARE(modal.Shown[0].Kind, QString("frmAsk"));
    QCOMPARE(modal.Shown[0].Title, QString("Question"));
    QCOMPARE(modal.Shown[0].Text, QString("Open last opened file?\n\rnotes.txt"));
}

namespace {

// Samples the middle of the button's icon, away from any edge; a 16 by 16 image is read at (8, 8).
// The size comes from the image, not from iconSize, so a scaled pixmap is still read at its
// centre.
QColor swatchColor(const QPushButton* button)
{
    const QImage image = button->icon().pixmap(button->iconSize()).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

void tst_Dialogs::editorFontShowsLoadedChoice_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QColor>("color");
    QTest::newRow("installed family, upright") << "DejaVu Sans Mono" << 12 << false << false << QColor(0xC8, 0x1E, 0x1E);
    QTest::newRow("installed family, bold") << "DejaVu Sans Mono" << 13 << true << false << QColor(0x12, 0x34, 0x56);
    QTest::newRow("slanted face") << "DejaVu Sans Mono" << 9 << false << true << QColor(Qt::darkGreen);
    // QFont::family() gives the requested name, not the substitute used for drawing, so this row
    // can expect the name back without the font being installed.
    QTest::newRow("family this system lacks keeps its name")
        << "Courier New" << 10 << false << false << QColor(Qt::black);
    QTest::newRow("size no list offers") << "DejaVu Serif" << 37 << false << false << QColor(0xFF, 0x80, 0x00);
}

// Loaded values show in every control and the preview, and come back unchanged on OK.
void tst_Dialogs::editorFontShowsLoadedChoice()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QColor, color);
    TScriptedModal modal;
    TfrmDLGEditorFont dialog(modal);
    QFont font(family, points);
    font.setBold(bold);
    font.setItalic(italic);
    dialog.Load({font, color});

    QCOMPARE(dialog.objectName(), QString("dlgFont"));
    QCOMPARE(dialog.windowTitle(), QString("Set Editor Font"));
    QCOMPARE(dialog.cbFontFamily->currentText(), family);
    QCOMPARE(dialog.cbFontSize->currentText(), QString::number(points));
    const QString style = dialog.cbFontStyle->currentText();
    QCOMPARE(style.contains("Bold"), bold);
    // Font families name their slanted face differently, so either word counts. For upright rows
    // the same line requires that neither appears.
    QCOMPARE(style.contains("Italic") || style.contains("Oblique"), italic);
    QCOMPARE(swatchColor(dialog.btnFontColor), color);
    QCOMPARE(dialog.edPreview->palette().color(QPalette::Text), color);
    QCOMPARE(dialog.edPreview->font().family(), family);
    QCOMPARE(dialog.edPreview->font().pointSize(), points);
    QCOMPARE(dialog.edPreview->font().bold(), bold);
    QCOMPARE(dialog.edPreview->font().italic(), italic);

    const TEditorFontChoice back = dialog.Result();
    QCOMPARE(back.Font.family(), family);
    QCOMPARE(back.Font.pointSize(), points);
    QCOMPARE(back.Font.bold(), bold);
    QCOMPARE(back.Font.italic(), italic);
    QCOMPARE(back.Color, color);
    // Loading and reading back must not open any dialog through the seam.
    QVERIFY(modal.Shown.isEmpty());
}

void tst_Dialogs::editorFontColorThroughSeam_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("taken");
    QTest::newRow("accepted colour is taken") << int(QDialog::Accepted) << true;
    QTest::newRow("cancelled colour dialog keeps the old one") << int(QDialog::Rejected) << false;
}

void tst_Dialogs::editorFontColorThroughSeam()
{
    QFETCH(int, answer);
    QFETCH(bool, taken);
    const QColor before(0x20, 0x40, 0x60), picked(0xC0, 0x10, 0x30);
    QColor offered;
    TScriptedModal modal;
    modal.ExpectFill<QColorDialog>([&](QColorDialog& colors) {
        // Read before the next line replaces it, otherwise offered would hold the picked colour
        // and prove nothing about the starting one.
        offered = colors.currentColor();
        colors.setCurrentColor(picked);
    }, answer);
    TfrmDLGEditorFont dialog(modal);
    dialog.Load({QFont("DejaVu Sans Mono", 11), before});
    // No wait follows, so the colour dialog has to be opened, scripted and answered within this
    // click.
    QTest::mouseClick(dialog.btnFontColor, Qt::LeftButton);

    QCOMPARE(modal.Shown.size(), 1);
    QCOMPARE(modal.Shown[0].Kind, QString("dlgFontColor"));
    QCOMPARE(offered, before);
    // On Accepted the result, swatch and preview all become (0xC0, 0x10, 0x30); on Rejected all
    // three stay at (0x20, 0x40, 0x60).
    const QColor expected = taken ? picked : before;
    QCOMPARE(dialog.Result().Color, expected);
    QCOMPARE(swatchColor(dialog.btnFontColor), expected);
    QCOMPARE(dialog.edPreview->palette().color(QPalette::Text), expected);
    QCOMPARE(dialog.Result().Font.family(), QString("DejaVu Sans Mono"));
}

// The whole dialog through the seam: OK returns what was changed, Cancel nothing.
void tst_Dialogs::editorFontOkAndCancel()
{
    const TEditorFontChoice current{QFont("DejaVu Sans Mono", 10), QColor(Qt::black)};
    const auto press = [](QDialogButtonBox::StandardButton which) {
        // The button is captured by value because the script runs after press has returned and its
        // parameter is gone.
        return [which](TfrmDLGEditorFont& font) {
            // Both runs make the same edits, so only the button decides whether they are returned.
            font.cbFontFamily->setCurrentFont(QFont("DejaVu Serif"));
            font.cbFontSize->setCurrentText("16");
            font.setResult(-1);
            QTest::mouseClick(font.Buttons->button(which), Qt::LeftButton);
            return font.result();
        };
    };
    TScriptedModal modal;
    // Scripts are used in the order queued: OK serves the first ChooseEditorFont call, Cancel the
    // second.
    modal.Expect<TfrmDLGEditorFont>(press(QDialogButtonBox::Ok)).Expect<TfrmDLGEditorFont>(press(QDialogButtonBox::Cancel));

    const std::optional<TEditorFontChoice> chosen = ChooseEditorFont(modal, current);
    QVERIFY(chosen);
    QCOMPARE(chosen->Font.family(), QString("DejaVu Serif"));
    QCOMPARE(chosen->Font.pointSize(), 16);
    // The script leaves the colour alone, so it must come through from current.
    QCOMPARE(chosen->Color, QColor(Qt::black));
    QVERIFY(!ChooseEditorFont(modal, current));
    QCOMPARE(modal.Shown.size(), 2);
    QCOMPARE(modal.Shown[0].Kind, QString("dlgFont"));
}

// Supplies main with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_Dialogs)
#include "tst_Dialogs.moc"
