#pragma once

// The main window: the composition root. It builds the widgets, the actions from the command
// table, the menus, the ribbon and the tool bars, and forwards each command to its owner.

#ifndef PENWELL_APP
#error "uMain.h belongs to the window: a subsystem gets what it needs in its constructor"
#endif

#include "CommandTable.h"
#include "AppSettings.h"
#include "EditorPages.h"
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
class TDictionary;
class TInsertCommands;
class TDocumentController;
class TEditorPage;
class TGoalController;
class TOutputLog;
class TProjectController;
class TRichFormatting;
class TRibbon;
class TSettingsFile;
class TSnipController;
class TSpellingController;
class TSearchController;
class TTextTools;
class TToolController;
class TAboutController;
class TRecoveryController;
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
    void ShowTrayNotice(const QString& message);
    void GetActiveCaretPos(int& col, int& line) const;
    qint32 CountWords();
    void LoadProject(const QString& path);
    bool CheckProjectModified();
    void SetActiveSelText(const QString& text);
    void SyncBrowserToFile(const QString& path);

    // The subsystems.
    penwell::TEditorPages& Pages() const { return *m_pages; }
    penwell::TDocumentController& Documents() const { return *m_documents; }
    penwell::TOutputLog& OutputLog() const { return *m_log; }
    penwell::TSettingsFile& Settings() const { return *m_settings; }
    penwell::TRecoveryController& Recovery() const { return *m_recovery; }
    penwell::TDictionary& Dictionary() const { return *m_dictionary; }
    void MarkupCommand(const char* action);
    penwell::TTextTools& TextTools() const { return *m_textTools; }
    penwell::TRichFormatting& RichFormatting() const { return *m_formatting; }
    penwell::TProjectController& Projects() const { return *m_projects; }
    penwell::TSnipController& Snips() const { return *m_snips; }
    penwell::TSearchController& Search() const { return *m_search; }
    penwell::TToolController& Tools() const { return *m_tools; }
    penwell::TAboutController& About() const { return *m_about; }
    penwell::TGoalController& Goals() const { return *m_goals; }
    penwell::TSpellingController& Spelling() const { return *m_spelling; }

    // A name that is not in the command table stops the program at once, so a misspelling
    // fails every window test rather than dereferencing nothing.
    QAction* Action(const QString& name) const;
    QMenu* Popup(const QString& name) const { return m_popups.value(name); }
    QMenu* MainMenuOf(const QString& objectName) const;

    // Window state (the names the rest of the system uses).
    QString FSettingsFile, FTemplatesFolder;
    QFont FEditorFont;
    penwell::TColor FEditorFontColor = 0;
    bool FWordWrap = true;
    bool FAutoSaveEnabled = true;
    int FAutoSaveInterval = 5;
    QString FProofEXE;
    QString FTheme = QStringLiteral("System");
    bool FFirstShow = true;
    int FBoilerWidth = 225;
    QString FCommandLineFile;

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
    QTreeView* lvProject;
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
    QTabWidget* pcSearchPane;
    QLineEdit* deGlobalSearch;
    QLineEdit* txtGlobalFind;
    QCheckBox* chkGlobalIgnoreCase;
    QCheckBox* chkGlobalRecurse;
    QTreeWidget* lvGlobalSearch;
    QListWidget* lbOutput;
    std::array<QLabel*, 7> sbarPanels;
    // The current plain document's encoding and line ends; a click offers their commands.
    QToolButton* sbarEncoding;
    QToolButton* sbarLineEnds;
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
    // "System", "Light" or "Dark"; the editors take its colours at their next font change.
    void applyTheme(const QString& name);
    penwell::TAppSettings currentSettings() const;
    void fillRecentMenu(QMenu* menu, const QString& section, bool projects);
    // The encoding and line-end commands and their status bar buttons, from the current document.
    void applyFormatCommands();

    penwell::TPlatform& m_platform;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_popups;
    QHash<QString, QMenu*> m_mainMenus;
    QHash<QString, QToolBar*> m_toolBars;
    std::unique_ptr<penwell::TSettingsFile> m_settings;
    std::unique_ptr<penwell::TDictionary> m_dictionary;
    std::unique_ptr<penwell::TInsertCommands> m_inserts;
    std::unique_ptr<penwell::TEditorPages> m_pages;
    std::unique_ptr<penwell::TOutputLog> m_log;
    std::unique_ptr<penwell::TDocumentController> m_documents;
    std::unique_ptr<penwell::TTextTools> m_textTools;
    std::unique_ptr<penwell::TRichFormatting> m_formatting;
    std::unique_ptr<penwell::TProjectController> m_projects;
    std::unique_ptr<penwell::TSnipController> m_snips;
    std::unique_ptr<penwell::TSearchController> m_search;
    std::unique_ptr<penwell::TToolController> m_tools;
    std::unique_ptr<penwell::TAboutController> m_about;
    std::unique_ptr<penwell::TGoalController> m_goals;
    std::unique_ptr<penwell::TSpellingController> m_spelling;
    bool m_closing = false;
    // Last, so it goes first: it watches the editors and the document controller.
    std::unique_ptr<penwell::TRecoveryController> m_recovery;
};
