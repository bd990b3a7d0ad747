#include "uAsk.h"
#include "uWarning.h"
#include "ScriptedModal.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

using namespace penwell;

class tst_Dialogs : public QObject {
    Q_OBJECT
private slots:
    void warningLayoutAndText();
    void longWarningScrollsInsteadOfGrowing();
    void askAnswers_data();
    void askAnswers();
    void seamCarriesQuestionAndResult_data();
    void seamCarriesQuestionAndResult();
};

void tst_Dialogs::warningLayoutAndText()
{
    TScriptedModal modal;
    modal.Then(TScriptedModal::Fill([](QDialog& d) {
        auto& w = static_cast<TfrmDLGWarning&>(d);
        QCOMPARE(w.size(), QSize(438, 170));
        QCOMPARE(w.stTitle->text(), QString("Penwell"));
        QCOMPARE(w.memMSG->toPlainText(), QString("Line one\nLine two"));
        QCOMPARE(w.memMSG->document()->blockCount(), 2);
        QVERIFY(!w.imgWarning->pixmap().isNull());
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    }));
    ShowWarning(modal, "Penwell", "Line one\nLine two");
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
    bool closed = false;
    TScriptedModal modal;
    modal.Then([&](QDialog& d) {
        auto& ask = static_cast<TfrmAsk&>(d);
        ask.setResult(-1);
        ask.show();
        if (!QTest::qWaitForWindowActive(&ask))
            return -2;
        switch (action) {
        case PressYes: QTest::mouseClick(ask.BitBtn1, Qt::LeftButton); break;
        case PressNo: QTest::mouseClick(ask.BitBtn2, Qt::LeftButton); break;
        case CloseBox: ask.close(); break;   // what the title bar's close box sends
        case Enter: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
        case Escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
        case EnterOnNo:
            ask.BitBtn2->setFocus();
            QTest::keyClick(ask.BitBtn2, Qt::Key_Return);
            break;
        }
        closed = !ask.isVisible();
        return ask.result();
    });
    QCOMPARE(AskYesNo(modal, "Open last opened file?\n\rnotes.txt"), expected);
    QVERIFY(closed);
    QCOMPARE(modal.Shown.size(), 1);
    QCOMPARE(modal.Shown[0].Kind, QString("frmAsk"));
    QCOMPARE(modal.Shown[0].Title, QString("Question"));
    QCOMPARE(modal.Shown[0].Text, QString("Open last opened file?\n\rnotes.txt"));
}

QTEST_MAIN(tst_Dialogs)
#include "tst_Dialogs.moc"
