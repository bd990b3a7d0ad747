#pragma once

// Search and browse: the search tab of the project pane (the current document through Find
// Again, or every plain-text file of the project), the folder search of the bottom pane, and
// the file browser tab with its drive box, folder tree and file list.

#include "FolderSearch.h"

#include <QObject>
#include <QString>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QWidget;

namespace penwell {

class TDocumentController;
class TOutputLog;
class TProjectController;
class TTextTools;
struct TPlatform;

struct TSearchPane {
    QLineEdit* txtSimpleSearch;
    QComboBox* cboSearchOptions;
    QCheckBox* chkIgnoreCase;
    QTreeWidget* lvSearch;
    QLineEdit* deGlobalSearch;
    QLineEdit* txtGlobalFind;
    QCheckBox* chkGlobalIgnoreCase;
    QCheckBox* chkGlobalRecurse;
    QTreeWidget* lvGlobalSearch;
    QComboBox* cboDrives;
    QComboBox* cboFilter;
    QTreeView* tvShell;
    QTreeView* lvFiles;
};

class TSearchController : public QObject {
    Q_OBJECT
public:
    TSearchController(TPlatform& platform, QWidget* dialogParent, const TSearchPane& pane,
                      TDocumentController& documents, TProjectController& projects, TTextTools& textTools,
                      TOutputLog& log);
    ~TSearchController() override;

    // The search tab and the folder search.
    void txtSimpleSearchButtonClick();
    void txtGlobalFindButtonClick();
    void btnGlobalCancelClick();
    // The folder box's button: the folder dialog.
    void deGlobalSearchButtonClick();
    void deGlobalSearchAcceptDirectory(const QString& folder);
    void lvSearchDblClick();
    void lvGlobalSearchDblClick();

    // The browser.
    void FillDrives(const QStringList& drives);
    void cboDrivesChange();
    void cboFilterChange();
    void tvShellClick();
    void lvFilesDblClick();
    void SyncBrowserToFile(const QString& fileName);
    // The folder the tree shows as current.
    QString BrowserFolder() const;

    TFolderSearch& FolderSearch() { return m_folderSearch; }
    QLabel* lblGlobalProgress;
    QToolButton* btnGlobalCancel;

private:
    void openHit(QTreeWidget* list);
    void addHits(const QList<TSearchHit>& hits, const TSearchProgress& progress);
    void searchFinished(const TSearchProgress& progress);
    void showProgress(const TSearchProgress& progress, bool running);
    void setBrowserRoot(const QString& root);
    void showFolder(const QString& folder);

    TPlatform& m_platform;
    QWidget* m_parent;
    TSearchPane m_pane;
    TDocumentController& m_docs;
    TProjectController& m_projects;
    TTextTools& m_textTools;
    TOutputLog& m_log;
    TFolderSearch m_folderSearch;
    QString m_globalTerm;
    QFileSystemModel* m_folders;
    QFileSystemModel* m_files;
    QString m_browserRoot;
};

} // namespace penwell
