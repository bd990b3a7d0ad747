// External tools in the real window, with small real programs written by the tests.

#include "Waits.h"
#include "WindowFixture.h"
#include "DocumentController.h"
#include "ExternalTools.h"
#include "ProjectController.h"
#include "SettingsFile.h"
#include "ToolController.h"
#include "uDLGExternalTools.h"
#include "uEditorPage.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <memory>

using namespace penwell;

class tst_ToolsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    TfrmMain& w() { return *m_fx->Win; }
    TScriptedModal& modal() { return m_fx->Modal(); }
    TEditorPage& memo() { return w().Pages().Editor(TEditorPages::pgPlainText); }
    QString program(const char* name, const QByteArray& script)
    {
        const QString path = m_fx->File(name, "#!/bin/sh\n" + script);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    void define(const TToolDefinition& tool)
    {
        w().Settings().Use([&](TBigIniFile& ini) {
            QStringList titles = ReadToolTitles(ini);
            titles << tool.Title;
            WriteToolTitles(ini, titles);
            WriteTool(ini, ToolSection(tool.Title), tool);
        });
    }
    // Opens the tools menu as the ribbon does; its items after Customize and the separator.
    QList<QAction*> menuItems()
    {
        QMenu* menu = w().Popup("popExternalTools");
        emit menu->aboutToShow();
        const QList<QAction*> all = menu->actions();
        [&] {
            QVERIFY(all.size() >= 2);
            QCOMPARE(all[0], w().Action("actToolsCustomize"));
            QVERIFY(all[1]->isSeparator());
        }();
        return all.mid(2);
    }
    void runTool(const QString& title)
    {
        for (QAction* a : menuItems())
            if (a->statusTip() == ToolSection(title)) {
                QCOMPARE(a->text(), QString(title).replace("&", "&&"));   // no access key
                a->trigger();
                return;
            }
        QFAIL(qPrintable("no menu item " + title));
    }
    // The message of a log line, without its time stamp.
    QString logged(int row)
    {
        const QString line = w().lbOutput->item(row)->text();
        return line.mid(line.indexOf(" : ") + 3);
    }
    void waitForTool() { modal().ExpectFill<TfrmDLGToolWait>([](TfrmDLGToolWait& d) { d.WaitForProgram(); }); }

private slots:
    void init()
    {
        m_fx = std::make_unique<TWindowFixture>();
        m_fx->Start();
    }
    void cleanup()
    {
        m_fx->Finish();
        m_fx.reset();
    }

    void waitedToolGetsPathAsOneArgumentAndDocumentIsReloaded();
    void toolNotWaitedFor();
    void projectReloadKeepsTheOutput();
    void bigOutputIsCapped();
    void cancelAndFailures();
    void dialogNeverOverwritesAnotherTool();
};

void tst_ToolsWindow::waitedToolGetsPathAsOneArgumentAndDocumentIsReloaded()
{
    QDir(m_fx->Home.path()).mkpath("my docs; x");
    const QString doc = m_fx->File("my docs; x/first \"draft\".txt", "old\n");
    QVERIFY(w().Documents().OpenDocument(doc));
    memo().SetText("typed\n");
    w().Documents().FModified = true;
    const QString args = m_fx->Home.filePath("args.txt");
    const QString exe = program("tool.sh", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + args.toUtf8() +
                                               "'\necho 'line one'\necho 'line two' >&2\n"
                                               "echo appended >> \"$2\"\npwd > '" + args.toUtf8() + ".cwd'\nexit 3\n");
    const QString dir = m_fx->Home.filePath("my docs; x") + "/";
    define({"Append & Tell", exe, "-x #EditorFile#", dir, true, true, false, true, false});

    waitForTool();
    runTool("Append & Tell");
    QCOMPARE(testfiles::read(args), "[-x]\n[" + doc.toUtf8() + "]\n");
    QCOMPARE(testfiles::read(args + ".cwd"), dir.chopped(1).toUtf8() + "\n");
    // Saved first, then the tool's change read back.
    QCOMPARE(memo().Text(), QString("typed\nappended\n"));
    QVERIFY(!w().Documents().FModified);
    QCOMPARE(logged(0), QString("External Tool - [Append & Tell] Executed, log below."));
    QCOMPARE(logged(1), QString(QFileInfo(doc).fileName() + " - Loaded!"));
    QCOMPARE(logged(2), QString("line one\nline two\n[exit code 3]"));
}

void tst_ToolsWindow::toolNotWaitedFor()
{
    const QString doc = m_fx->File("a b.txt", "text\n");
    QVERIFY(w().Documents().OpenDocument(doc));
    const QString out = m_fx->Home.filePath("detached.txt");
    const QString exe = program("bg.sh", "printf '%s|' \"$@\" > '" + out.toUtf8() + ".part'\nmv '" + out.toUtf8() +
                                             ".part' '" + out.toUtf8() + "'\n");
    define({"Background", exe, "#editordir# '#ProjectFile#'", "", false, false, false, false, false});
    const int before = w().lbOutput->count();
    runTool("Background");
    QCOMPARE(w().lbOutput->count(), before + 2);
    QCOMPARE(logged(0), QString("External Tool - [Background] Executed, log below."));
    QCOMPARE(logged(1), QString());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), testwaits::kEventMs);
    QCOMPARE(testfiles::read(out), m_fx->Home.path().toUtf8() + "/||");
}

void tst_ToolsWindow::projectReloadKeepsTheOutput()
{
    const QString project = m_fx->File("my book.penwell", "[Log]\r\nCount=1\r\n1=kept before\r\n");
    w().Projects().LoadProject(project);
    QCOMPARE(w().lbOutput->item(0)->text(), QString("kept before"));
    // The tool rewrites the project's log; the project read again brings that log, and the
    // tool's own output still shows on top of it.
    const QString exe = program("proj.sh", "printf '[Log]\\r\\nCount=1\\r\\n1=written by tool\\r\\n' > \"$1\"\n"
                                           "echo \"dir $2\"\n");
    define({"Project", exe, "#ProjectFile# #PROJECTDIR#", "", true, false, false, false, true});
    waitForTool();
    runTool("Project");
    QCOMPARE(logged(0), QString("External Tool - [Project] Executed, log below."));
    QCOMPARE(logged(1), "dir " + m_fx->Home.path() + "/\n[exit code 0]");
    QCOMPARE(w().lbOutput->item(2)->text(), QString("written by tool"));
}

void tst_ToolsWindow::bigOutputIsCapped()
{
    const QString exe = program("big.sh", "head -c 52428800 /dev/zero | tr '\\0' x\necho tail >&2\n");
    define({"Big", exe, "", "", true, false, false, false, false});
    w().Tools().OutputLimit = 1000;
    waitForTool();
    runTool("Big");
    QCOMPARE(logged(1), QString(1000, 'x') + "\n[... 52427805 more bytes of output not shown]\n[exit code 0]");
}

void tst_ToolsWindow::cancelAndFailures()
{
    // A program that would run for five minutes: Cancel stops it before it could end by itself,
    // and nothing is read back.
    const QString pidFile = m_fx->Home.filePath("pid");
    // It says "started" before it writes its number, so that once the number is there, so is
    // the output that Cancel must keep.
    const QString exe = program("hang.sh", "echo started\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 300\n");
    define({"Hang", exe, "", "", true, false, false, true, false});
    modal().ExpectFill<TfrmDLGToolWait>(
        [&](TfrmDLGToolWait&) {
            // The file is made before its number is written in it: wait for the number.
            QTRY_VERIFY_WITH_TIMEOUT(testfiles::read(pidFile).endsWith('\n'), testwaits::kEventMs);
        },
        QDialog::Rejected);
    QElapsedTimer clock;
    clock.start();
    runTool("Hang");
    QVERIFY(clock.elapsed() < 300000);
    const pid_t pid = testfiles::read(pidFile).trimmed().toInt();
    QVERIFY(pid > 0);
    QVERIFY(::kill(pid, 0) == -1 && errno == ESRCH);
    QCOMPARE(logged(1), QString("started\n[cancelled: the program was stopped]"));

    // A missing program: one line, nothing else happens.
    define({"Gone", m_fx->Home.filePath("gone.sh"), "", "", true, true, true, true, true});
    int before = w().lbOutput->count();
    runTool("Gone");
    QCOMPARE(w().lbOutput->count(), before + 1);
    QCOMPARE(logged(0), m_fx->Home.filePath("gone.sh") + " - Doesn't exist!");

    // A file that is no program: the start fails with a message and no log entry.
    const QString plain = m_fx->File("plain.txt", "not a program");
    define({"Plain", plain, "", "", true, false, false, false, false});
    QString warned;
    m_fx->Desk->Modal.Expect<TfrmDLGWarning>([&](TfrmDLGWarning& d) {
        warned = d.memMSG->toPlainText();
        return int(QDialog::Accepted);
    });
    before = w().lbOutput->count();
    runTool("Plain");
    QVERIFY2(warned.startsWith("The external tool could not be started:"), qPrintable(warned));
    QCOMPARE(w().lbOutput->count(), before);

    // A save the user cancels: the tool does not run.
    memo().SetText("untitled text");
    w().Documents().FFileName.clear();
    w().Documents().FModified = true;
    const QString ran = m_fx->Home.filePath("ran");
    define({"Needs Save", program("touch.sh", "touch '" + ran.toUtf8() + "'\n"), "", "", true, true, false, false, false});
    modal().Then(TScriptedModal::Cancel());   // the Save As dialog
    runTool("Needs Save");
    QCOMPARE(logged(0), QString("External Tool - [Needs Save] not run: the document was not saved."));
    QVERIFY(!QFile::exists(ran));
}

void tst_ToolsWindow::dialogNeverOverwritesAnotherTool()
{
    define({"Alpha", "/bin/a", "-a", "", true, false, false, false, false});
    define({"Beta", "/bin/b", "-b", "/tmp/", false, true, false, false, false});
    const auto read = [this](const QString& title) {
        TToolDefinition t;
        w().Settings().Use([&](TBigIniFile& ini) { t = ReadTool(ini, ToolSection(title)); });
        return t;
    };
    const auto titles = [this] {
        QStringList t;
        w().Settings().Use([&](TBigIniFile& ini) { t = ReadToolTitles(ini); });
        return t;
    };
    const TToolDefinition alpha = read("Alpha"), beta = read("Beta");
    TfrmDLGExternalTools d(modal(), w().Settings(), &w());
    const auto click = [&](int row) {
        d.lbTools->setCurrentRow(row);
        d.lbToolsClick();
    };
    d.FormShow();
    QCOMPARE(d.FEditIndex, 0);
    QCOMPARE(d.Fields(), alpha);

    // Add cancelled: the cleared fields belong to no tool and are stored nowhere.
    d.feEXEFilename->setText("/edited");
    modal().Then(TScriptedModal::Cancel());
    d.actToolsAddExecute();
    QCOMPARE(d.FEditIndex, -1);
    click(1);
    d.actToolsSaveCurrentExecute();
    QCOMPARE(read("Alpha"), alpha);
    QCOMPARE(read("Beta"), beta);
    QCOMPARE(d.Fields(), beta);

    // Titles are unique without regard to case.
    modal().Then(TScriptedModal::Type("ALPHA"));
    m_fx->ExpectWarning("That name isn't unique!");
    d.actToolsAddExecute();
    QCOMPARE(titles(), (QStringList{"Alpha", "Beta"}));

    // A new tool's fields go to it, not to the row that stood at the old position.
    modal().Then(TScriptedModal::Type("Gamma"));
    d.actToolsAddExecute();
    QCOMPARE(titles(), (QStringList{"Alpha", "Beta", "Gamma"}));
    QCOMPARE(d.FEditIndex, 2);
    QCOMPARE(d.txtTitle->text(), QString("Gamma"));
    d.feEXEFilename->setText("/bin/g");

    // Deleting a row above keeps the fields with their own tool.
    click(2);   // stores Gamma
    d.lbTools->setCurrentRow(0);
    d.lbToolsClick();   // shows Alpha
    m_fx->ExpectQuestion("Are you sure?", 6);
    d.actToolsDeleteExecute();
    QCOMPARE(titles(), (QStringList{"Beta", "Gamma"}));
    QCOMPARE(read("Alpha"), TToolDefinition{});
    QCOMPARE(d.FEditIndex, -1);
    click(1);
    QCOMPARE(d.Fields().EXEFilename, QString("/bin/g"));
    d.txtParams->setText("-g");
    m_fx->ExpectQuestion("Are you sure?", 6);
    {
        // Beta selected while the fields still show Gamma.
        const QSignalBlocker quiet(d.lbTools);
        d.lbTools->setCurrentRow(0);
    }
    d.actToolsDeleteExecute();
    QCOMPARE(d.FEditIndex, 0);
    d.actToolsSaveCurrentExecute();
    QCOMPARE(titles(), QStringList{"Gamma"});
    QCOMPARE(read("Gamma").Params, QString("-g"));
    QCOMPARE(read("Beta"), TToolDefinition{});

    // A rename moves the section; a clashing one is refused.
    modal().Then(TScriptedModal::Type("Delta"));
    d.actToolsAddExecute();
    click(0);
    d.txtTitle->setText("Renamed");
    click(1);
    QCOMPARE(titles(), (QStringList{"Renamed", "Delta"}));
    QCOMPARE(read("Gamma"), TToolDefinition{});
    QCOMPARE(read("Renamed").EXEFilename, QString("/bin/g"));
    d.txtTitle->setText("renamed");
    m_fx->ExpectWarning("That name isn't unique!");
    click(0);
    QCOMPARE(titles(), (QStringList{"Renamed", "Delta"}));
    QCOMPARE(read("Delta").Title, QString("Delta"));

    // OK keeps the shown edits; the menu shows the list at once.
    d.txtParams->setText("--ok");
    d.btnOK->click();
    QCOMPARE(read("Renamed").Params, QString("--ok"));
    QStringList shown;
    for (QAction* a : menuItems())
        shown << a->text();
    QCOMPARE(shown, (QStringList{"Renamed", "Delta"}));
}

QTEST_MAIN(tst_ToolsWindow)
#include "tst_ToolsWindow.moc"
