// The real main window, headless, with every dialog answered through the modal seam.

#include "WindowFixture.h"
#include "Dictionary.h"
#include "DocumentController.h"
#include "GoalController.h"
#include "EditorColours.h"
#include "OutputLog.h"
#include "Theme.h"
#include "ProjectController.h"
#include "uCalcDialogs.h"
#include "uDLGEditorFont.h"
#include "uEditorPage.h"
#include "uRibbon.h"
#include "udlgGoto.h"

#include <QAction>
#include <QColorDialog>
#include <QPushButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace penwell;

// Runs the real main window through TWindowFixture and checks it from outside, by triggering
// actions, typing keys and reading widgets, dialogs and the settings file. init() builds a new
// fixture and word list before each test, and cleanup() takes them down. A test first prepares
// files and queues dialog answers, then calls start(), because the window reads its settings and
// may ask questions while starting. Timer handlers are called directly, so a test need not wait
// for a tick to see titles, panels and menus refreshed. Closing the window writes the settings, so
// several tests end by reading that file back.
class tst_Main : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;
    // Full path of the word list the window loads at start. It is set once in initTestCase(),
    // while the file itself is written again for each test.
    QString m_dict;

    // Call this before start(). The folder is made here because on a first run the program has not
    // created it yet. The body holds whole "Key=value" lines, each ending in CRLF.
    void writeCfg(const QByteArray& body)
    {
        QDir().mkpath(m_fx->Home.filePath("Wren"));
        testfiles::write(m_fx->CfgPath(), "[Penwell]\r\n" + body);
    }
    // The reference refers to the window held in m_fx->Win, so it must not be used after
    // Win.reset() or a later start().
    TfrmMain& start(const QStringList& args = {}, bool show = true) { return m_fx->Start(args, show); }
    // close() makes the window write its settings, so the read has to come second. The window
    // object still exists afterwards.
    QByteArray closeAndReadCfg()
    {
        m_fx->Win->close();
        return testfiles::read(m_fx->CfgPath());
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstRunDefaults();
    void maximisedKeepsStoredSize();
    void closingMinimisedWritesNoSize();
    void lastFileQuestion();
    void commandLineArgument();
    void dictionary();
    void typingShowsModifiedAndCount();
    void paneCommandsAndCloseButtons();
    void autoSaveCommands();
    void everyShortcutReachesItsAction();
    void outputLog();
    void calculatorAndWordWrap();
    void menusFollowTheDocument();
    void shownEditorHasTheFocus();
    void unusableSettingsFile();
    void editorFontTakesAColour();
    void menuTitlesOpenWithTheirKeys();
    void darkThemeKeepsEveryPageReadable();
};

// The word list sits beside the test program and shares its base name: a program called
// tst_Main.exe gives tst_Main.dict. The application object must exist before these paths can be
// asked for, so this is done here and not in a member initialiser.
void tst_Main::initTestCase()
{
    m_dict = QCoreApplication::applicationDirPath() + "/" +
             QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".dict";
}

void tst_Main::init()
{
    m_fx = std::make_unique<TWindowFixture>();
    // The words are out of order, mix upper and lower case, and one ends in CRLF. The dictionary
    // test relies on this to see both the sorting and the removal of the stray carriage return.
    QVERIFY(testfiles::write(m_dict, "zebra\nApple\nmango\r\nbanana\n"));
}

void tst_Main::cleanup()
{
    m_fx->Finish();
    m_fx.reset();
    // The dictionary test may already have removed the file. remove() then just returns false,
    // which is ignored.
    QFile::remove(m_dict);
}

// No settings file is written here, so the window has to come up on its built-in defaults and then
// save them.
void tst_Main::firstRunDefaults()
{
    TfrmMain& w = start();
    QVERIFY(m_fx->Desk->Modal.Shown.isEmpty());
    QVERIFY(w.isMaximized());
    QVERIFY(w.FWordWrap);
    QVERIFY(w.Action("actSettingsWordWrap")->isChecked());
    QVERIFY(w.tmrAutoSave->isActive());
    // Milliseconds: 5 minutes * 60000 = 300000.
    QCOMPARE(w.tmrAutoSave->interval(), 300000);
    QVERIFY(w.tbMain->isVisible());
    QVERIFY(w.pnlProject->isHidden() && w.pnlSearch->isHidden());
    QCOMPARE(w.FEditorFont.family(), QString("Courier New"));
    QCOMPARE(w.FEditorFont.pointSize(), 10);
    QCOMPARE(w.FEditorFontColor, TColor(0));
    QCOMPARE(int(w.Pages().Shown()), 0);
    QVERIFY(w.Documents().FFileName.isEmpty());
    for (const char* folder : {"Wren", "Penwell/Snips", "Penwell/Templates"})
        QVERIFY(QDir(m_fx->Home.filePath(folder)).exists());

    const QByteArray cfg = closeAndReadCfg();
    QVERIFY2(cfg.startsWith("[Penwell]\r\nGoalSound="), cfg.constData());
    const QList<QByteArray> order = {"GoalSound", "PlaySoundOnGoal", "ShowNotificationOnGoal", "ShowAlertOnGoal",
                                     "LastFile", "WordWrap", "Font_Name", "Font_Color", "Font_Size",
                                     "AutoSaveEnabled", "BoilerWidth", "AutoSaveInterval", "Top", "Left",
                                     "ProjectPane", "SearchPane", "ProofEXE", "ViewRibbon", "Max"};
    // Each search starts just past the previous hit, so a key that is missing or out of order
    // gives -1 and fails. "[Penwell]" is 9 characters long, so GoalSound is found at 9 and the
    // next search starts at 10. Including the line break and "=" keeps a key from matching inside
    // a longer name. Other keys may stand between the listed ones.
    qsizetype at = 0;
    for (const QByteArray& key : order) {
        const qsizetype next = cfg.indexOf("\r\n" + key + "=", at);
        QVERIFY2(next >= at, key.constData());
        at = next + 1;
    }
    QVERIFY(cfg.contains("Font_Name=Courier New\r\nFont_Color=clBlack\r\nFont_Size=10\r\n"));
    QVERIFY(cfg.contains("Max=1\r\n"));
    // A maximised window has no normal size worth storing, so on a first run no Width is written.
    QVERIFY(!cfg.contains("\r\nWidth="));
}

// Closing while maximised must leave the earlier 700 by 500 in the file, not replace it with the
// size of the screen.
void tst_Main::maximisedKeepsStoredSize()
{
    writeCfg("Top=10\r\nLeft=20\r\nMax=1\r\nWidth=700\r\nHeight=500\r\n");
    TfrmMain& w = start();
    QVERIFY(w.isMaximized());
    const QByteArray cfg = closeAndReadCfg();
    QVERIFY(cfg.contains("Max=1\r\nWidth=700\r\nHeight=500\r\n"));
}

void tst_Main::closingMinimisedWritesNoSize()
{
    writeCfg("Top=5\r\nLeft=6\r\n");
    TfrmMain& w = start();
    // The file exists but has no Max key, and the window opens unmaximised. With no file at all it
    // opens maximised, as firstRunDefaults() checks.
    QVERIFY(!w.isMaximized());
    w.showMinimized();
    const QByteArray cfg = closeAndReadCfg();
    QVERIFY(cfg.contains("\r\nTop="));
    QVERIFY(cfg.contains("\r\nLeft="));
    // Position is still saved, but a minimised window says nothing useful about size or the
    // maximised state, so those keys are left out altogether.
    QVERIFY2(!cfg.contains("\r\nMax=") && !cfg.contains("\r\nWidth=") && !cfg.contains("\r\nHeight="), cfg.constData());
}

void tst_Main::lastFileQuestion()
{
    const QString last = m_fx->Home.filePath("chapter one.txt");
    testfiles::write(last, "text");
    writeCfg("LastFile=" + last.toUtf8() + "\r\n");
    // The question is asked inside start(), so the answer has to be queued before it.
    m_fx->Desk->Modal.Then(TScriptedModal::No());
    TfrmMain& w = start();
    QCOMPARE(m_fx->Desk->Modal.Shown.size(), 1);
    QCOMPARE(m_fx->Desk->Modal.Shown[0].Kind, QString("frmAsk"));
    // The question shows the bare file name, not the full path. The line break is "\n\r", in that
    // order, and the comparison is exact.
    QCOMPARE(m_fx->Desk->Modal.Shown[0].Text, QString("Open last opened file?\n\rchapter one.txt"));
    QCOMPARE(int(w.Pages().Shown()), 0);
    QVERIFY(w.Documents().FFileName.isEmpty());
    m_fx->Win.reset();

    // A last file that vanished is not offered.
    QFile::remove(last);
    // Shown keeps growing across windows of one fixture. Clearing it makes the next check speak
    // for the second start alone.
    m_fx->Desk->Modal.Shown.clear();
    start();
    QVERIFY(m_fx->Desk->Modal.Shown.isEmpty());
}

void tst_Main::commandLineArgument()
{
    // The path does not exist, and the warning appears during start(), so it is expected
    // beforehand.
    m_fx->ExpectWarning("That file doesn't exist!");
    TfrmMain& w = start({"/nowhere/Book.FOLIO"});
    QVERIFY(w.Documents().FLastFile.isEmpty());   // a project, not a document
    // The upper-case extension is still recognised as a project, and the path is kept although the
    // file could not be found.
    QCOMPARE(w.Projects().FProjectFile, QString("/nowhere/Book.FOLIO"));
    m_fx->Win.reset();
    const QString doc = m_fx->Home.filePath("notes.txt");
    testfiles::write(doc, "a note\n");
    TfrmMain& w2 = start({doc});
    QCOMPARE(w2.Documents().FLastFile, doc);
    QCOMPARE(w2.Documents().FFileName, doc);
    QCOMPARE(w2.Pages().Editor(TEditorPages::Page(0)).Text(), QString("a note\n"));
    QVERIFY(closeAndReadCfg().contains("LastFile=" + doc.toUtf8() + "\r\n"));
}

void tst_Main::dictionary()
{
    {
        // The window is created but not shown, since the dictionary is loaded either way. The
        // inner block ends the life of this reference before the window is destroyed.
        TfrmMain& w = start({}, false);
        // Sorting ignores case: by plain character code "Zebra" would come before "apple". "mango"
        // must have lost its carriage return to match.
        QCOMPARE(w.Dictionary().FDictionary(), (QStringList{"Apple", "banana", "mango", "zebra"}));
        // One code per word, in the order of the sorted words. For "banana" the B is kept, the two
        // n's give 5 and 5 because a vowel parts them, and a 0 fills up to four places: B550. In
        // "Apple" the double p counts once, giving A140.
        QCOMPARE(w.Dictionary().FDictionarySoundex(), (QStringList{"A140", "B550", "M520", "Z160"}));
        QVERIFY(w.Action("actSelectionCheckWord")->isEnabled());
    }
    m_fx->Win.reset();
    // The list is read at start, so the file must be gone before the next window is made.
    QFile::remove(m_dict);
    TfrmMain& w = start({}, false);
    QCOMPARE(m_fx->Desk->Modal.Shown.size(), 1);
    QCOMPARE(m_fx->Desk->Modal.Shown[0].Kind, QString("frmDLGWarning"));
    QCOMPARE(m_fx->Desk->Modal.Shown[0].Title, QString("Penwell"));
    QCOMPARE(m_fx->Desk->Modal.Shown[0].Text, QString("Dictionary Missing"));
    QVERIFY(!w.Action("actSelectionCheckWord")->isEnabled());
    QVERIFY(w.Dictionary().FDictionary().isEmpty());
}

void tst_Main::typingShowsModifiedAndCount()
{
    TfrmMain& w = start();
    // The tick is what refreshes the title and status panels, so it is called by hand before they
    // are read.
    w.tmrUpdateTimer();
    QCOMPARE(w.windowTitle(), QString("Penwell :: (Untitled)"));
    QCOMPARE(w.sbarPanels[3]->text(), QString());
    QCOMPARE(w.sbarPanels[5]->text(), QString("No Goal Set"));
    w.Pages().memEdit->setFocus();
    QTest::keyClicks(w.Pages().memEdit, "Hello, world! (again)");
    QTest::keyClick(w.Pages().memEdit, Qt::Key_Return);
    QTest::keyClicks(w.Pages().memEdit, "well-known");

    w.tmrUpdateTimer();
    QCOMPARE(w.windowTitle(), QString("Penwell :: (Untitled) - Modified"));
    QCOMPARE(w.sbarPanels[2]->text(), QString("Modified"));
    // "Hello, world! (again)" is three words and "well-known" counts as one, which makes 4.
    // Punctuation and brackets add nothing.
    QCOMPARE(w.sbarPanels[4]->text(), QString("Current : 4"));
    QCOMPARE(w.sbarPanels[0]->text(), QString("10"));   // memo columns count from 0
    // The line also counts from 0: the caret is on the second line, so the panel shows 1.
    QCOMPARE(w.sbarPanels[1]->text(), QString("1"));
    QVERIFY(w.tmrUpdate->isActive());

    // Goal alerts: once, with all three signals.
    w.Goals().FWordGoal = 5;
    QTest::keyClicks(w.Pages().memEdit, " five");
    m_fx->ExpectWarning("You have reached your goal!");
    w.tmrUpdateTimer();
    QCOMPARE(m_fx->Desk->Tray.Notices.size(), 1);
    QCOMPARE(m_fx->Desk->Tray.Notices[0].second, QString("You have reached your goal!"));
    QCOMPARE(m_fx->Desk->Modal.Shown.last().Text, QString("You have reached your goal!"));
    // The goal is still met on this tick. The number of notices must stay at 1, or the user would
    // be alerted on each tick.
    w.tmrUpdateTimer();
    QCOMPARE(m_fx->Desk->Tray.Notices.size(), 1);
    QCOMPARE(w.sbarPanels[6]->text(), QString("Left : 0"));
}

void tst_Main::paneCommandsAndCloseButtons()
{
    TfrmMain& w = start();
    QAction* view = w.Action("actViewProjectPane");
    // A different tab is chosen first, so the check below proves that showing the pane returns to
    // tab 0.
    w.pcProject->setCurrentIndex(2);
    view->trigger();
    QVERIFY(w.pnlProject->isVisible());
    QCOMPARE(w.pcProject->currentIndex(), 0);
    w.tmrUpdateTimer();
    QCOMPARE(w.stProject->text(), QString("Project Pane"));
    w.btnCloseProjectPane->click();
    QVERIFY(w.pnlProject->isHidden());
    QVERIFY(view->isChecked());          // until the next tick
    // The close button hides the pane without touching the action. The tick brings the check mark
    // into line with the pane, so the next trigger starts from a matching state.
    w.tmrUpdateTimer();
    QVERIFY(!view->isChecked());
    view->trigger();
    QVERIFY(w.pnlProject->isVisible());

    w.Action("actViewSearchPane")->trigger();
    QVERIFY(w.pnlSearch->isVisible());
    // The pane's caption follows the chosen tab, but not before the tick.
    w.pcSearchPane->setCurrentIndex(1);
    w.tmrUpdateTimer();
    QCOMPARE(w.stSearchPane->text(), QString("Tool/Log Output"));
    w.btnCloseSearch->click();
    w.tmrUpdateTimer();
    QVERIFY(!w.Action("actViewSearchPane")->isChecked());

    w.Action("actViewRibbon")->trigger();
    QVERIFY(w.tbMain->isHidden());

    // Project commands only with a project file.
    QVERIFY(!w.Action("actProjectSave")->isEnabled());
    // Setting the field is enough to enable the commands on the next tick. Nothing is loaded, so
    // the path need not exist.
    w.Projects().FProjectFile = "/p/a.penwell";
    w.tmrUpdateTimer();
    QVERIFY(w.Action("actProjectSave")->isEnabled());
    QCOMPARE(w.stProject->text(), QString("a.penwell"));
    QCOMPARE(w.windowTitle(), QString("Penwell :: (Untitled) :: [a.penwell]"));
}

void tst_Main::autoSaveCommands()
{
    TfrmMain& w = start();
    // The function runs while the dialog is open, so it can check the captions and the limits as
    // well as fill in the value. The goto dialog is reused here with other texts.
    m_fx->Modal().ExpectFill<TfrmDLGGoto>([](TfrmDLGGoto& g) {
        QCOMPARE(g.windowTitle(), QString("Auto Save Interval"));
        QCOMPARE(g.lblLine->text(), QString("Interval (Mins) : "));
        QCOMPARE(g.seLine->value(), 5);
        // The box holds values to 1 through 360: 0 becomes 1 and 361 becomes 360. The final 12 is
        // what the dialog hands back.
        g.seLine->setValue(0);
        QCOMPARE(g.seLine->value(), 1);
        g.seLine->setValue(361);
        QCOMPARE(g.seLine->value(), 360);
        g.seLine->setValue(12);
    });
    w.Action("actSettingsAutoSaveInterval")->trigger();
    QCOMPARE(w.FAutoSaveInterval, 12);
    QCOMPARE(w.tmrAutoSave->interval(), 12 * 60000);
    // The dialog is filled with 30 but rejected, so the interval must stay at 12.
    m_fx->Modal().ExpectFill<TfrmDLGGoto>([](TfrmDLGGoto& g) { g.seLine->setValue(30); }, QDialog::Rejected);
    w.Action("actSettingsAutoSaveInterval")->trigger();
    QCOMPARE(w.FAutoSaveInterval, 12);

    w.Action("actSettingsAutoSaveToggle")->trigger();
    QVERIFY(!w.FAutoSaveEnabled);
    QVERIFY(!w.tmrAutoSave->isActive());
    QCOMPARE(m_fx->Desk->Tray.Notices.last().second, QString("Auto Save Disabled"));
    w.Action("actSettingsAutoSaveToggle")->trigger();
    QVERIFY(w.tmrAutoSave->isActive());
    QCOMPARE(m_fx->Desk->Tray.Notices.last().second, QString("Auto Save Enabled"));

    // An untitled document is never auto-saved.
    const int notices = int(m_fx->Desk->Tray.Notices.size());
    // Calling the handler directly stands for the interval running out. An unchanged number of
    // notices shows that nothing was announced as saved.
    w.tmrAutoSaveTimer();
    QCOMPARE(int(m_fx->Desk->Tray.Notices.size()), notices);
    QVERIFY(closeAndReadCfg().contains("AutoSaveEnabled=1\r\nBoilerWidth=225\r\nAutoSaveInterval=12\r\n"));
}

void tst_Main::everyShortcutReachesItsAction()
{
    TfrmMain& w = start();
    // Shortcuts are delivered to the active window, so sending keys earlier could lose them.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.Projects().FProjectFile = "/p/a.penwell";   // enables the project commands
    w.tmrUpdateTimer();
    const QStringList skipped = {"actApplicationExit"};   // would end the test's window
    int checked = 0;
    for (QAction* a : w.actions()) {
        const QKeySequence keys = a->shortcut();
        if (keys.isEmpty() || !a->isEnabled() || skipped.contains(a->objectName()))
            continue;
        // Answer whatever the command opens.
        for (int i = 0; i < 3; ++i)
            m_fx->Desk->Modal.Then(TScriptedModal::Cancel());
        w.Pages().memEdit->setFocus();
        QSignalSpy spy(a, &QAction::triggered);
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &w, keys);
        // Exactly one signal is required. If two enabled actions share a key, Qt treats the
        // shortcut as ambiguous and triggers neither, so the count would be 0.
        QVERIFY2(spy.count() == 1, qPrintable(a->objectName() + " " + keys.toString()));
        ++checked;
        m_fx->Desk->Modal.ClearScript();
        // Some commands switch the page or hide the window. Both are put back, because memEdit has
        // to be visible to take the focus for the next shortcut.
        if (int(w.Pages().Shown()) != 0)
            w.Pages().Show(TEditorPages::Page(0));
        if (!w.isVisible())
            w.show();
    }
    // Skipped actions pass silently, so this lower bound keeps the test from succeeding with
    // hardly anything checked.
    QVERIFY2(checked > 40, qPrintable(QString::number(checked)));
}

void tst_Main::outputLog()
{
    TfrmMain& w = start();
    w.OutputLog().AddOutputLine("first - Loaded!");
    w.OutputLog().AddOutputLine("second - Saved!");
    QCOMPARE(w.lbOutput->count(), 2);
    // New lines go in at the top. The text is compared at its end because the log may put
    // something before the message.
    QVERIFY(w.lbOutput->item(0)->text().endsWith("second - Saved!"));

    // Closing the question by its close box must count as No and keep both lines.
    for (auto answer : {TScriptedModal::No(), TScriptedModal::CloseBox()}) {
        m_fx->Desk->Modal.Then(answer);
        w.btnClearOutputClick();
        QCOMPARE(w.lbOutput->count(), 2);
    }
    QCOMPARE(m_fx->Desk->Modal.Shown.last().Text, QString("Are you sure?"));

    // The name is given without an extension; the export adds ".log".
    const QString target = m_fx->Home.filePath("log");
    m_fx->Modal().ExpectFill<QFileDialog>([&](QFileDialog& d) {
        QCOMPARE(d.windowTitle(), QString("Export Output Log to..."));
        d.selectFile(target);
    });
    w.btnSaveOutputClick();
    const QByteArray log = testfiles::read(target + ".log");
    const QList<QByteArray> lines = log.split('\n');
    // Two lines that each end in CRLF split into three parts at '\n', the last one empty. The '\r'
    // stays on the first two.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith("second - Saved!\r"));
    QVERIFY(lines[1].endsWith("first - Loaded!\r"));

    m_fx->Desk->Modal.Then(TScriptedModal::Yes());
    w.btnClearOutputClick();
    QCOMPARE(w.lbOutput->count(), 0);
}

void tst_Main::calculatorAndWordWrap()
{
    TfrmMain& w = start();
    // German writes a decimal comma, so 1/2 must arrive in the document as "0,5". The default
    // locale is global to the process and is set back right after the command, before later code
    // formats numbers.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_fx->Modal().ExpectFill<TfrmDLGCalculator>([](TfrmDLGCalculator& calc) {
        for (const char* key : {"1", "/", "2"})
            calc.Press(key);
    });
    w.Action("actToolsCalculator")->trigger();
    QLocale::setDefault(QLocale::c());
    QCOMPARE(w.Pages().Editor(TEditorPages::Page(0)).Text(), QString("0,5"));

    // Word wrap switches the shown memo only.
    QCOMPARE(w.Pages().memEdit->wrapMode(), QsciScintilla::WrapWord);
    w.Action("actSettingsWordWrap")->trigger();
    QVERIFY(!w.FWordWrap);
    QCOMPARE(w.Pages().memEdit->wrapMode(), QsciScintilla::WrapNone);
    // This page was not shown when the action ran, so it keeps its wrapping.
    QCOMPARE(w.Pages().memWrenText->wrapMode(), QsciScintilla::WrapWord);
}

void tst_Main::menusFollowTheDocument()
{
    TfrmMain& w = start();
    QMenu* ctd = w.MainMenuOf("mnuCTD");
    QMenu* highlighter = w.MainMenuOf("mnuHighlighter");
    // The upper-case extension must be recognised too. Only the name is set, and the menus follow
    // it on the next tick without any file being read.
    w.Documents().FFileName = "/d/NOTES.CTD";
    w.tmrUpdateTimer();
    QVERIFY(ctd->menuAction()->isVisible());
    QVERIFY(!highlighter->menuAction()->isVisible());
    QVERIFY(w.Action("actFolioTitle")->isEnabled());
    w.Documents().FFileName.clear();    // untitled: the menus keep their state
    w.tmrUpdateTimer();
    QVERIFY(ctd->menuAction()->isVisible());
    w.Pages().Show(TEditorPages::Page(4));
    // The name is given again because it was cleared above, and with an untitled document the tick
    // would leave the menus as they were.
    w.Documents().FFileName = "/d/a.txt";
    w.tmrUpdateTimer();
    QVERIFY(highlighter->menuAction()->isVisible());
    QVERIFY(!ctd->menuAction()->isVisible());
    QVERIFY(!w.Action("actFolioTitle")->isEnabled());
    QCOMPARE(w.sbarPanels[0]->text(), QString("1"));   // source editors count from 1
}

// Keys typed after start, after a new or opened document and after a page switch reach the
// shown editor without a click.
void tst_Main::shownEditorHasTheFocus()
{
    TfrmMain& w = start();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.Pages().memEdit);
    QTest::keyClicks(QApplication::focusWidget(), "typed at once");
    QCOMPARE(w.Pages().Editor(TEditorPages::pgPlainText).Text(), QString("typed at once"));

    // Typing marked the document as modified. No dialog answer is queued for the next command, so
    // the mark is cleared first.
    w.Documents().FModified = false;
    w.Action("actFileNewRTFDocument")->trigger();
    QCOMPARE(QApplication::focusWidget(), w.Pages().rtfEdit);

    // Focus is moved to the log list on purpose. Otherwise the check below could pass without
    // OpenDocument() having set the focus.
    w.lbOutput->setFocus();
    QVERIFY(w.Documents().OpenDocument(m_fx->File("main.c", "int x;\n")));
    QCOMPARE(QApplication::focusWidget(), w.Pages().synCode);

    w.lbOutput->setFocus();
    w.Pages().Show(TEditorPages::pgWrenText);
    QCOMPARE(QApplication::focusWidget(), w.Pages().memWrenText);
    m_fx->Win.reset();

    // A file named on the command line.
    TfrmMain& w2 = start({m_fx->File("notes.txt", "a note\n")});
    QVERIFY(QTest::qWaitForWindowActive(&w2));
    QCOMPARE(QApplication::focusWidget(), w2.Pages().memEdit);
}

// A settings file that cannot be read or written is reported once and the program goes on.
void tst_Main::unusableSettingsFile()
{
    // A folder at this path cannot be opened as a file, so reading at start and writing at close
    // both fail.
    QVERIFY(QDir().mkpath(m_fx->CfgPath()));   // a folder where the file should be
    m_fx->ExpectWarning("Unable to read file " + m_fx->CfgPath() + ": it is a folder");
    TfrmMain& w = start();
    QVERIFY(w.isMaximized());   // the defaults
    // These two opens lead to further use of the settings. Just one warning was expected, so they
    // must go through without another.
    QVERIFY(w.Documents().OpenDocument(m_fx->File("a.txt", "text\n")));   // recent list
    QVERIFY(w.Documents().OpenDocument(m_fx->File("b.log", "log\n")));    // highlighter memory
    w.popOpenMRUPopup();
    QVERIFY(w.Popup("popOpenMRU")->actions().isEmpty());
    m_fx->Win->close();   // the same problem again: not shown a second time
    QCOMPARE(m_fx->Desk->Modal.Shown.size(), 1);
    m_fx->Win.reset();
    // The path has to be free again, or the next window would start with the same problem.
    QVERIFY(QDir(m_fx->CfgPath()).removeRecursively());

    // Usable at start, not at close: told at close.
    start();
    // This succeeds only while no file of that name exists, so it also shows that starting alone
    // does not write the settings.
    QVERIFY(QDir().mkpath(m_fx->CfgPath()));
    m_fx->ExpectWarning({});
    m_fx->Win->close();
    QVERIFY(m_fx->Desk->Modal.Shown.last().Text.contains(m_fx->CfgPath()));
}

void tst_Main::editorFontTakesAColour()
{
    TfrmMain& w = start();
    m_fx->Modal().Expect<TfrmDLGEditorFont>([this](TfrmDLGEditorFont& d) {
        // The colour dialog opens from within the font dialog, so its answer is registered here,
        // just before the click that needs it. Both functions return the result code their dialog
        // ends with.
        m_fx->Modal().Expect<QColorDialog>([](QColorDialog& c) {
            c.setCurrentColor(QColor(200, 0, 0));
            return int(QDialog::Accepted);
        });
        d.btnFontColor->click();
        return int(QDialog::Accepted);
    });
    w.Action("actSettingsFont")->trigger();
    QCOMPARE(w.FEditorFontColor, TColor(200));   // red in the low byte
    // Scintilla also keeps red in the low byte, so the same 200 comes back from the editor without
    // conversion.
    QCOMPARE(w.Pages().memEdit->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 0ul), 200l);   // style 0: plain text
    // 200 is C8 in hexadecimal, written with eight digits. Black is saved by name instead, as
    // firstRunDefaults() checks.
    QVERIFY(closeAndReadCfg().contains("Font_Color=$000000C8\r\n"));
}

// Highlighter and Help share H; while Highlighter is hidden, Alt+H opens Help.
void tst_Main::menuTitlesOpenWithTheirKeys()
{
    TfrmMain& w = start();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.tmrUpdateTimer();
    QVERIFY(!w.MainMenuOf("mnuHighlighter")->menuAction()->isVisible());
    // The key goes to the focused editor, as it would from a user, so this also shows that the
    // editor does not swallow Alt+H.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
    QApplication::processEvents();
    QMenu* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(open);
    QCOMPARE(open->title(), QString("&Help"));
    // An open popup holds on to the keyboard and mouse, so it is closed before the window goes
    // away.
    open->close();
}

void tst_Main::darkThemeKeepsEveryPageReadable()
{
    writeCfg("Theme=Dark\r\n");
    TfrmMain& w = start();
    const QColor darkBase = DarkPalette().color(QPalette::Base);
    // Asks the editor itself for a style's colour and unpacks it with red in the low byte:
    // 0x0000C8 becomes QColor(200, 0, 0).
    const auto colour = [](QsciScintilla* e, unsigned int message, int style) {
        const long bgr = e->SendScintilla(message, static_cast<unsigned long>(style));
        return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
    };
    // Body text on every memo and source page, then every style of a busy highlighter.
    TEditorPages& pages = w.Pages();
    for (QsciScintilla* e : {pages.memEdit, pages.synEdit, pages.memWrenText, pages.synCode, pages.memBoiler}) {
        const QColor paper = colour(e, QsciScintillaBase::SCI_STYLEGETBACK, 0);
        // Checking the paper first matters: the contrast below is measured against it and would
        // mean little on a page that had stayed light.
        QCOMPARE(paper, darkBase);
        const double contrast = ContrastRatio(colour(e, QsciScintillaBase::SCI_STYLEGETFORE, 0), paper);
        QVERIFY2(contrast >= 4.5, qPrintable(e->objectName() + QString(": %1").arg(contrast)));
    }
    for (const char* highlighter : {"actHighCPP", "actHighHTML", "actHighInno", "actHighPas"}) {
        // The page is shown before the highlighter is chosen, since the colours are then read from
        // synCode.
        pages.Show(TEditorPages::pgCodeEditor);
        w.Action(highlighter)->trigger();
        for (int style = 0; style < 128; ++style) {
            if (style >= 32 && style <= 39)
                continue;   // the margins, braces and indent guides, not text
            const QColor fore = colour(pages.synCode, QsciScintillaBase::SCI_STYLEGETFORE, style);
            const QColor back = colour(pages.synCode, QsciScintillaBase::SCI_STYLEGETBACK, style);
            if (back != darkBase)
                continue;   // a style the highlighter gives its own background
            QVERIFY2(ContrastRatio(fore, back) >= 4.5, qPrintable(QString("%1 style %2: %3 on %4").arg(highlighter).arg(style).arg(fore.name(), back.name())));
        }
    }
    // A rich document keeps its own colours, which were chosen for white paper.
    QCOMPARE(pages.rtfEdit->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(pages.rtfEdit->palette().color(QPalette::Text), QColor(Qt::black));
    // Chosen while running, the editors change with it.
    w.Action("actSettingsThemeLight")->trigger();
    // Reading the colour back from the editor shows that the change reached an existing page
    // without a restart.
    QCOMPARE(colour(pages.memEdit, QsciScintillaBase::SCI_STYLEGETBACK, 0), LightPalette().color(QPalette::Base));
    w.Action("actSettingsThemeDark")->trigger();
    QCOMPARE(colour(pages.memEdit, QsciScintillaBase::SCI_STYLEGETBACK, 0), darkBase);
    QVERIFY(w.Action("actSettingsThemeDark")->isChecked() && !w.Action("actSettingsThemeLight")->isChecked());
    QVERIFY(closeAndReadCfg().contains("\r\nTheme=Dark\r\n"));
    // ApplyTheme() is not tied to one window, so the system theme is put back and dark does not
    // stay on after this test.
    ApplyTheme(TTheme::System);
}

// Unlike the command line test, this one creates widgets, so it needs the main function that sets
// up a QApplication first.
QTEST_MAIN(tst_Main)
#include "tst_Main.moc"
