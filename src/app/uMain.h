#pragma once

// The main window: the composition root. It builds the widgets, the actions from the command
// table, the menus, the ribbon and the tool bars, and forwards each command to its owner.

#include "CommandTable.h"
#include "AppSettings.h"
#include "DocumentKinds.h"
#include "TextCodec.h"
#include "WordCount.h"

#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QStackedWidget;
class QSystemTrayIcon;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QWidget;
class QsciScintilla;

namespace penwell {
class TEditorPage;
class TRibbon;
struct TPlatform;
struct TMenuEntry;
}

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmMain(penwell::TPlatform& platform, const QStringList& arguments, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Command handlers, one per command of the table.
    PENWELL_COMMANDS(PENWELL_HANDLER_DECL)

    // Window events.
    void FormCreate();
    void FormShow();
    void FormClose();
    void tmrUpdateTimer();
    void tmrAutoSaveTimer();
    void btnCloseProjectPaneClick();
    void btnCloseSearchClick();
    void btnClearOutputClick();
    void btnSaveOutputClick();
    void popOpenMRUPopup();
    void popProjMRUPopup();
    void mnuOpenItemClick(const QString& path);
    void mnuProjectItemClick(const QString& path);

    // Shared operations.
    void AddOutputLine(const QString& line);
    void ShowTrayNotice(const QString& message);
    void AddRecentFile(const QString& path);
    void AddRecentProject(const QString& path);
    void GetActiveCaretPos(int& col, int& line) const;
    penwell::TEditorPage* ActivePage() const;   // the shown page's editor, or none
    penwell::TEditorPage* Page(int index) const;
    int ShownPage() const;
    void ShowPage(int index);
    qint32 CountWords();
    void OpenDocument(const QString& path);
    bool SaveDocument(const QString& path);
    bool AskSaveModified();
    void LoadProject(const QString& path);
    bool CheckProjectModified();
    void SetActiveSelText(const QString& text);
    void LoadCompressedText(const QString& path);
    bool SaveCompressedText(const QString& path);
    void ChooseHighlighter(const QString& path);
    void RecallHighlighter(const QString& path);
    void RememberHighlighter(const QString& path);
    void SyncBrowserToFile(const QString& path);

    QAction* Action(const QString& name) const { return m_actions.value(name); }
    QMenu* Popup(const QString& name) const { return m_popups.value(name); }
    QMenu* MainMenuOf(const QString& objectName) const;

    // Window state (the names the rest of the system uses).
    QString FSettingsFile, FSnipsFolder, FTemplatesFolder;
    QStringList FDictionary, FDictionarySoundex;
    QFont FEditorFont;
    penwell::TColor FEditorFontColor = 0;
    QString FLastFile;
    bool FWordWrap = true;
    bool FAutoSaveEnabled = true;
    int FAutoSaveInterval = 5;
    QString FProofEXE;
    QString FGoalSound;
    bool FPlaySoundOnGoal = true, FShowAlertOnGoal = true, FShowNotificationOnGoal = true;
    bool FFirstShow = true;
    bool FModified = false;
    QString FFileName;
    bool FRichWrenText = false;
    QString FProjectFile;
    bool FProjectModified = false;
    qint32 FWordCount = 0;
    qint32 FWordGoal = 0;
    bool FGoalReached = false;
    int FBoilerWidth = 225;
    int FCurrentBoiler = -1;
    int FCurrentChapter = -1;
    bool FRichFormatting = true;
    QString FCommandLineFile;
    penwell::TTextFormat FTextFormat;   // how the current plain document's bytes were written

    // Controls, named as the rest of the system names them.
    penwell::TRibbon* tbMain;
    QWidget* pnlProject;
    QWidget* pnlEditors;
    QWidget* pnlSearch;
    QSplitter* spltProject;
    QSplitter* spltSearch;
    QLabel* stProject;
    QLabel* stSearchPane;
    QToolButton* btnCloseProjectPane;
    QToolButton* btnCloseSearch;
    QTabWidget* pcProject;
    QWidget* tsProject;
    QWidget* tsSearch;
    QWidget* tsSnips;
    QWidget* tsBrowser;
    QStackedWidget* nbProjectType;
    QTreeWidget* lvProject;
    QTreeWidget* lvFolio;
    QLineEdit* txtSimpleSearch;
    QComboBox* cboSearchOptions;
    QCheckBox* chkIgnoreCase;
    QTreeWidget* lvSearch;
    QTreeWidget* lvSnips;
    QComboBox* cboDrives;
    QComboBox* cboFilter;
    QTreeView* tvShell;
    QTreeView* lvFiles;
    QStackedWidget* nbEditors;
    QsciScintilla* memEdit;
    QTextEdit* rtfEdit;
    QsciScintilla* synEdit;
    QsciScintilla* memWrenText;
    QsciScintilla* synCode;
    QsciScintilla* memBoiler;
    QListWidget* lbSections;
    QListWidget* lbBoiler;
    QWidget* pnlBoiler;
    QSplitter* spltBoiler;
    QToolBar* tbFolio;
    QTabWidget* pcSearchPane;
    QLineEdit* deGlobalSearch;
    QLineEdit* txtGlobalFind;
    QCheckBox* chkGlobalIgnoreCase;
    QCheckBox* chkGlobalRecurse;
    QTreeWidget* lvGlobalSearch;
    QListWidget* lbOutput;
    std::array<QLabel*, 7> sbarPanels;
    QTimer* tmrUpdate;
    QTimer* tmrAutoSave;
    QSystemTrayIcon* sysTray;

    penwell::TPlatform& Platform() const { return m_platform; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildRibbon();
    void buildProjectPane();
    void buildEditors();
    void buildSearchPane();
    void buildStatusBar();
    QMenu* buildMenu(const QString& title, const std::vector<penwell::TMenuEntry>& items, QWidget* parent);
    QToolBar* buildToolBar(const QString& name, QWidget* parent);
    void applyEditorFont();
    void applySharedShortcuts();
    void applySettings(const penwell::TAppSettings& s);
    penwell::TAppSettings currentSettings() const;
    void fillRecentMenu(QMenu* menu, const QString& section, bool projects);
    void setHighlighter(int tag);
    void newDocumentReset();
    bool loadPlain(QsciScintilla* editor, const QString& path, bool memo);
    bool writePlain(QsciScintilla* editor, const QString& path);
    bool writeFile(const QString& path, const QByteArray& bytes);
    QString promptSaveName(bool saveAs);
    void carryTextTo(int page);

    penwell::TPlatform& m_platform;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_popups;
    QHash<QString, QMenu*> m_mainMenus;
    QHash<QString, QToolBar*> m_toolBars;
    std::array<std::unique_ptr<penwell::TEditorPage>, 6> m_pages;
    // One per editor page, so that switching pages never recounts a whole text.
    std::array<penwell::TLineWordCounter, 6> m_counters;
    std::array<bool, 6> m_counted {};
    bool m_closing = false;
};
