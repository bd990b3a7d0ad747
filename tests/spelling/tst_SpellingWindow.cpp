// Spelling as you type in the real window: typing marks a misspelling after a pause, the
// right click offers its suggestions above the usual menu, the source page is never marked,
// and the setting switches it off, clears the marks and is kept in the settings file.

#include "Waits.h"
#include "WindowFixture.h"
#include "SpellingController.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <memory>

using namespace penwell;

class tst_SpellingWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    static QPoint pointOf(QsciScintilla* editor, long byte)
    {
        return QPoint(int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, byte)) + 2,
                      int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, byte)) + 4);
    }
    // Right-clicks the editor at `at` and returns the menu that came up.
    static QMenu* rightClick(QsciScintilla* editor, const QPoint& at)
    {
        emit editor->customContextMenuRequested(at);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    QString marks(TEditorPages::Page page) { return m_fx->Win->Spelling().MarkedWords(page).join('|'); }

private slots:
    void init() { m_fx = std::make_unique<TWindowFixture>(); }
    void cleanup()
    {
        m_fx->Finish();
        m_fx.reset();
    }

    void typedMisspellingMarkedAndCorrectedFromTheMenu();
    void sourcePageNeverMarked();
    void settingSwitchesOffAndIsKept();
};

void tst_SpellingWindow::typedMisspellingMarkedAndCorrectedFromTheMenu()
{
    TfrmMain& w = m_fx->Start();
    QsciScintilla* memo = w.Pages().memEdit;
    QCOMPARE(w.Pages().Shown(), TEditorPages::pgPlainText);
    memo->setFocus();
    QTest::keyClicks(memo, "I wrote teh letter");
    QTRY_COMPARE_WITH_TIMEOUT(marks(TEditorPages::pgPlainText), QString("teh"), testwaits::kEventMs);

    QMenu* menu = rightClick(memo, pointOf(memo, 9));
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QString("popSpelling"));
    QVERIFY(menu->actions().contains(w.Action("actEditCut")));
    QAction* the = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == "mnuSpellingSuggestion" && a->text() == "the")
            the = a;
    QVERIFY(the);
    menu->hide();
    the->trigger();
    QCOMPARE(memo->text(), QString("I wrote the letter"));
    QCOMPARE(marks(TEditorPages::pgPlainText), QString());

    // A right word gets the usual menu.
    menu = rightClick(memo, pointOf(memo, 3));
    QVERIFY(menu);
    QCOMPARE(menu, w.Popup("popEditors"));
    menu->hide();
}

void tst_SpellingWindow::sourcePageNeverMarked()
{
    const QString path = m_fx->File("wrong.c", "int mian() { retrun wrng; }\n");
    TfrmMain& w = m_fx->Start({path});
    QCOMPARE(w.Pages().Shown(), TEditorPages::pgCodeEditor);
    QsciScintilla* code = w.Pages().synCode;
    code->setFocus();
    QTest::keyClicks(code, " teh");
    QTest::qWait(TSpellingController::kTypingDelayMs * 2);
    QCOMPARE(marks(TEditorPages::pgCodeEditor), QString());
    QMenu* menu = rightClick(code, pointOf(code, 5));
    QVERIFY(menu);
    QCOMPARE(menu, w.Popup("popEditors"));
    menu->hide();
}

void tst_SpellingWindow::settingSwitchesOffAndIsKept()
{
    TfrmMain* w = &m_fx->Start();
    QAction* setting = w->Action("actSettingsSpelling");
    QVERIFY(setting->isCheckable() && setting->isChecked());
    QMenu* settings = w->menuBar()->findChild<QMenu*>("mnuSettings");
    QVERIFY(settings && settings->actions().contains(setting));
    w->Pages().memEdit->setFocus();
    QTest::keyClicks(w->Pages().memEdit, "wrng words");
    QTRY_COMPARE_WITH_TIMEOUT(marks(TEditorPages::pgPlainText), QString("wrng"), testwaits::kEventMs);

    setting->trigger();
    QVERIFY(!setting->isChecked());
    QCOMPARE(marks(TEditorPages::pgPlainText), QString());
    w->Documents().FModified = false;
    w->close();
    QVERIFY(testfiles::read(m_fx->CfgPath()).contains("\r\nSpelling=0\r\n"));

    // The next start keeps it off: typing is not marked.
    m_fx->Win.reset();
    w = &m_fx->Start();
    QVERIFY(!w->Action("actSettingsSpelling")->isChecked());
    w->Pages().memEdit->setFocus();
    QTest::keyClicks(w->Pages().memEdit, "wrng again");
    QTest::qWait(TSpellingController::kTypingDelayMs * 2);
    QCOMPARE(marks(TEditorPages::pgPlainText), QString());

    // On again from the menu: the shown page is marked at once.
    w->Action("actSettingsSpelling")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(marks(TEditorPages::pgPlainText), QString("wrng"), testwaits::kEventMs);
    w->Documents().FModified = false;
    w->close();
    QVERIFY(testfiles::read(m_fx->CfgPath()).contains("\r\nSpelling=1\r\n"));
    m_fx->Win.reset();
}

QTEST_MAIN(tst_SpellingWindow)
#include "tst_SpellingWindow.moc"
