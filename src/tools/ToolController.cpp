/*
 * Fills the external tools menu and runs the tool that is picked there. A run reads the definition
 * from the settings at that moment, checks the program file, saves the document and project if the
 * tool asks for it, builds the arguments, and then either waits with a dialog while output is
 * captured or starts the program detached. Reloads and the closing log lines come last, and a
 * failed check, save or start ends the run before them.
 */
#include "ToolController.h"

#include "DocumentController.h"
#include "OutputLog.h"
#include "ProjectController.h"
#include "SettingsFile.h"
#include "ThemeIcon.h"
#include "uAsk.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uWarning.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "uDLGExternalTools.h"

namespace penwell {

namespace {

const QString kCaption = QStringLiteral("Penwell");

// "Build & Run" becomes "Build && Run", which Qt shows with one ampersand; a single one would mark
// a shortcut letter.
QString menuText(QString title)
{
    return title.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

TfrmDLGToolWait::TfrmDLGToolWait(QProcess& process, const QString& title, QWidget* parent)
    : TProgramWaitDialog(process, kCaption,
                         QStringLiteral("Waiting for the external tool \"%1\" to finish...").arg(title), parent)
{
    setObjectName(QStringLiteral("frmDLGToolWait"));
}

TToolController::TToolController(TPlatform& platform, QWidget* dialogParent, TSettingsFile& settings,
                                 TDocumentController& documents, TProjectController& projects, TOutputLog& log)
    : m_platform(platform), m_parent(dialogParent), m_settings(settings), m_docs(documents),
      m_projects(projects), m_log(log)
{
}

void TToolController::popExternalToolsPopup(QMenu* menu, QAction* customize)
{
    // Clearing deletes the actions the menu owns, so `customize` must be owned by something else
    // to survive the next rebuild.
    menu->clear();
    menu->addAction(customize);
    menu->addSeparator();
    QStringList titles;
    m_settings.Use([&](TBigIniFile& ini) { titles = ReadToolTitles(ini); });
    static const QIcon icon = ThemeIcon(QStringLiteral("run-build"));
    for (const QString& title : std::as_const(titles)) {
        QAction* item = menu->addAction(icon, menuText(title));
        const QString section = ToolSection(title);
        item->setStatusTip(section);
        item->setToolTip(section);
        // Section and title are captured by value because the click comes after the loop's
        // variables are gone.
        connect(item, &QAction::triggered, this, [this, section, title] { mnuToolItemClick(section, title); });
    }
}

void TToolController::actToolsCustomizeExecute()
{
    TfrmDLGExternalTools dialog(m_platform.Modal, m_settings, m_parent);
    // Fills the list and fields, which the constructor leaves empty.
    dialog.FormShow();
    m_platform.Modal.Exec(dialog);
}

void TToolController::mnuToolItemClick(const QString& section, const QString& caption)
{
    TToolDefinition tool;
    m_settings.Use([&](TBigIniFile& ini) { tool = ReadTool(ini, section); });
    const QFileInfo exe(tool.EXEFilename);
    // The path is checked as a file, with no search along PATH: a bare "make" passes only if the
    // current folder holds it.
    if (tool.EXEFilename.isEmpty() || !exe.exists() || exe.isDir()) {
        m_log.AddOutputLine(tool.EXEFilename + QStringLiteral(" - Doesn't exist!"));
        return;
    }
    // The folder is the program's own; the editor's current folder stays as it is.
    const QString dir = !tool.Directory.isEmpty() && QFileInfo(tool.Directory).isDir() ? tool.Directory : QString();

    const QString executed = QStringLiteral("External Tool - [") + caption + QStringLiteral("] Executed, log below.");
    if (tool.SaveEditor) {
        m_docs.actFileSaveExecute();
        // The tool would read the old file, and a reload after it would lose the edits.
        if (m_docs.FModified) {
            m_log.AddOutputLine(QStringLiteral("External Tool - [") + caption +
                                QStringLiteral("] not run: the document was not saved."));
            return;
        }
    }
    if (tool.SaveProject) {
        m_projects.actProjectSaveExecute();
        if (m_projects.FProjectModified) {
            m_log.AddOutputLine(QStringLiteral("External Tool - [") + caption +
                                QStringLiteral("] not run: the project was not saved."));
            return;
        }
    }

    // Built after the saves, so a file name that a save changes is the one passed on.
    const QStringList args = ToolArguments(tool.Params, {m_docs.FFileName, m_projects.FProjectFile});
    QString output;
    bool cancelled = false;
    if (tool.Wait) {
        QProcess program;
        program.setProgram(tool.EXEFilename);
        program.setArguments(args);
        program.setWorkingDirectory(dir);
        program.setProcessChannelMode(QProcess::MergedChannels);
        TCappedOutput captured(OutputLimit);
        // Read as it comes, so a talkative program never blocks on a full pipe.
        connect(&program, &QProcess::readyReadStandardOutput, &program,
                [&] { captured.Append(program.readAllStandardOutput()); });
        program.start();
        if (!program.waitForStarted(10000)) {
            ShowWarning(m_platform.Modal, kCaption,
                        QStringLiteral("The external tool could not be started:\n\r") + tool.EXEFilename +
                            QStringLiteral("\n\r") + program.errorString(),
                        m_parent);
            return;
        }
        // The tool gets end of file on its input instead of waiting for text that nobody can type.
        program.closeWriteChannel();
        TfrmDLGToolWait wait(program, caption, m_parent);
        const int answer = m_platform.Modal.Exec(wait);
        // A program that has already ended when the dialog closes is not counted as cancelled,
        // whatever the answer was.
        if (program.state() != QProcess::NotRunning && answer != QDialog::Accepted) {
            cancelled = true;
            program.kill();
        }
        // Waits without a time limit, so that the exit status is settled before it is read below.
        // Bytes still in the buffer are then taken by the next line.
        program.waitForFinished(-1);
        captured.Append(program.readAllStandardOutput());
        output = captured.Text();
        if (!output.isEmpty())
            output += QLatin1Char('\n');
        // Tested first because a killed program also reports an abnormal exit, and the exit code
        // only means something after a normal one. A tool printing "done" and returning 0 logs
        // "done" and, on the next line, "[exit code 0]".
        if (cancelled)
            output += QStringLiteral("[cancelled: the program was stopped]");
        else if (program.exitStatus() != QProcess::NormalExit)
            output += QStringLiteral("[the program ended abnormally]");
        else
            output += QStringLiteral("[exit code %1]").arg(program.exitCode());
    } else if (!m_platform.Process.StartDetached(tool.EXEFilename, args, dir)) {
        ShowWarning(m_platform.Modal, kCaption,
                    QStringLiteral("The external tool could not be started:\n\r") + tool.EXEFilename, m_parent);
        return;
    }

    // A stopped program may have left its files half written: nothing is read back then.
    // The project brings its own log, so it is read before the tool's output is added.
    if (tool.ReloadProject && !cancelled && !m_projects.FProjectFile.isEmpty())
        m_projects.LoadProject(m_projects.FProjectFile);
    m_log.AddOutputLine(output);
    if (tool.ReloadEditor && !cancelled)
        reloadEditor();
    m_log.AddOutputLine(executed);
}

void TToolController::reloadEditor()
{
    // A copy, so the path stays the same should OpenDocument change FFileName while it works.
    const QString path = m_docs.FFileName;
    if (path.isEmpty())
        return;
    // Unsaved edits can be present when the tool runs without SaveEditor; an answer other than
    // mrYes keeps them and skips the reload.
    if (m_docs.FModified &&
        AskYesNo(m_platform.Modal,
                 QStringLiteral("The document has changes that are not saved.\n\rRead it again from the file and lose them?"),
                 m_parent) != mrYes)
        return;
    m_docs.OpenDocument(path);
}

} // namespace penwell
