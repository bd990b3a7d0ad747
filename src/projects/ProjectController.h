#pragma once

// The current project: a plain list of files or a Folio writing project, its pane, and the
// commands that make, open, save and change it.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace penwell {

class TBigIniFile;
class TDocumentController;
class TEditorPages;
class TOutputLog;
class TProjectEntries;
class TSettingsFile;
struct TPlatform;

struct TProjectPane {
    QWidget* pnlProject;
    QSplitter* spltProject;
    QTabWidget* pcProject;
    QWidget* tsProject;
    QStackedWidget* nbProjectType;
    QTreeView* lvProject;
    QTreeWidget* lvFolio;
    QTabWidget* pcSearchPane;
};

class TProjectController : public QObject {
    Q_OBJECT
public:
    // `wordGoal` is the goal of the document shown; a chapter brings its own.
    TProjectController(TPlatform& platform, QWidget* dialogParent, TSettingsFile& settings,
                       const TProjectPane& pane, TDocumentController& documents, TEditorPages& pages,
                       TOutputLog& log, qint32& wordGoal);
    ~TProjectController() override;

    QString FProjectFile;
    bool FProjectModified = false;
    int FCurrentChapter = -1;   // the lvFolio row the plain editor holds; -1: none

    bool IsFolio() const;
    void LoadProject(const QString& fileName);
    // False when nothing was written.
    bool SaveProject(const QString& fileName);
    // Offers to save a modified plain project; always true.
    bool CheckProjectModified();
    bool ProjectHasFile(const QString& path) const;
    void LoadFolio(const QString& fileName);
    bool SaveFolio(const QString& fileName);

    void actProjectNewExecute();
    void actProjectOpenExecute();
    void actProjectSaveExecute();
    void actProjectSaveAsExecute();
    void actProjectAddExecute();
    void actProjectEditExecute();
    void actProjectDeleteExecute();
    void actProjectPropertiesExecute();
    void actProjectNewFolioExecute();
    void actProjectFolioPropertiesExecute();

    void lvProjectDblClick();
    void lvFolioClick();
    // The shown chapter through the proofing program `proofExe`.
    void actFolioExternalEditExecute(const QString& proofExe);

    TProjectEntries& Entries() const { return *m_entries; }
    static QString ChapterId(const QTreeWidgetItem* row);

signals:
    // A shown chapter brought its own goal.
    void WordGoalRead();

private:
    bool folioPage() const;
    void showPane();
    QTreeWidgetItem* chapterRow(const QString& id, const QString& title) const;
    void addRecentProject(const QString& fileName);
    void clearPlainText();
    void startChapterDocument(bool ask);
    void addChapter();
    void deleteChapters();
    bool writeChapterList();
    int paneWidth() const;
    void setPaneWidth(int width);
    // A file that exists but cannot be read is reported; null then.
    std::unique_ptr<TBigIniFile> openIni(const QString& fileName);
    // Writes what changed; false (and reported) when the file could not be written.
    bool flush(TBigIniFile& ini);

    TPlatform& m_platform;
    QWidget* m_parent;
    TSettingsFile& m_settings;
    TProjectPane m_pane;
    TDocumentController& m_docs;
    TEditorPages& m_pages;
    TOutputLog& m_log;
    qint32& m_wordGoal;
    TProjectEntries* m_entries;
};

} // namespace penwell
