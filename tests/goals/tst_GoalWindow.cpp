// Word-count goals through the real window: the three commands' dialogs, the alerts once per
// goal, the goal kept by Penwell text documents, every dialog answered through the modal seam.

#include "Waits.h"
#include "WindowFixture.h"
#include "GoalController.h"
#include "ProjectController.h"
#include "uBigIni.h"
#include "uDLGAlertOptions.h"
#include "uDLGWCProgress.h"
#include "uDLGWordCountTarget.h"
#include "uEditorPage.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace penwell;

namespace {
// Drives word-count goals through a real main window, built anew for each test. A test types into
// an editor, calls tmrUpdateTimer by hand as the refresh tick, then compares the fake desktop's
// notices and sounds, the scripted modal's log and the controller's fields. A dialog runs inside
// the action or tick that opens it, so its expectation has to be queued beforehand. The message
// text is shared by the expectation, the notice comparison and the count of messages.
const QString kReached = QStringLiteral("You have reached your goal!");
}

class tst_GoalWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    // The window and its controllers are fetched through the fixture on each call and not kept,
    // because alertOptionsWrittenAtOnce destroys the window and starts another.
    TfrmMain& w() { return *m_fx->Win; }
    TGoalController& goals() { return w().Goals(); }
    TScriptedModal& modal() { return m_fx->Modal(); }
    TFakeDesktop& desk() { return *m_fx->Desk; }
    TEditorPage& memo() { return w().Pages().Editor(TEditorPages::pgPlainText); }
    void type(const QString& text)
    {
        // With the caret at the end, SetSelText appends, so successive calls build one text. The
        // caller supplies the separating space: "one two three four" and then " five" make five
        // words, while "five" alone would join the last one.
        memo().SetSelStart(int(memo().Text().size()));
        memo().SetSelText(text);
    }
    // The tests read the goal in panel 5 and the words left in panel 6.
    QString panel(int i) { return w().sbarPanels[size_t(i)]->text(); }
    // A sound file that exists, so the alert plays it.
    QString sound()
    {
        const QString path = m_fx->Home.filePath("chime.wav");
        // Written when missing, so repeated calls give one stable path that can be compared with
        // what was played.
        if (!QFile::exists(path))
            testfiles::write(path, "RIFF");
        return path;
    }
    // The goal message, checked for being shown with the refresh timer off.
    void expectGoalMessage()
    {
        modal().Expect<TfrmDLGWarning>(
            [this](TfrmDLGWarning&) {
                // QTest::qFail records the failure but does not leave the handler, so the dialog
                // is still answered and the tick can finish. QVERIFY returns without a value,
                // which a handler returning int cannot do.
                if (w().tmrUpdate->isActive())
                    QTest::qFail("the refresh timer runs under the goal message", __FILE__, __LINE__);
                return int(QDialog::Accepted);
            },
            kReached);
    }
    int messages()
    {
        // The log holds other dialogs too, so an entry counts if its text is the goal message. The
        // total runs from the last time Shown was cleared.
        int n = 0;
        for (const TModalShown& s : std::as_const(modal().Shown))
            n += s.Text == kReached;
        return n;
    }

private slots:
    // Qt Test calls init before, and cleanup after, each test function and each data row.
    void init()
    {
        m_fx = std::make_unique<TWindowFixture>();
        m_fx->Start();
        // Cleared after Start, so that nothing shown while starting is counted as the test's own.
        modal().Shown.clear();
        goals().FGoalSound = sound();
        memo().Widget()->setFocus();
    }
    void cleanup()
    {
        // Finish needs the fixture alive; dropping it afterwards lets the next init begin with a
        // new one.
        m_fx->Finish();
        m_fx.reset();
    }
    void threeSignalsOncePerGoal();
    void chosenSignalsOnly();
    void minimisedWindowAlertsOnceWhenBack();
    void setTargetProposesAndKeeps();
    void targetField_data();
    void targetField();
    void stepsAndStatusBar();
    void progressDialog();
    void alertOptionsWrittenAtOnce();
    void goalKeptByPenwellTextDocuments();
    void chapterBringsItsGoal();
};

// Uses the options a new fixture starts with, all three signals on. FGoalReached is what holds
// back a second alert while the count goes on rising, from five words to seven.
void tst_GoalWindow::threeSignalsOncePerGoal()
{
    goals().FWordGoal = 5;
    type("one two three four");
    w().tmrUpdateTimer();
    QCOMPARE(desk().Tray.Notices.size(), 0);

    type(" five");
    expectGoalMessage();
    w().tmrUpdateTimer();
    QCOMPARE(desk().Tray.Notices, (QList<QPair<QString, QString>>{{"Penwell", kReached}}));
    QCOMPARE(desk().Sound.Played, QStringList{sound()});
    QCOMPARE(messages(), 1);
    QVERIFY(w().tmrUpdate->isActive());   // back on after the message

    type(" six seven");
    w().tmrUpdateTimer();
    w().tmrUpdateTimer();
    QCOMPARE(desk().Tray.Notices.size(), 1);
    QCOMPARE(desk().Sound.Played.size(), 1);

    // A raised goal alerts again when it is reached.
    w().Action("actWordCountAdd1000")->trigger();
    // The step adds to the goal in place, 5 + 1,000, and lifts the flag, so the seven words
    // present are again short of it.
    QCOMPARE(goals().FWordGoal, 1005);
    w().tmrUpdateTimer();
    QCOMPARE(desk().Tray.Notices.size(), 1);
    // Seven words are there already, so 998 more make exactly 1,005.
    type(QString(" w").repeated(998));
    expectGoalMessage();
    w().tmrUpdateTimer();
    QCOMPARE(desk().Tray.Notices.size(), 2);
    QCOMPARE(desk().Sound.Played.size(), 2);
    QCOMPARE(messages(), 2);

    // A new document clears the flag; the goal stays.
    m_fx->ExpectQuestion("File has been modified, save first?", mrNo);
    // The typed text has modified the document, so the action asks before dropping it; the answer
    // has to be queued first.
    w().Action("actFileNewTextDocument")->trigger();
    QCOMPARE(goals().FWordGoal, 1005);
    QVERIFY(!goals().FGoalReached);
}

void tst_GoalWindow::chosenSignalsOnly()
{
    struct Case { bool alert, notice, play; bool soundThere; };
    // Each case leaves one signal: the first the notice, as its sound file is missing; the second
    // the sound; the third the message.
    const Case cases[] = {{false, true, true, false}, {false, false, true, true}, {true, false, false, true}};
    for (const Case& c : cases) {
        desk().Tray.Notices.clear();
        desk().Sound.Played.clear();
        modal().Shown.clear();
        goals().SetAlertOptions({c.alert, c.notice, c.play, c.soundThere ? sound() : m_fx->Home.filePath("gone.wav")});
        memo().Clear();
        w().Action("actWordCountSubtract1000")->trigger();   // clears the flag
        // The step down has taken the goal to 0, where no alert is due. Setting 2 directly makes
        // the two words typed next reach it exactly.
        goals().FWordGoal = 2;
        type("a b");
        if (c.alert)
            expectGoalMessage();
        w().tmrUpdateTimer();
        QCOMPARE(desk().Tray.Notices.size(), int(c.notice));
        QCOMPARE(desk().Sound.Played.size(), int(c.play && c.soundThere));
        QCOMPARE(messages(), int(c.alert));
        // The flag is set in the cases without a message as well: it records that the goal was
        // reached, not that a dialog was shown.
        QVERIFY(goals().FGoalReached);
    }
}

void tst_GoalWindow::minimisedWindowAlertsOnceWhenBack()
{
    goals().FWordGoal = 3;
    w().showMinimized();
    // The window system reports the new state through events, so the test waits for it before it
    // ticks.
    QTRY_VERIFY_WITH_TIMEOUT(w().isMinimized(), testwaits::kEventMs);
    type("one two three");
    w().tmrUpdateTimer();
    QCOMPARE(desk().Tray.Notices.size(), 1);   // the notice and the sound at once
    QCOMPARE(desk().Sound.Played.size(), 1);
    QCOMPARE(messages(), 0);                   // the message waits for the window
    w().tmrUpdateTimer();
    w().tmrUpdateTimer();
    QCOMPARE(messages(), 0);

    w().showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!w().isMinimized(), testwaits::kEventMs);
    expectGoalMessage();
    w().tmrUpdateTimer();
    QCOMPARE(messages(), 1);
    w().tmrUpdateTimer();
    QCOMPARE(messages(), 1);
    QCOMPARE(desk().Tray.Notices.size(), 1);

    // A goal changed while minimised drops the message that was waiting.
    w().showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(w().isMinimized(), testwaits::kEventMs);
    // The first step clears the flag, so goal 3 can be reached again, and the tick while minimised
    // leaves a message waiting. The second step makes the goal 1,003, which three words do not
    // reach, so the tick after the window is back shows nothing and the count stays at 1.
    w().Action("actWordCountAdd1000")->trigger();
    goals().FWordGoal = 3;
    w().tmrUpdateTimer();
    w().Action("actWordCountAdd1000")->trigger();
    w().showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!w().isMinimized(), testwaits::kEventMs);
    w().tmrUpdateTimer();
    QCOMPARE(messages(), 1);
}

void tst_GoalWindow::setTargetProposesAndKeeps()
{
    type("one two three");
    w().tmrUpdateTimer();
    // No goal: the current count is proposed; Cancel keeps the goal.
    modal().Expect<TfrmDLGWordCountSetTarget>([](TfrmDLGWordCountSetTarget& d) {
        if (d.seTarget->value() != 3)
            QTest::qFail(qPrintable(QString("proposed %1").arg(d.seTarget->value())), __FILE__, __LINE__);
        // Changed before the cancel, so that a goal of 0 afterwards proves the rejected value was
        // not taken over.
        d.seTarget->setValue(900);
        return int(QDialog::Rejected);
    });
    w().Action("actWordCountSetTarget")->trigger();
    QCOMPARE(goals().FWordGoal, 0);
    QCOMPARE(modal().Shown.last().Title, QString("Set Word Count Target"));

    // OK: far above a million, set, and the flag cleared.
    goals().FGoalReached = true;
    // An ExpectFill handler returns no result; the goal taken over afterwards shows that the
    // dialog ends accepted.
    modal().ExpectFill<TfrmDLGWordCountSetTarget>([](TfrmDLGWordCountSetTarget& d) { d.seTarget->setValue(2500000); });
    w().Action("actWordCountSetTarget")->trigger();
    QCOMPARE(goals().FWordGoal, 2500000);
    QVERIFY(!goals().FGoalReached);
    // The tick refreshes the panels. With three words typed, 2,500,000 - 3 leaves 2,499,997, shown
    // with thousands separators.
    w().tmrUpdateTimer();
    QCOMPARE(panel(5), QString("Goal : 2,500,000"));
    QCOMPARE(panel(6), QString("Left : 2,499,997"));

    // With a goal, the goal is proposed; the buttons step it by 1,000, never below 0.
    modal().ExpectFill<TfrmDLGWordCountSetTarget>([](TfrmDLGWordCountSetTarget& d) {
        if (d.seTarget->value() != 2500000)
            QTest::qFail("the goal was not proposed", __FILE__, __LINE__);
        d.seTarget->setValue(600);
        // SpeedButton1 steps up and SpeedButton2 down, so the field runs 600, 1,600, 2,600, 1,600.
        d.SpeedButton1->click();
        d.SpeedButton1->click();
        d.SpeedButton2->click();   // 1,600
    });
    w().Action("actWordCountSetTarget")->trigger();
    QCOMPARE(goals().FWordGoal, 1600);
    modal().ExpectFill<TfrmDLGWordCountSetTarget>([](TfrmDLGWordCountSetTarget& d) {
        d.seTarget->setValue(600);
        // 600 - 1,000 would be negative; the field stops at 0, which also means that no goal is
        // set.
        d.SpeedButton2->click();
    });
    w().Action("actWordCountSetTarget")->trigger();
    QCOMPARE(goals().FWordGoal, 0);
}

// Each row pairs the keys typed with the goal kept after OK. A refused character is dropped and
// the others still go in, so "12abc" gives 12 and "-300" gives 300.
void tst_GoalWindow::targetField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("goal");
    QTest::newRow("digits") << "1500" << 1500;
    QTest::newRow("far above a million") << "987654321" << 987654321;
    QTest::newRow("letters refused") << "12abc" << 12;
    QTest::newRow("only letters") << "words" << 77;
    QTest::newRow("minus refused") << "-300" << 300;
    // Eleven nines are typed and the goal ends at nine of them, 999,999,999, well inside a 32-bit
    // int.
    QTest::newRow("past the largest goal") << "99999999999" << 999999999;
}

// What a person types into the field: letters and a sign never get in.
void tst_GoalWindow::targetField()
{
    QFETCH(QString, typed);
    QFETCH(int, goal);
    goals().FWordGoal = 77;
    modal().ExpectFill<TfrmDLGWordCountSetTarget>([typed](TfrmDLGWordCountSetTarget& d) {
        // The field opens with the proposed 77, which is cleared so that the typed digits do not
        // join it. For "words" it stays, because that row expects refused letters to leave 77 as
        // it was.
        if (typed != "words")
            d.seTarget->clear();
        QTest::keyClicks(d.seTarget, typed);
    });
    w().Action("actWordCountSetTarget")->trigger();
    QCOMPARE(goals().FWordGoal, goal);
}

void tst_GoalWindow::stepsAndStatusBar()
{
    w().Action("actWordCountAdd1000")->trigger();
    QCOMPARE(goals().FWordGoal, 1000);
    // The trailing space of each "word " keeps the second batch from joining the first, so the
    // counts are 1,100 and then 2,500.
    type(QString("word ").repeated(1100));
    expectGoalMessage();
    w().tmrUpdateTimer();
    QCOMPARE(panel(6), QString("Left : -100"));
    type(QString("word ").repeated(1400));
    w().tmrUpdateTimer();
    // 1,000 - 2,500 gives -1,500. No second message is queued, since the flag set by the first
    // tick still holds.
    QCOMPARE(panel(6), QString("Left : -1,500"));

    // A goal below 1,000 stepped down ends at 0, not -400. The bar then says that there is no goal
    // and leaves the remainder empty.
    goals().FWordGoal = 600;
    w().Action("actWordCountSubtract1000")->trigger();
    QCOMPARE(goals().FWordGoal, 0);
    w().tmrUpdateTimer();
    QCOMPARE(panel(5), QString("No Goal Set"));
    QCOMPARE(panel(6), QString());
}

void tst_GoalWindow::progressDialog()
{
    // With the signals off, the later tick that finds 1,253 words against a goal of 1,000 opens no
    // message, which would need an expectation of its own.
    goals().SetAlertOptions({false, false, false, sound()});
    goals().FWordGoal = 4000;
    type(QString("w ").repeated(1250));
    w().tmrUpdateTimer();
    type("after the tick");   // the dialog shows the last tick's figures
    // Text, maximum and value are captured by copy, because the handler runs when the dialog
    // opens, after this lambda has returned.
    const auto expectProgress = [this](const QString& text, int max, int value) {
        modal().Expect<TfrmDLGWCProgress>([text, max, value](TfrmDLGWCProgress& d) {
            if (d.lblTarget->text() != text)
                QTest::qFail(qPrintable("label: " + d.lblTarget->text()), __FILE__, __LINE__);
            if (d.pbar->maximum() != max || d.pbar->value() != value)
                QTest::qFail(qPrintable(QString("bar %1 of %2").arg(d.pbar->value()).arg(d.pbar->maximum())),
                             __FILE__, __LINE__);
            return int(QDialog::Accepted);
        });
    };
    // 4,000 - 1,250 leaves 2,750; the three words typed after the tick are not counted yet. The
    // label is compared exactly, including its line breaks of \n followed by \r.
    expectProgress("Current : 1,250\n\rTarget : 4,000\n\rLeft To Do: 2,750", 4000, 1250);
    w().Action("actWordCountViewProgress")->trigger();
    QCOMPARE(modal().Shown.last().Title, QString("Target Progress"));

    // Passed: a full bar and a negative remainder.
    goals().FWordGoal = 1000;
    // This tick takes in the three late words: 1,250 + 3 = 1,253, which is 253 past the goal. The
    // bar's value stops at its maximum of 1,000.
    w().tmrUpdateTimer();
    expectProgress("Current : 1,253\n\rTarget : 1,000\n\rLeft To Do: -253", 1000, 1000);
    w().Action("actWordCountViewProgress")->trigger();
}

void tst_GoalWindow::alertOptionsWrittenAtOnce()
{
    const QString chosen = m_fx->File("mine.wav", "RIFF");
    // Cancel changes nothing, whatever was changed in the dialog.
    modal().Expect<TfrmDLGAlertOptions>([](TfrmDLGAlertOptions& d) {
        // The rows are in a fixed order: 0 is the message, 1 the tray notification, 2 the sound.
        d.chklbOptions->item(0)->setCheckState(Qt::Unchecked);
        d.feSoundFile->setText("/elsewhere.wav");
        return int(QDialog::Rejected);
    });
    w().Action("actWordCountAlertOptions")->trigger();
    QVERIFY(goals().FShowAlertOnGoal);
    QCOMPARE(goals().FGoalSound, sound());
    // There may be no settings file yet; if there is one, the cancelled path must not be in it.
    QVERIFY(!QFile::exists(m_fx->CfgPath()) || !testfiles::read(m_fx->CfgPath()).contains("elsewhere"));

    // OK: the dialog showed the options, in their order; the browse, default and play buttons
    // work; the fields and the settings file change at once.
    modal().Expect<TfrmDLGAlertOptions>([this, chosen](TfrmDLGAlertOptions& d) {
        QStringList items;
        for (int i = 0; i < d.chklbOptions->count(); ++i)
            items << d.chklbOptions->item(i)->text() + (d.chklbOptions->item(i)->checkState() == Qt::Checked ? "+" : "-");
        if (items != QStringList{"Show Alert Message+", "Show Tray Notification+", "Play Sound+"})
            QTest::qFail(qPrintable(items.join(',')), __FILE__, __LINE__);
        if (d.feSoundFile->text() != sound())
            QTest::qFail("the sound field", __FILE__, __LINE__);
        d.btnDefaultSound->click();
        if (d.feSoundFile->text() != TGoalController::DefaultGoalSound())
            QTest::qFail("the default button", __FILE__, __LINE__);
        // The browse button opens its file dialog from inside this handler, so the inner
        // expectation is queued here, just before the click.
        modal().ExpectFill<QFileDialog>([chosen](QFileDialog& f) {
            if (!f.nameFilters().contains("Microsoft WAV Files (*.wav)"))
                QTest::qFail(qPrintable(f.nameFilters().join(',')), __FILE__, __LINE__);
            f.selectFile(chosen);
        });
        d.btnBrowseSound->click();
        // Plays the path now in the field. It comes after the browse, so the one sound recorded is
        // the chosen file and not the default.
        d.btnDefaultSound1->click();
        d.chklbOptions->item(0)->setCheckState(Qt::Unchecked);
        d.chklbOptions->item(2)->setCheckState(Qt::Unchecked);
        return int(QDialog::Accepted);
    });
    // The file dialog is logged as well, so the options dialog is found by the index noted before
    // the trigger and not by last().
    const int first = int(modal().Shown.size());
    w().Action("actWordCountAlertOptions")->trigger();
    QCOMPARE(desk().Sound.Played, QStringList{chosen});
    QCOMPARE(modal().Shown.at(first).Title, QString("Word Count Alert Options"));
    QVERIFY(!goals().FShowAlertOnGoal);
    QVERIFY(goals().FShowNotificationOnGoal);
    QVERIFY(!goals().FPlaySoundOnGoal);
    QCOMPARE(goals().FGoalSound, chosen);
    // Each default given here is the opposite of the value expected, so a key missing from the
    // file fails the comparison.
    TBigIniFile cfg(m_fx->CfgPath());
    QCOMPARE(cfg.ReadText("Penwell", "GoalSound", ""), chosen);
    QCOMPARE(cfg.ReadBool("Penwell", "ShowAlertOnGoal", true), false);
    QCOMPARE(cfg.ReadBool("Penwell", "ShowNotificationOnGoal", false), true);
    QCOMPARE(cfg.ReadBool("Penwell", "PlaySoundOnGoal", true), false);

    // The next start reads them.
    m_fx->Finish();
    // The window goes before the new Start, so goals() then means another controller. init is not
    // run again to set the sound, so the values checked must come from the settings file.
    m_fx->Win.reset();
    m_fx->Start();
    QVERIFY(!goals().FShowAlertOnGoal);
    QCOMPARE(goals().FGoalSound, chosen);
}

void tst_GoalWindow::goalKeptByPenwellTextDocuments()
{
    TDocumentController& doc = w().Documents();
    const QString path = m_fx->Home.filePath("book.wrenTXT");
    w().Action("actFileNewPenwellDocument")->trigger();
    w().Pages().Editor(TEditorPages::pgWrenText).SetText("one two three");
    goals().FWordGoal = 0;
    w().Action("actWordCountAdd1000")->trigger();
    w().Action("actWordCountAdd1000")->trigger();
    // The new document has no file yet, so the save asks for one.
    modal().ExpectFill<QFileDialog>([path](QFileDialog& d) { d.selectFile(path); });
    w().Action("actFileSave")->trigger();
    // The default of -1 tells a missing key from a stored goal of 0. Two steps from 0 make 2,000.
    QCOMPARE(TBigIniFile(path).ReadInteger("Header", "WordCountGoal", -1), 2000);

    // A goal changed on the saved document is a change to save.
    QVERIFY(!doc.FModified);
    w().Action("actWordCountSubtract1000")->trigger();
    QVERIFY(doc.FModified);
    w().Action("actFileSave")->trigger();
    QCOMPARE(TBigIniFile(path).ReadInteger("Header", "WordCountGoal", -1), 1000);

    // Another kind of document keeps the goal it found; opening a Penwell text brings its own.
    const QString plain = m_fx->File("notes.txt", "plain words here");
    // Set by hand to show that opening the text file treats the two apart: the goal of 321 stays,
    // the reached flag is cleared.
    goals().FWordGoal = 321;
    goals().FGoalReached = true;
    QVERIFY(doc.OpenDocument(plain));
    QCOMPARE(goals().FWordGoal, 321);
    QVERIFY(!goals().FGoalReached);
    QVERIFY(!doc.FModified);
    w().Action("actWordCountAdd1000")->trigger();
    QVERIFY(!doc.FModified);   // a text file has no room for it
    QVERIFY(doc.OpenDocument(path));
    // The goal stood at 1,321 after the step on the text file; the 1,000 saved in the book
    // replaces it.
    QCOMPARE(goals().FWordGoal, 1000);
}

// Each chapter has its own goal; the one shown alerts on its own, and keeps what it was set to.
void tst_GoalWindow::chapterBringsItsGoal()
{
    // Both chapters have a goal of 3 on purpose: a flag that was cleared just when the goal's
    // value changed would pass unnoticed with different numbers. Chapter one begins with two
    // words, chapter two with one.
    const QString folio = m_fx->File("book.folio",
                                     "[{A}]\r\nTitle=One\r\nWordGoal=3\r\n\r\n[{A}_Content]\r\nCount=1\r\n1=a b\r\n\r\n"
                                     "[{B}]\r\nTitle=Two\r\nWordGoal=3\r\n\r\n[{B}_Content]\r\nCount=1\r\n1=c\r\n\r\n"
                                     "[ChapterList]\r\nCount=2\r\n1={A}\r\n2={B}\r\n");
    // Selecting a row in code is no mouse click, so the click handler is called directly to bring
    // up the chapter.
    const auto show = [this](int row) {
        w().lvFolio->clearSelection();
        w().lvFolio->topLevelItem(row)->setSelected(true);
        w().Projects().lvFolioClick();
    };
    w().LoadProject(folio);
    QCOMPARE(goals().FWordGoal, 3);
    // "a b" and " c" make three words. In chapter two, "c" and " d e" do the same.
    type(" c");
    expectGoalMessage();
    w().tmrUpdateTimer();
    QCOMPARE(messages(), 1);

    // The second chapter's goal, of the same size, is a goal of its own.
    show(1);
    QCOMPARE(goals().FWordGoal, 3);
    QVERIFY(!goals().FGoalReached);
    type(" d e");
    expectGoalMessage();
    w().tmrUpdateTimer();
    QCOMPARE(messages(), 2);
    w().Action("actWordCountAdd1000")->trigger();   // 1,003 for chapter two

    show(0);
    QCOMPARE(goals().FWordGoal, 3);
    show(1);
    QCOMPARE(goals().FWordGoal, 1003);
    // The changed goal has reached chapter two's own section of the folio file, while chapter one
    // still showed 3.
    QCOMPARE(TBigIniFile(folio).ReadInteger("{B}", "WordGoal", -1), 1003);
}

// Creates the application object and runs the slots. The .moc file has to be included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_GoalWindow)
#include "tst_GoalWindow.moc"
