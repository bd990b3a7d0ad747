/*
 * Assembles the editor window and hands its work to controllers. The constructor builds actions,
 * widgets, controllers and menus in order of need, FormCreate loads the settings, and the first
 * show opens a document or project. Commands are QActions found by name and shared by menus,
 * ribbon and tool bars, so enabling or checking one shows wherever it appears. A 150 ms tick takes
 * a snapshot of the state, lets ComputeRefresh decide what to show and applies the answer. Closing
 * asks about unsaved work, then writes the settings.
 */
#include "uMain.h"

#include "AboutController.h"
#include "Dictionary.h"
#include "Inserts.h"
#include "DocumentController.h"
#include "DocumentKinds.h"
#include "GoalController.h"
#include "MenuAccessKeys.h"
#include "MenuLayout.h"
#include "OutputLog.h"
#include "ProjectController.h"
#include "RecentFiles.h"
#include "RecoveryController.h"
#include "RecoveryStore.h"
#include "RichFormatting.h"
#include "Refresh.h"
#include "SettingsFile.h"
#include "SharedShortcuts.h"
#include "SnipController.h"
#include "SpellingController.h"
#include "SearchController.h"
#include "TextTools.h"
#include "ToolController.h"
#include "Theme.h"
#include "ThemeIcon.h"
#include "uAsk.h"
#include "uBigIni.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uRibbon.h"
#include "uSafeFile.h"
#include "uSystem.h"
#include "uWarning.h"
#include "EditorSetup.h"
#include "uEditorPage.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include <algorithm>

using namespace penwell;

namespace {

// The known-types filter of the open dialogs and the browser.
const char* const kKnownTypesFilter =
    "All Known Types|*.txt;*.ini;*.wrenTXT;*.ctd;*.rtf;*.ctxt;*.c;*.cs;*.cpp;*.iss;*.wrens;*.wsscript;"
    "*.p;*.pas;*.lua;*.bat;*.cmd;*.xml;*.wcScript;*.wgBoiler;*.wgPlate;*.wgTemplate|Rich Text|*.rtf|"
    "CTD Files|*.ctd|Penwell Text Documents|*.wrenTXT|Compressed TXT File|*.ctxt|Source Code Files|"
    "*.cfg;*.ini;*.config;*.settings;*.c;*.cs;*.cpp;*.lua;*.bat;*.cmd;*.iss;*.wrens;*.wsscript;*.pas;*.p;"
    "*.cmd;*.bat;*.xml;*.wcscript|Any File (*.*)|*.*";

QIcon themeIcon(const char* name)
{
    return ThemeIcon(QString::fromLatin1(name));
}

// Ribbon buttons that only open a menu have no command to lend them an icon, so the pop-up's name
// picks one here. A pop-up missing from the table gets the generic "view-more-symbolic".
const char* dropDownIcon(const QString& popup)
{
    static const QHash<QString, const char*> icons = {
        {"popNew", "document-new"}, {"popProjectNew", "project-development-new-template"},
        {"popQOptions", "configure"}, {"popSearch", "edit-find"}, {"popSelection", "edit-select-all"},
        {"popInsert", "insert-text"}, {"popTools", "applications-utilities"},
        {"popWordCount", "view-statistics"}, {"popExternalTools", "run-build"}, {"popLineEnds", "format-break-node"}};
    return icons.value(popup, "view-more-symbolic");
}

// Makes the title strip of a pane and hands its label and close button back through the two
// references. The button is not connected here: the caller does that once it has the pointer. Both
// widgets belong to the strip, which belongs to parent.
QWidget* header(QWidget* parent, QLabel*& caption, QToolButton*& close, const QString& text,
                const QString& captionName, const QString& closeName)
{
    auto* strip = new QWidget(parent);
    strip->setFixedHeight(22);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 0, 0);
    caption = new QLabel(text, strip);
    caption->setObjectName(captionName);
    close = new QToolButton(strip);
    close->setObjectName(closeName);
    close->setIcon(themeIcon("window-close"));
    close->setAutoRaise(true);
    row->addWidget(caption, 1);
    row->addWidget(close);
    return strip;
}

// Makes a flat table from a tree widget: no expanders, and a click selects the whole row. Columns
// beyond the end of widths keep their default width.
QTreeWidget* reportList(QWidget* parent, const char* name, const QStringList& columns,
                        const QList<int>& widths)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Grid lines: a tree view has none of its own, so each cell draws its right and lower edge.
    list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight);"
                                       " border-bottom: 1px solid palette(midlight); }"));
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, widths[i]);
    return list;
}

} // namespace

// The order of the steps matters. Actions come first because tool bars and menus fetch them by
// name, and Action ends the program if a name is missing. The editors and panes come next, since
// the controllers are handed pointers to their widgets. Each controller follows the ones it is
// handed, as m_search follows m_documents, m_projects and m_textTools.
TfrmMain::TfrmMain(TPlatform& platform, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), m_platform(platform)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Penwell"));
    resize(1123, 768);
    FCommandLineFile = arguments.value(0);
    FSettingsFile = DefaultSettingsFile();
    m_settings = std::make_unique<TSettingsFile>(m_platform.Modal, this, FSettingsFile);

    buildActions();
    buildEditors();
    buildProjectPane();
    buildSearchPane();

    m_log = std::make_unique<TOutputLog>(m_platform, this, lbOutput);
    m_documents = std::make_unique<TDocumentController>(m_platform, this, *m_settings, *m_pages, *m_log,
                                                        pcSearchPane, FWordWrap);
    // The handler reaches through m_formatting, which is created a few lines below, so no document
    // may be opened before then.
    connect(m_documents.get(), &TDocumentController::DocumentOpened, this, [this] { m_formatting->FFormatSync = true; });
    connect(m_documents.get(), &TDocumentController::FileShown, this, &TfrmMain::SyncBrowserToFile);
    m_goals = std::make_unique<TGoalController>(m_platform, this, *m_pages, *m_documents, *m_settings);
    m_textTools = std::make_unique<TTextTools>(m_platform, this, *m_pages, *m_documents);
    // buildToolBar filed this bar when the editor pages asked for it during buildEditors. The
    // buttons cbFG and cbBG are found by objectName, so renaming them in the tool bar table would
    // pass null pointers on.
    QToolBar* tbRTF = m_toolBars.value(QStringLiteral("tbRTF"));
    m_formatting = std::make_unique<TRichFormatting>(
        m_platform.Modal, this, *m_pages, *m_documents,
        TRichFormattingBar{Action(QStringLiteral("actFormattingBold")), Action(QStringLiteral("actFormattingItalic")),
                           Action(QStringLiteral("actFormattingUnderline")), Action(QStringLiteral("actFormattingAlignLeft")),
                           Action(QStringLiteral("actFormattingAlignCenter")), Action(QStringLiteral("actFormattingAlignRight")),
                           Action(QStringLiteral("actFormattingAlignJustify")),
                           tbRTF->findChild<QToolButton*>(QStringLiteral("cbFG")),
                           tbRTF->findChild<QToolButton*>(QStringLiteral("cbBG"))});

    spltSearch = new QSplitter(Qt::Vertical);
    spltSearch->setObjectName(QStringLiteral("spltSearch"));
    pnlEditors = new QWidget;
    pnlEditors->setObjectName(QStringLiteral("pnlEditors"));
    auto* editorsLayout = new QVBoxLayout(pnlEditors);
    editorsLayout->setContentsMargins(0, 0, 0, 0);
    editorsLayout->addWidget(spltSearch);
    spltSearch->addWidget(m_pages->nbEditors);
    spltSearch->addWidget(pnlSearch);
    spltSearch->setStretchFactor(0, 1);
    // 542 + 226 makes 768, the start height set above; the 292 and 831 of the other splitter add
    // up to the width of 1123. The stretch factors give extra room to the editors when the window
    // grows.
    spltSearch->setSizes({542, 226});

    spltProject = new QSplitter(Qt::Horizontal);
    spltProject->setObjectName(QStringLiteral("spltProject"));
    spltProject->addWidget(pnlProject);
    spltProject->addWidget(pnlEditors);
    spltProject->setStretchFactor(1, 1);
    spltProject->setSizes({292, 831});
    m_projects = std::make_unique<TProjectController>(
        m_platform, this, *m_settings,
        TProjectPane{pnlProject, spltProject, pcProject, tsProject, nbProjectType, lvProject, lvFolio, pcSearchPane},
        *m_documents, *m_pages, *m_log, m_goals->FWordGoal);
    connect(m_projects.get(), &TProjectController::WordGoalRead, m_goals.get(), &TGoalController::GoalReplaced);
    // m_documents is made before m_projects and cannot be handed it, so it asks through this
    // callback, which reads the project path anew at each call.
    m_documents->ShowsProjectChapter = [this] {
        return ExtractExtension(m_projects->FProjectFile) == QLatin1String(".folio");
    };
    const auto snipButton = [this](const char* name) { return tsSnips->findChild<QToolButton*>(QString::fromLatin1(name)); };
    m_snips = std::make_unique<TSnipController>(
        m_platform, this,
        TSnipPane{pcProject, lvSnips, snipButton("ToolButton26"), snipButton("btnEditSnip"), snipButton("ToolButton41")},
        *m_textTools, m_projects->FProjectFile);
    m_search = std::make_unique<TSearchController>(
        m_platform, this,
        TSearchPane{txtSimpleSearch, cboSearchOptions, chkIgnoreCase, lvSearch, deGlobalSearch, txtGlobalFind,
                    chkGlobalIgnoreCase, chkGlobalRecurse, lvGlobalSearch, cboDrives, cboFilter, tvShell, lvFiles},
        *m_documents, *m_projects, *m_textTools, *m_log);
    m_tools = std::make_unique<TToolController>(m_platform, this, *m_settings, *m_documents, *m_projects, *m_log);
    m_about = std::make_unique<TAboutController>(m_platform, this, QCoreApplication::applicationFilePath());
    m_recovery = std::make_unique<TRecoveryController>(m_platform, this, *m_documents, *m_pages, *m_log, RecoveryFolder());
    m_spelling = std::make_unique<TSpellingController>(
        *m_pages, *m_log, AddTrailingBackslash(GetShellFolder(QStringLiteral("AppData"))) + QStringLiteral("Penwell/PersonalWords.txt"));

    auto* central = new QWidget;
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    tbMain = new TRibbon(central);
    centralLayout->addWidget(tbMain);
    centralLayout->addWidget(spltProject, 1);
    setCentralWidget(central);

    buildMenus();
    buildRibbon();
    buildStatusBar();

    sysTray = new QSystemTrayIcon(themeIcon("accessories-text-editor"), this);
    sysTray->setObjectName(QStringLiteral("sysTray"));
    sysTray->setToolTip(QStringLiteral("This area shows alerts"));
    sysTray->setContextMenu(Popup(QStringLiteral("popMain")));
    if (QSystemTrayIcon::isSystemTrayAvailable())
        sysTray->show();

    tmrUpdate = new QTimer(this);
    tmrUpdate->setObjectName(QStringLiteral("tmrUpdate"));
    tmrUpdate->setInterval(150);
    connect(tmrUpdate, &QTimer::timeout, this, &TfrmMain::tmrUpdateTimer);
    tmrAutoSave = new QTimer(this);
    tmrAutoSave->setObjectName(QStringLiteral("tmrAutoSave"));
    // 300000 ms is five minutes. It holds only until FormCreate applies the saved interval, which
    // also decides whether this timer runs at all.
    tmrAutoSave->setInterval(300000);
    connect(tmrAutoSave, &QTimer::timeout, this, &TfrmMain::tmrAutoSaveTimer);

    // Reassigns the shared keys as soon as focus moves, so a key pressed right after a click into
    // the project pane already goes to the project command.
    connect(qApp, &QApplication::focusChanged, this, [this] { applySharedShortcuts(); });

    // FormCreate needs the controllers and widgets made above, and the refresh starts after it so
    // that the first tick sees the loaded settings.
    FormCreate();
    tmrUpdate->start();
}

// The connection would otherwise last until the QObject base is destroyed, which happens after the
// members its handler uses are gone.
TfrmMain::~TfrmMain()
{
    // Focus changes while the widgets are torn down must not reach a half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TfrmMain::buildActions()
{
    struct Binding { const char* name; void (TfrmMain::*handler)(); };
#define PENWELL_BINDING(name, caption, keys, category, icon) {#name, &TfrmMain::name##Execute},
    // The list macro expands to one entry per command, pairing its name with its handler, so a
    // command without a matching Execute method does not compile.
    static const Binding bindings[] = {PENWELL_COMMANDS(PENWELL_BINDING)};
#undef PENWELL_BINDING
    // bindings and kCommands are matched by index, so both must keep the order of the command
    // list; the names are not compared.
    for (int i = 0; i < kCommandCount; ++i) {
        const TCommandDef& def = kCommands[i];
        auto* action = new QAction(themeIcon(def.Icon), QString::fromUtf8(def.Caption), this);
        action->setObjectName(QString::fromLatin1(def.Name));
        action->setProperty("category", QString::fromLatin1(def.Category));
        action->setProperty("listedShortcut", QString::fromLatin1(def.Shortcut));
        if (*def.Shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(def.Shortcut)));
        // Window scope lets a shortcut work wherever focus is in this window; addAction below
        // makes it count even for a command that sits in no menu.
        action->setShortcutContext(Qt::WindowShortcut);
        const auto handler = bindings[i].handler;
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        addAction(action);
        m_actions.insert(action->objectName(), action);
    }
    // A check mark says which line end is in use; an icon would take its place in the menus.
    for (const char* lineEnd : {"actFileLineEndsLF", "actFileLineEndsCRLF", "actFileLineEndsCR"}) {
        QAction* action = m_actions.value(QString::fromLatin1(lineEnd));
        action->setCheckable(true);
        action->setIcon(QIcon());
    }
    // For these a click flips the check mark before triggered reaches the handler. The two pane
    // marks are then set again from the real panes by the refresh tick.
    for (const char* checkable : {"actViewProjectPane", "actViewSearchPane", "actViewRibbon",
                                  "actSettingsWordWrap", "actSettingsAutoSaveToggle", "actSettingsSpelling"})
        m_actions.value(QString::fromLatin1(checkable))->setCheckable(true);
    // An action group is exclusive by default, so checking one theme in applyTheme clears the
    // other two.
    auto* themes = new QActionGroup(this);
    for (const char* theme : {"actSettingsThemeSystem", "actSettingsThemeLight", "actSettingsThemeDark"}) {
        QAction* action = m_actions.value(QString::fromLatin1(theme));
        action->setCheckable(true);
        themes->addAction(action);
    }
}

// Builds a menu from a list and calls itself for submenus, whose parent is the menu above them, so
// deleting the top menu frees the whole tree. An empty list gives an empty menu, as wanted for the
// pop-ups filled when they open.
QMenu* TfrmMain::buildMenu(const QString& title, const std::vector<TMenuEntry>& items, QWidget* parent)
{
    auto* menu = new QMenu(title, parent);
    for (const TMenuEntry& e : items) {
        switch (e.kind) {
        case TMenuEntry::Action:
            menu->addAction(Action(e.text));
            break;
        case TMenuEntry::Separator:
            menu->addSeparator();
            break;
        case TMenuEntry::Submenu: {
            QMenu* sub = buildMenu(e.text, e.children, menu);
            if (!e.objectName.isEmpty())
                sub->setObjectName(e.objectName);
            // A shortcut listed on a submenu item (Ctrl+F12 on "&Other") would make the key
            // ambiguous with the command that owns it (Export), and fire neither: it is not set.
            menu->addMenu(sub);
            break;
        }
        }
    }
    return menu;
}

void TfrmMain::buildMenus()
{
    for (const TMenuEntry& top : MainMenu()) {
        QMenu* menu = buildMenu(top.text, top.children, menuBar());
        menu->setObjectName(top.objectName);
        menuBar()->addMenu(menu);
        // The tick finds its menus through this map, so top-level names have to be distinct: a
        // second insert under the same name replaces the first.
        m_mainMenus.insert(top.objectName, menu);
    }
    for (const TPopupDef& def : PopupMenus()) {
        QMenu* menu = buildMenu(def.name, def.items, this);
        menu->setObjectName(def.name);
        m_popups.insert(def.name, menu);
    }
    // Every shown menu title opens with its access key, whatever titles are hidden.
    new TMenuAccessKeys(menuBar());
    // The recent lists are refilled each time they open, so a path added since the last time shows
    // without rebuilding the menus.
    connect(Popup(QStringLiteral("popOpenMRU")), &QMenu::aboutToShow, this, &TfrmMain::popOpenMRUPopup);
    connect(Popup(QStringLiteral("popProjMRU")), &QMenu::aboutToShow, this, &TfrmMain::popProjMRUPopup);
    connect(Popup(QStringLiteral("popExternalTools")), &QMenu::aboutToShow, this, [this] {
        m_tools->popExternalToolsPopup(Popup(QStringLiteral("popExternalTools")), Action(QStringLiteral("actToolsCustomize")));
    });

    for (const TEditorPages::Page page : TEditorPages::kPages) {
        QWidget* editor = m_pages->Editor(page).Widget();
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        // The spelling controller is given popEditors and returns the menu to show. The signal's
        // position is relative to the editor, while popup wants a screen position, hence
        // mapToGlobal.
        connect(editor, &QWidget::customContextMenuRequested, this, [this, editor, page](const QPoint& at) {
            m_spelling->ContextMenu(page, at, Popup(QStringLiteral("popEditors")))->popup(editor->mapToGlobal(at));
        });
    }
}

// Fails hard instead of returning null: a misspelt name in a menu, tool bar or ribbon table ends
// the program during start-up, when those are built, and callers may use the result unchecked.
QAction* TfrmMain::Action(const QString& name) const
{
    QAction* action = m_actions.value(name);
    if (!action)
        qFatal("No command named %s", qPrintable(name));
    return action;
}

// Returns null for an unknown name, unlike Action. The tick uses the result unchecked, so
// mnuHighlighter, mnuCTD, mnuBoiler and mnuFormat must stay in the main menu table.
QMenu* TfrmMain::MainMenuOf(const QString& objectName) const
{
    return m_mainMenus.value(objectName);
}

void TfrmMain::buildRibbon()
{
    // buildMenus must have run before this, because the ribbon's buttons open the pop-ups it
    // stored. AddTab and AddPane below return the indexes that place each button in its pane.
    tbMain->MenuButton()->setMenu(Popup(QStringLiteral("popMain")));
    for (const TRibbonTab& tab : RibbonTabs()) {
        const int t = tbMain->AddTab(tab.caption);
        for (const TRibbonPane& pane : tab.panes) {
            const int p = tbMain->AddPane(t, pane.caption);
            for (const TRibbonButton& b : pane.buttons) {
                QAction* action = b.action.isEmpty() ? nullptr : Action(b.action);
                QMenu* menu = b.popup.isEmpty() ? nullptr : Popup(b.popup);
                if (b.kind == TRibbonButton::Separator) {
                    tbMain->AddSeparator(t, p);
                } else if (b.kind == TRibbonButton::Small) {
                    tbMain->AddSmall(t, p, action);
                } else {
                    const auto style = b.style == TRibbonButton::DropDown ? TRibbon::DropDown
                                     : b.style == TRibbonButton::WithDropDown ? TRibbon::WithDropDown
                                                                              : TRibbon::Plain;
                    QToolButton* button = tbMain->AddLarge(t, p, action, b.caption, style, menu);
                    if (!action)
                        button->setIcon(TRibbon::ForDarkBackground(themeIcon(dropDownIcon(b.popup))));
                }
            }
        }
    }
}

// Fills a bar from the table entry of that name; an unknown name gives an empty bar. For
// "#btnProjectNew" the button's objectName becomes "btnProjectNew", by which the pane's builder
// finds it later to set its icon, menu or click handler.
QToolBar* TfrmMain::buildToolBar(const QString& name, QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(name);
    bar->setIconSize(QSize(22, 22));
    for (const TToolBarDef& def : ToolBars()) {
        if (def.name != name)
            continue;
        for (const QString& item : def.items) {
            if (item == QLatin1String("-")) {
                bar->addSeparator();
            } else if (item.startsWith(QLatin1Char('#'))) {
                auto* button = new QToolButton(bar);
                button->setObjectName(item.mid(1));
                bar->addWidget(button);
            } else {
                bar->addAction(Action(item));
            }
        }
    }
    // Filed by name so that the constructor can fetch tbRTF, which is handed to the editor pages
    // and not to it.
    m_toolBars.insert(name, bar);
    return bar;
}

void TfrmMain::buildEditors()
{
    // The pages call back here for their tool bars, so buildActions must have run: the bars look
    // up their commands at once.
    m_pages = std::make_unique<TEditorPages>([this](const QString& name, QWidget* parent) {
        return buildToolBar(name, parent);
    });
    // Remembers the width of the first part as the user drags it; currentSettings saves it and
    // applySettings restores it.
    connect(m_pages->spltBoiler, &QSplitter::splitterMoved, this,
            [this] { FBoilerWidth = m_pages->spltBoiler->sizes().value(0); });
    connect(m_pages.get(), &TEditorPages::ShownChanged, this, [this] { applySharedShortcuts(); });

    // The window's shortcuts that Scintilla would otherwise keep for itself.
    QList<QKeySequence> owned;
    for (QAction* a : std::as_const(m_actions))
        if (!a->shortcut().isEmpty())
            owned << a->shortcut();
    // Shared keys are added by their text because their owners change while the program runs,
    // whereas the keys are released here just once.
    for (const TSharedKey& key : SharedKeys())
        owned << QKeySequence(key.Keys);
    m_pages->ReleaseKeys(owned);
}

void TfrmMain::buildProjectPane()
{
    pnlProject = new QWidget;
    pnlProject->setObjectName(QStringLiteral("pnlProject"));
    pnlProject->setMinimumWidth(260);
    auto* layout = new QVBoxLayout(pnlProject);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header(pnlProject, stProject, btnCloseProjectPane, QStringLiteral("Project Pane"),
                             QStringLiteral("stProject"), QStringLiteral("btnCloseProjectPane")));
    connect(btnCloseProjectPane, &QToolButton::clicked, this, &TfrmMain::btnCloseProjectPaneClick);

    // The tabs must be added in the order project, search, snips, browser. ComputeRefresh picks
    // the pane's caption by index 0 to 3, and the tick hides tabs 1 and 3 by number.
    pcProject = new QTabWidget(pnlProject);
    pcProject->setObjectName(QStringLiteral("pcProject"));
    pcProject->setTabPosition(QTabWidget::South);
    layout->addWidget(pcProject, 1);

    tsProject = new QWidget;
    tsProject->setObjectName(QStringLiteral("tsProject"));
    auto* projectLayout = new QVBoxLayout(tsProject);
    projectLayout->setContentsMargins(0, 0, 0, 0);
    QToolBar* tbProject = buildToolBar(QStringLiteral("tbProject"), tsProject);
    if (auto* b = tbProject->findChild<QToolButton*>(QStringLiteral("btnProjectNew"))) {
        b->setIcon(themeIcon("project-development-new-template"));
        b->setMenu(Popup(QStringLiteral("popProjectNew")));
        b->setPopupMode(QToolButton::InstantPopup);
    }
    if (auto* b = qobject_cast<QToolButton*>(tbProject->widgetForAction(Action(QStringLiteral("actProjectOpen"))))) {
        b->setMenu(Popup(QStringLiteral("popProjMRU")));
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // The Add and Edit buttons run their commands and follow their enabled state.
    for (const char* name : {"ToolButton31", "ToolButton32"})
        if (auto* b = tbProject->findChild<QToolButton*>(QString::fromLatin1(name))) {
            // "ToolButton" fills indexes 0 to 9, so in "ToolButton31" index 10 is '3' and index 11
            // is '1', meaning Add; "ToolButton32" has '2' there and becomes Edit.
            const bool add = name[11] == '1';
            b->setDefaultAction(Action(QString::fromLatin1(add ? "actProjectAdd" : "actProjectEdit")));
            b->setIcon(themeIcon(add ? "list-add" : "document-edit"));
        }
    projectLayout->addWidget(tbProject);
    // A stack shows one page at a time: index 0 is the ordinary project list and index 1 the Folio
    // chapter list. Pages 2 to 4 are blank.
    nbProjectType = new QStackedWidget(tsProject);
    nbProjectType->setObjectName(QStringLiteral("nbProjectType"));
    auto* pgProject = new QWidget;
    pgProject->setObjectName(QStringLiteral("pgProject"));
    // Its rows come from the project controller's model.
    lvProject = new QTreeView(pgProject);
    lvProject->setObjectName(QStringLiteral("lvProject"));
    lvProject->setRootIsDecorated(false);
    lvProject->setSelectionBehavior(QAbstractItemView::SelectRows);
    (new QVBoxLayout(pgProject))->addWidget(lvProject);
    auto* pgFolio = new QWidget;
    pgFolio->setObjectName(QStringLiteral("pgFolio"));
    lvFolio = reportList(pgFolio, "lvFolio", {"Chapter"}, {284});
    (new QVBoxLayout(pgFolio))->addWidget(lvFolio);
    nbProjectType->addWidget(pgProject);
    nbProjectType->addWidget(pgFolio);
    for (int i = 2; i <= 4; ++i)
        nbProjectType->addWidget(new QWidget);
    projectLayout->addWidget(nbProjectType, 1);
    pcProject->addTab(tsProject, themeIcon("folder-documents"), QString());

    tsSearch = new QWidget;
    tsSearch->setObjectName(QStringLiteral("tsSearch"));
    auto* searchLayout = new QVBoxLayout(tsSearch);
    auto* options = new QGroupBox(QStringLiteral("Search Options : "), tsSearch);
    auto* optionsLayout = new QVBoxLayout(options);
    txtSimpleSearch = new QLineEdit(options);
    txtSimpleSearch->setObjectName(QStringLiteral("txtSimpleSearch"));
    txtSimpleSearch->addAction(themeIcon("edit-find"), QLineEdit::TrailingPosition);
    cboSearchOptions = new QComboBox(options);
    cboSearchOptions->setObjectName(QStringLiteral("cboSearchOptions"));
    cboSearchOptions->addItems({QStringLiteral("Search Current File"), QStringLiteral("Search Entire Project")});
    chkIgnoreCase = new QCheckBox(QStringLiteral("Ignore Case ? "), options);
    chkIgnoreCase->setObjectName(QStringLiteral("chkIgnoreCase"));
    optionsLayout->addWidget(txtSimpleSearch);
    optionsLayout->addWidget(cboSearchOptions);
    auto* lblSearchable = new QLabel(QStringLiteral("This searches only plain text types : "), options);
    lblSearchable->setObjectName(QStringLiteral("lblSearchable"));
    lblSearchable->setAlignment(Qt::AlignCenter);
    // The palette's link colour: blue in a light theme and a blue that reads on a dark one.
    lblSearchable->setStyleSheet(QStringLiteral("color: palette(link);"));
    optionsLayout->addWidget(lblSearchable);
    optionsLayout->addWidget(chkIgnoreCase);
    searchLayout->addWidget(options);
    lvSearch = reportList(tsSearch, "lvSearch", {"File", "Pos", "Search Term"}, {150, 50, 84});
    lvSearch->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    searchLayout->addWidget(lvSearch, 1);
    pcProject->addTab(tsSearch, themeIcon("edit-find"), QString());

    tsSnips = new QWidget;
    tsSnips->setObjectName(QStringLiteral("tsSnips"));
    auto* snipsLayout = new QVBoxLayout(tsSnips);
    snipsLayout->setContentsMargins(0, 0, 0, 0);
    QToolBar* tbSnips = buildToolBar(QStringLiteral("tbSnips"), tsSnips);
    for (const auto& [name, icon] : {std::pair{"ToolButton26", "list-add"}, std::pair{"btnEditSnip", "document-edit"},
                                     std::pair{"ToolButton41", "list-remove"}})
        if (auto* b = tbSnips->findChild<QToolButton*>(QString::fromLatin1(name)))
            b->setIcon(themeIcon(icon));
    snipsLayout->addWidget(tbSnips);
    lvSnips = reportList(tsSnips, "lvSnips", {"Name", "Filename"}, {284, 0});
    // A hidden column still keeps its text, so a row can carry a file name the user does not see.
    lvSnips->setColumnHidden(1, true);
    snipsLayout->addWidget(lvSnips, 1);
    pcProject->addTab(tsSnips, themeIcon("insert-text"), QString());

    tsBrowser = new QWidget;
    tsBrowser->setObjectName(QStringLiteral("tsBrowser"));
    auto* browserLayout = new QVBoxLayout(tsBrowser);
    cboDrives = new QComboBox(tsBrowser);
    cboDrives->setObjectName(QStringLiteral("cboDrives"));
    cboDrives->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item { min-height: 22px; }"));
    cboFilter = new QComboBox(tsBrowser);
    cboFilter->setObjectName(QStringLiteral("cboFilter"));
    // The filter text alternates a caption with its patterns, split by bars, as in "Rich
    // Text|*.rtf"; a new type needs both halves or the pairs shift.
    cboFilter->addItems(FilterToQt(QString::fromLatin1(kKnownTypesFilter)));
    auto* browserSplit = new QSplitter(Qt::Vertical, tsBrowser);
    tvShell = new QTreeView(browserSplit);
    tvShell->setObjectName(QStringLiteral("tvShell"));
    lvFiles = new QTreeView(browserSplit);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    browserLayout->addWidget(cboDrives);
    browserLayout->addWidget(cboFilter);
    browserLayout->addWidget(browserSplit, 1);
    pcProject->addTab(tsBrowser, themeIcon("folder-open"), QString());

    // Stays hidden until applySettings shows it or not from the saved setting.
    pnlProject->hide();
}

void TfrmMain::buildSearchPane()
{
    pnlSearch = new QWidget;
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* layout = new QVBoxLayout(pnlSearch);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header(pnlSearch, stSearchPane, btnCloseSearch, QStringLiteral("Global Search / Output Log"),
                             QStringLiteral("stSearchPane"), QStringLiteral("btnCloseSearch")));
    connect(btnCloseSearch, &QToolButton::clicked, this, &TfrmMain::btnCloseSearchClick);

    pcSearchPane = new QTabWidget(pnlSearch);
    pcSearchPane->setObjectName(QStringLiteral("pcSearchPane"));
    layout->addWidget(pcSearchPane, 1);

    auto* tsGlobalSearch = new QWidget;
    tsGlobalSearch->setObjectName(QStringLiteral("tsGlobalSearch"));
    auto* globalLayout = new QVBoxLayout(tsGlobalSearch);
    auto* row = new QHBoxLayout;
    deGlobalSearch = new QLineEdit(tsGlobalSearch);
    deGlobalSearch->setObjectName(QStringLiteral("deGlobalSearch"));
    deGlobalSearch->addAction(themeIcon("folder-open"), QLineEdit::TrailingPosition)
        ->setToolTip(QStringLiteral("Click to set directory"));
    txtGlobalFind = new QLineEdit(tsGlobalSearch);
    txtGlobalFind->setObjectName(QStringLiteral("txtGlobalFind"));
    txtGlobalFind->setToolTip(QStringLiteral("Plain text types searching only"));
    txtGlobalFind->addAction(themeIcon("edit-find"), QLineEdit::TrailingPosition)
        ->setToolTip(QStringLiteral("Click to search, plain text types only!"));
    chkGlobalIgnoreCase = new QCheckBox(QStringLiteral("Ignore Case ? "), tsGlobalSearch);
    chkGlobalIgnoreCase->setObjectName(QStringLiteral("chkGlobalIgnoreCase"));
    chkGlobalRecurse = new QCheckBox(QStringLiteral("Search Recursively ? "), tsGlobalSearch);
    chkGlobalRecurse->setObjectName(QStringLiteral("chkGlobalRecurse"));
    row->addWidget(deGlobalSearch, 1);
    row->addWidget(txtGlobalFind, 1);
    row->addWidget(chkGlobalIgnoreCase);
    row->addWidget(chkGlobalRecurse);
    globalLayout->addLayout(row);
    lvGlobalSearch = reportList(tsGlobalSearch, "lvGlobalSearch", {"File", "Pos", "Search Term"}, {150, 50, 618});
    lvGlobalSearch->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    globalLayout->addWidget(lvGlobalSearch, 1);
    // This tab has to stay at index 0: ComputeRefresh shows "Global Search" for that index and
    // "Tool/Log Output" for any other.
    pcSearchPane->addTab(tsGlobalSearch, QStringLiteral("&Global Search"));

    auto* tsOutput = new QWidget;
    tsOutput->setObjectName(QStringLiteral("tsOutput"));
    auto* outputLayout = new QVBoxLayout(tsOutput);
    outputLayout->setContentsMargins(0, 0, 0, 0);
    QToolBar* tbOutput = buildToolBar(QStringLiteral("tbOutput"), tsOutput);
    if (auto* b = tbOutput->findChild<QToolButton*>(QStringLiteral("btnClearOutput"))) {
        b->setIcon(themeIcon("edit-clear-all"));
        connect(b, &QToolButton::clicked, this, &TfrmMain::btnClearOutputClick);
    }
    if (auto* b = tbOutput->findChild<QToolButton*>(QStringLiteral("btnSaveOutput"))) {
        b->setIcon(themeIcon("document-save"));
        connect(b, &QToolButton::clicked, this, &TfrmMain::btnSaveOutputClick);
    }
    outputLayout->addWidget(tbOutput);
    lbOutput = new QListWidget(tsOutput);
    lbOutput->setObjectName(QStringLiteral("lbOutput"));
    lbOutput->setFont(QFont(QStringLiteral("Courier New")));
    outputLayout->addWidget(lbOutput, 1);
    pcSearchPane->addTab(tsOutput, QStringLiteral("Output/Log"));

    pnlSearch->hide();
}

void TfrmMain::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("sbar"));
    const int widths[7] = {75, 75, 100, 600, 150, 150, 150};
    const char* texts[7] = {"COL: 00", "Row: 00", "MODIFIED", "Filename", "Current: 00,000", "Goal: 00,000", ""};
    for (int i = 0; i < 7; ++i) {
        auto* panel = new QLabel(QString::fromLatin1(texts[i]), statusBar());
        panel->setObjectName(QStringLiteral("sbarPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setAlignment(i < 3 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        // Only panel 3, the file name, takes up the spare width; the others keep to their minimum
        // unless their text needs more.
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
        sbarPanels[i] = panel;
    }
    // Makes a flat button that opens a pop-up at one click. It starts hidden, and
    // applyFormatCommands shows it once there is text for it. As a permanent widget it sits at the
    // right end and is not covered by temporary messages, as the ordinary panels are.
    const auto formatButton = [this](const char* name, const char* popup) {
        auto* button = new QToolButton(statusBar());
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(Popup(QString::fromLatin1(popup)));
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        button->hide();
        statusBar()->addPermanentWidget(button);
        return button;
    };
    sbarEncoding = formatButton("sbarEncoding", "popEncoding");
    sbarLineEnds = formatButton("sbarLineEnds", "popLineEnds");
}

// ---------------------------------------------------------------------------------------------
// Editors and pages

void TfrmMain::GetActiveCaretPos(int& col, int& line) const
{
    col = line = 0;
    TEditorPage* editor = m_pages->Active();
    if (!editor)
        return;
    // CaretLineCol takes the line first, the reverse of this method's own order.
    editor->CaretLineCol(line, col);
    // The source editors count from 1, the memos from 0.
    if (m_pages->Shown() == TEditorPages::pgCTDEditor || m_pages->Shown() == TEditorPages::pgCodeEditor) {
        ++line;
        ++col;
    }
}

qint32 TfrmMain::CountWords() { return m_goals->CountWords(); }

void TfrmMain::SetActiveSelText(const QString& text)
{
    m_textTools->SetActiveSelText(text);
}

void TfrmMain::applyEditorFont()
{
    m_pages->SetEditorFont(FEditorFont, ColorFromTColor(FEditorFontColor));
}


// The owner of each shared key follows where the user works; see SharedShortcuts.
void TfrmMain::applySharedShortcuts()
{
    if (!m_pages)
        return;   // not built yet
    TShortcutContext c;
    c.Page = m_pages->Shown();
    // ShownChanged is connected before the constructor has made m_projects and m_documents, so
    // both are tested for null here.
    c.ProjectOpen = m_projects && !m_projects->FProjectFile.isEmpty();
    QWidget* focus = QApplication::focusWidget();
    // Focus on a child of the pane counts, as in its lists or tool bar; isAncestorOf does not
    // count the pane itself.
    c.FocusInProjectPane = focus && pnlProject && pnlProject->isAncestorOf(focus);
    c.FolioMarkup = (c.ProjectOpen && m_projects->IsFolio()) ||
                    (m_documents && ExtractExtension(m_documents->FFileName) == QLatin1String(".ctd"));
    TEditorPage* editor = m_pages->Active();
    c.HasSelection = editor && editor->SelLength() > 0;
    for (const TSharedKey& key : SharedKeys()) {
        const QString owner = SharedKeyOwner(key, c);
        // Every command of the row is visited, so the former owner loses the key as the new one
        // gains it. With focus in the pane of an open project, Ctrl+Alt+A is cleared from
        // actSelectNone and set on actProjectAdd.
        for (const QString& name : key.Commands) {
            QAction* a = Action(name);
            const QKeySequence wanted = name == owner ? QKeySequence(key.Keys) : QKeySequence();
            // This runs on each tick as well, so an unchanged shortcut is left alone rather than
            // set again.
            if (a->shortcut() != wanted)
                a->setShortcut(wanted);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

void TfrmMain::FormCreate()
{
    m_formatting->FFormatSync = true;
    pcProject->setCurrentIndex(0);
    nbProjectType->setCurrentIndex(0);
    pcSearchPane->setCurrentIndex(0);

    // The trailing separator lets folder names be appended directly: without it "Penwell" would
    // merge with the last part of the path.
    const QString appData = AddTrailingBackslash(GetShellFolder(QStringLiteral("AppData")));
    m_snips->FSnipsFolder = appData + QStringLiteral("Penwell/Snips/");
    m_snips->FFolioSnipsFolder = appData + QStringLiteral("orrFolio/Snips/");
    FTemplatesFolder = appData + QStringLiteral("Penwell/Templates/");
    // mkpath creates missing parent folders too and does nothing to a folder that exists; the
    // settings file's folder must exist before the file can be written.
    for (const QString& folder : {QFileInfo(FSettingsFile).path(), m_snips->FSnipsFolder, FTemplatesFolder})
        QDir().mkpath(folder);

    m_documents->FRichWrenText = false;

    // The words are read when the spelling check first needs them.
    m_dictionary = std::make_unique<TDictionary>(DataFileBesideExecutable(QStringLiteral(".dict")));
    m_inserts = std::make_unique<TInsertCommands>(m_platform, this, *m_textTools, *m_documents, *m_dictionary,
                                                  *m_settings);
    // A missing dictionary is not fatal: the user is told, the word check is disabled and start-up
    // goes on.
    if (!m_dictionary->Exists()) {
        ShowWarning(m_platform.Modal, QStringLiteral("Penwell"), QStringLiteral("Dictionary Missing"), this);
        Action(QStringLiteral("actSelectionCheckWord"))->setEnabled(false);
    }

    FFirstShow = true;

    TAppSettings s;
    m_settings->Use([&](TBigIniFile& ini) { s = ReadAppSettings(ini, TGoalController::DefaultGoalSound()); });
    applySettings(s);

    // Wrapping waits until here because applySettings only stores FWordWrap. The three Scintilla
    // memos take it through ApplyWordWrap, the rich text page through its own method.
    for (QsciScintilla* memo : {m_pages->memEdit, m_pages->memWrenText, m_pages->memBoiler})
        ApplyWordWrap(memo, FWordWrap);
    m_pages->Editor(TEditorPages::pgRTFEditor).SetWordWrap(FWordWrap);
    Action(QStringLiteral("actSettingsWordWrap"))->setChecked(FWordWrap);
    applyEditorFont();

    m_goals->FGoalReached = false;
    // Nothing in the set-up above is an edit, so the document and the pages start unmodified;
    // otherwise the title could show "Modified" before anything is typed.
    m_documents->FModified = false;
    for (const TEditorPages::Page page : TEditorPages::kPages)
        m_pages->Editor(page).SetModified(false);

    cboDrives->clear();
    cboDrives->addItems(ListDrives());
    m_snips->FillSnipList();
}

// Spreads the stored values over the window and the controllers. currentSettings gathers them
// again on closing, so a setting added here needs its line there too, or the next save loses it.
void TfrmMain::applySettings(const TAppSettings& s)
{
    m_goals->SetAlertOptions({s.ShowAlertOnGoal, s.ShowNotificationOnGoal, s.PlaySoundOnGoal, s.GoalSound});
    m_documents->FLastFile = s.LastFile;
    FWordWrap = s.WordWrap;
    FEditorFont = QFont(s.FontName);
    // A point size must be above zero, so a stored 0 or negative size falls back to 10.
    FEditorFont.setPointSize(s.FontSize > 0 ? s.FontSize : 10);
    FEditorFontColor = s.FontColor;
    FAutoSaveEnabled = s.AutoSaveEnabled;
    Action(QStringLiteral("actSettingsAutoSaveToggle"))->setChecked(FAutoSaveEnabled);
    // An interval outside the dialog's range would make the timer useless or fire constantly.
    FAutoSaveInterval = std::clamp(s.AutoSaveInterval, 1, 360);
    // Minutes become milliseconds: 5 gives 300000, and the upper limit of 360 gives 21600000,
    // which still fits an int.
    tmrAutoSave->setInterval(FAutoSaveInterval * 60000);
    if (FAutoSaveEnabled)
        tmrAutoSave->start();
    else
        tmrAutoSave->stop();
    Action(QStringLiteral("actViewRibbon"))->setChecked(s.ViewRibbon);
    FBoilerWidth = std::max(s.BoilerWidth, 0);
    // The second size is kept at 1 or more: in a window 1123 wide a saved 200 leaves 923, while a
    // saved 1500 would give a negative number.
    m_pages->spltBoiler->setSizes({FBoilerWidth, std::max(1, width() - FBoilerWidth)});
    move(s.Left, s.Top);
    // The check marks of the two pane commands are not set here, as the next tick reads them off
    // the panes. The ribbon's mark is set above because the tick leaves it alone.
    pnlProject->setVisible(s.ProjectPane);
    pnlSearch->setVisible(s.SearchPane);
    FProofEXE = s.ProofEXE;
    tbMain->setVisible(s.ViewRibbon);
    applyTheme(s.Theme);   // before the editors take their colours from the palette
    Action(QStringLiteral("actSettingsSpelling"))->setChecked(s.Spelling);
    m_spelling->SetEnabled(s.Spelling);
}

void TfrmMain::applyTheme(const QString& name)
{
    // The name goes to a theme and back, so FTheme ends up with ThemeName's own spelling. That
    // spelling must complete an action name, as "Dark" does for actSettingsThemeDark, or Action
    // ends the program.
    const TTheme theme = ThemeFromName(name);
    FTheme = ThemeName(theme);
    ApplyTheme(theme);
    Action(QStringLiteral("actSettingsTheme") + FTheme)->setChecked(true);
}

TAppSettings TfrmMain::currentSettings() const
{
    TAppSettings s;
    const TGoalAlertOptions goal = m_goals->AlertOptions();
    s.GoalSound = goal.Sound;
    s.PlaySoundOnGoal = goal.PlaySound;
    s.ShowNotificationOnGoal = goal.ShowNotification;
    s.ShowAlertOnGoal = goal.ShowAlert;
    s.LastFile = m_documents->FLastFile;
    s.WordWrap = FWordWrap;
    s.FontName = FEditorFont.family();
    s.FontColor = FEditorFontColor;
    s.FontSize = FEditorFont.pointSize();
    s.AutoSaveEnabled = FAutoSaveEnabled;
    s.BoilerWidth = FBoilerWidth;
    s.AutoSaveInterval = FAutoSaveInterval;
    // move() places the frame, not the client area, so the frame's corner is saved; saving
    // geometry() instead could shift the window by its title bar at each start.
    const QRect frame = frameGeometry();
    s.Top = frame.top();
    s.Left = frame.left();
    s.ProjectPane = Action(QStringLiteral("actViewProjectPane"))->isChecked();
    s.SearchPane = Action(QStringLiteral("actViewSearchPane"))->isChecked();
    s.ProofEXE = FProofEXE;
    s.ViewRibbon = Action(QStringLiteral("actViewRibbon"))->isChecked();
    s.Theme = FTheme;
    s.Spelling = m_spelling->FSpellingEnabled;
    return s;
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FormShow clears FFirstShow, so its value is taken beforehand. Recovery is offered once,
    // after FormShow has dealt with the first document or project; later show events, such as
    // restoring the window, do neither.
    const bool first = FFirstShow;
    FormShow();
    if (first)
        m_recovery->OfferRecovery();
}

void TfrmMain::FormShow()
{
    if (!FFirstShow)
        return;
    FFirstShow = false;
    // Started from a terminal, the window asks for the keyboard so that typing and the
    // shortcuts work at once (a window manager may still decide otherwise).
    activateWindow();
    m_settings->Use([this](TBigIniFile& ini) {
        // -1 stands for no stored position, as on a first run, and the window then starts
        // maximised just as with a stored Max.
        if (ini.ReadInteger("Penwell", "Top", -1) == -1) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else if (ini.ReadBool("Penwell", "Max", false)) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
            resize(ini.ReadInteger("Penwell", "Width", width()), ini.ReadInteger("Penwell", "Height", height()));
        }
    });
    TDocumentController& doc = *m_documents;
    // A project is told by its extension and goes to LoadProject; other names are tried as
    // documents. Whichever way it ends, the method returns, so the last-file question is not asked
    // when a file was named.
    if (!FCommandLineFile.isEmpty()) {
        const QString ext = ExtractExtension(FCommandLineFile);
        if (ext == QLatin1String(".penwell") || ext == QLatin1String(".folio")) {
            LoadProject(FCommandLineFile);
        } else if (doc.OpenDocument(FCommandLineFile)) {
            // Recorded only after a successful opening, so a wrong argument does not replace the
            // remembered file.
            doc.FLastFile = FCommandLineFile;
        } else {
            actFileNewTextDocumentExecute();   // a document to type in, whatever the argument was
        }
        m_pages->FocusEditor();
        return;
    }
    // The tests run left to right and stop at the first that fails: the user is asked only about a
    // file that exists, and it is opened only after a Yes. A refusal or a failed opening falls
    // through to a new document.
    if (!doc.FLastFile.isEmpty() && QFileInfo::exists(doc.FLastFile) &&
        AskYesNo(m_platform.Modal, QStringLiteral("Open last opened file?\n\r") + QFileInfo(doc.FLastFile).fileName(),
                 this) == mrYes &&
        doc.OpenDocument(doc.FLastFile))
        return;
    actFileNewTextDocumentExecute();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // The event is accepted whatever FormClose did, so the questions asked there cannot call off
    // the closing.
    FormClose();
    event->accept();
}

void TfrmMain::FormClose()
{
    // Guards against a second close event while a question below is open, which would ask and save
    // twice.
    if (m_closing)
        return;
    m_closing = true;
    // Timers stop first so that neither a refresh nor an auto-save runs behind the questions.
    tmrUpdate->stop();
    tmrAutoSave->stop();
    m_documents->AskSaveModified();
    // Needs the outcome of the save question, so it must follow AskSaveModified.
    m_recovery->Closed(m_documents->SaveAskedAndFailed());
    CheckProjectModified();
    // Minimised is tested first because a window can be minimised and maximised at once.
    const TWindowShape shape = isMinimized() ? TWindowShape::Minimized
                             : isMaximized() ? TWindowShape::Maximized
                                             : TWindowShape::Normal;
    const TAppSettings settings = currentSettings();
    m_settings->Use([&](TBigIniFile& ini) { WriteAppSettings(ini, settings, shape, width(), height()); });
}

// ---------------------------------------------------------------------------------------------
// Refresh and auto-save

void TfrmMain::tmrUpdateTimer()
{
    TRefreshInput in;
    in.FileName = m_documents->FFileName;
    in.Modified = m_documents->FModified;
    in.ProjectFile = m_projects->FProjectFile;
    in.ProjectModified = m_projects->FProjectModified;
    in.Page = m_pages->Shown();
    GetActiveCaretPos(in.CaretCol, in.CaretLine);
    // isHidden tells whether the pane itself was hidden; isVisible would also be false while the
    // whole window is not shown.
    in.SearchPaneVisible = !pnlSearch->isHidden();
    in.ProjectPaneVisible = !pnlProject->isHidden();
    in.ProjectTab = pcProject->currentIndex();
    in.SearchTab = pcSearchPane->currentIndex();

    TRefreshOutput title;
    ComputeTitle(in, title);
    if (windowTitle() != title.Title)
        setWindowTitle(title.Title);
    // The desktop's task bar shows the window title; the short name is kept for the tray.
    setProperty("AppTitle", title.AppTitle);

    // The timer stays off until the last line restarts it, so slow ticks do not overlap and the
    // 150 ms run from the end of one to the start of the next. An early return in between would
    // end the refresh for good.
    tmrUpdate->stop();

    m_goals->Recount();
    in.WordCount = m_goals->FWordCount;
    in.WordGoal = m_goals->FWordGoal;
    const TRefreshOutput out = ComputeRefresh(in);
    for (int i = 0; i < 7; ++i)
        if (sbarPanels[i]->text() != out.Panels[i])
            sbarPanels[i]->setText(out.Panels[i]);

    m_goals->CheckGoal();   // the timer is off: no tick runs while its message is open

    // A menu's title in the bar belongs to its menuAction, so that is what must be shown or
    // hidden, not the QMenu.
    MainMenuOf(QStringLiteral("mnuHighlighter"))->menuAction()->setVisible(out.HighlighterMenuVisible);
    if (out.CTDMenuVisible)
        MainMenuOf(QStringLiteral("mnuCTD"))->menuAction()->setVisible(*out.CTDMenuVisible);
    if (out.BoilerMenuVisible)
        MainMenuOf(QStringLiteral("mnuBoiler"))->menuAction()->setVisible(*out.BoilerMenuVisible);
    if (out.FormatMenuVisible)
        MainMenuOf(QStringLiteral("mnuFormat"))->menuAction()->setVisible(*out.FormatMenuVisible);

    for (const char* name : kProjectCommands)
        Action(QString::fromLatin1(name))->setEnabled(out.ProjectCommandsEnabled);
    Action(QStringLiteral("actViewSearchPane"))->setChecked(out.ViewSearchChecked);
    Action(QStringLiteral("actViewProjectPane"))->setChecked(out.ViewProjectChecked);

    if (out.SearchPartsEnabled) {
        pnlSearch->setEnabled(*out.SearchPartsEnabled);
        tsSearch->setEnabled(*out.SearchPartsEnabled);
        tsBrowser->setEnabled(*out.SearchPartsEnabled);
    }
    if (out.FolioToolbar) {
        m_pages->tbFolio->setVisible(*out.FolioToolbar);
        m_pages->tbFolio->setEnabled(*out.FolioToolbar);
    }
    for (const char* name : kFolioMarkupCommands)
        Action(QString::fromLatin1(name))->setEnabled(out.FolioMarkupEnabled);
    Action(QStringLiteral("actFolioExternalEdit"))->setEnabled(out.ExternalEditEnabled);
    // The tabs follow the pages' enabled state, not the optional above, which may be empty; tabs 1
    // and 3 are the search and browser pages in the order buildProjectPane added them.
    pcProject->setTabVisible(1, tsSearch->isEnabled());
    pcProject->setTabVisible(3, tsBrowser->isEnabled());
    // Repeated on each tick, so while a .folio project is open the pane closes again shortly after
    // anything shows it.
    if (out.HideSearchPane)
        pnlSearch->hide();

    stProject->setText(out.ProjectCaption);
    stSearchPane->setText(out.SearchCaption);
    applyFormatCommands();
    // A change of selection alone has no handler here, so Ctrl+Alt+W switches between its two
    // commands at the next tick.
    applySharedShortcuts();
    tmrUpdate->start();
}

void TfrmMain::applyFormatCommands()
{
    const TFormatCommands format = m_documents->FormatCommands();
    Action(QStringLiteral("actFileReopenWithEncoding"))->setEnabled(format.Reopen);
    Action(QStringLiteral("actFileSaveWithEncoding"))->setEnabled(format.Save);
    const std::pair<const char*, TLineEnd> ends[] = {
        {"actFileLineEndsLF", TLineEnd::LF}, {"actFileLineEndsCRLF", TLineEnd::CRLF}, {"actFileLineEndsCR", TLineEnd::CR}};
    for (const auto& [name, end] : ends) {
        QAction* action = Action(QString::fromLatin1(name));
        action->setEnabled(format.LineEnds);
        // The three actions are not in an exclusive group, so each mark is set or cleared by
        // itself; when Checked matches none of them, all three are clear.
        action->setChecked(format.Checked == end);
    }
    for (auto [button, text] : {std::pair{sbarEncoding, format.EncodingText}, std::pair{sbarLineEnds, format.LineEndText}}) {
        if (button->text() != text)
            button->setText(text);
        button->setVisible(!text.isEmpty());
    }
}

void TfrmMain::tmrAutoSaveTimer()
{
    m_documents->tmrAutoSaveTimer();
    m_recovery->AutoSaveTick();
}

// ---------------------------------------------------------------------------------------------
// Notices and recent files

void TfrmMain::ShowTrayNotice(const QString& message)
{
    m_platform.Tray.Notice(QStringLiteral("Penwell"), message);
}

void TfrmMain::fillRecentMenu(QMenu* menu, const QString& section, bool projects)
{
    // clear drops the actions of the last opening; without it the list would grow by a full copy
    // each time.
    menu->clear();
    QStringList paths;
    m_settings->Use([&](TBigIniFile& ini) { paths = ReadRecent(ini, section); });
    for (const QString& path : std::as_const(paths)) {
        const bool folio = ExtractExtension(path) == QLatin1String(".folio");
        // projects picks both the icon and the handler. A path ending in .folio gets
        // "folder-documents" in the project list, but the plain text icon in the file list.
        QAction* item = menu->addAction(themeIcon(!projects ? "text-x-generic" : folio ? "folder-documents"
                                                                                        : "project-development"),
                                        path);
        item->setToolTip(path);
        item->setStatusTip(path);
        // path is captured by value, since the list it comes from is gone when the item is
        // clicked.
        if (projects)
            connect(item, &QAction::triggered, this, [this, path] { mnuProjectItemClick(path); });
        else
            connect(item, &QAction::triggered, this, [this, path] { mnuOpenItemClick(path); });
    }
}

void TfrmMain::popOpenMRUPopup()
{
    fillRecentMenu(Popup(QStringLiteral("popOpenMRU")), QString::fromLatin1(kRecentFilesSection), false);
}

void TfrmMain::popProjMRUPopup()
{
    fillRecentMenu(Popup(QStringLiteral("popProjMRU")), QString::fromLatin1(kRecentProjectsSection), true);
}

// A recent item replaces the current document or project like any other command: the
// unsaved-changes question comes first.
void TfrmMain::mnuOpenItemClick(const QString& path)
{
    // A file removed since it was listed is passed over before the save question, so a dead entry
    // has no effect.
    if (!QFileInfo::exists(path))
        return;
    m_documents->AskSaveModified();
    m_documents->OpenDocument(path);
}

void TfrmMain::mnuProjectItemClick(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    LoadProject(path);
}

// ---------------------------------------------------------------------------------------------
// Panes and the output log

void TfrmMain::btnCloseProjectPaneClick()
{
    // Hiding is enough: the next tick sees that the pane is hidden and clears the mark of
    // actViewProjectPane.
    pnlProject->hide();
}

void TfrmMain::btnCloseSearchClick()
{
    pnlSearch->hide();
}

void TfrmMain::btnClearOutputClick()
{
    m_log->btnClearOutputClick();
}

void TfrmMain::btnSaveOutputClick()
{
    m_log->btnSaveOutputClick();
}

void TfrmMain::SyncBrowserToFile(const QString& path)
{
    // The constructor connects FileShown to this before it creates m_search, so the signal must
    // not arrive until that is done.
    m_search->SyncBrowserToFile(path);
}
