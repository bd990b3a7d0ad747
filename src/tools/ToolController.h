#pragma once

// The external tools menu and running a tool: saving first when asked, the program started
// without a shell, waited for with the window free to repaint and a Cancel, its output in the
// log, and the document or project read again afterwards when asked.

#include "ExternalTools.h"
#include "uProgramWait.h"

#include <QDialog>
#include <QObject>
#include <QProcess>
#include <QString>

class QLabel;
class QMenu;
class QPushButton;
class QAction;

namespace penwell {

class TDocumentController;
class TOutputLog;
class TProjectController;
class TSettingsFile;
struct TPlatform;

// Shown while a waited-for tool runs; closes by itself when the program ends, Cancel ends it.
class TfrmDLGToolWait : public TProgramWaitDialog {
    Q_OBJECT
public:
    TfrmDLGToolWait(QProcess& process, const QString& title, QWidget* parent = nullptr);
};

class TToolController : public QObject {
    Q_OBJECT
public:
    TToolController(TPlatform& platform, QWidget* dialogParent, TSettingsFile& settings,
                    TDocumentController& documents, TProjectController& projects, TOutputLog& log);

    // Rebuilds `menu`: `customize` on top, a separator, then one item per tool.
    void popExternalToolsPopup(QMenu* menu, QAction* customize);
    // Runs the tool defined in `section`; `caption` names it in the log.
    void mnuToolItemClick(const QString& section, const QString& caption);
    void actToolsCustomizeExecute();

    // Bytes of a waited-for tool's output kept for the log.
    qsizetype OutputLimit = 256 * 1024;

private:
    // Reads the document again; unsaved edits go only when the user says so.
    void reloadEditor();

    TPlatform& m_platform;
    QWidget* m_parent;
    TSettingsFile& m_settings;
    TDocumentController& m_docs;
    TProjectController& m_projects;
    TOutputLog& m_log;
};

} // namespace penwell
