/*
 * Drives the search tab, the folder search and the file browser: it connects their widgets, runs
 * the scans and fills the hit lists. A project search scans its files on the calling thread, while
 * a folder search runs in m_folderSearch and returns through addHits and searchFinished. Both make
 * THitRow items that keep a hit's line and byte column, from which openHit places the caret once
 * the file is open. The browser rests on two file system models, one for the folder tree and one
 * for the file list, which setBrowserRoot and showFolder move.
 */
#include "SearchController.h"

#include "BrowserParts.h"
#include "DocumentController.h"
#include "Occurrences.h"
#include "OutputLog.h"
#include "ProjectController.h"
#include "ProjectEntries.h"
#include "TextTools.h"
#include "ThemeIcon.h"
#include "uDesktop.h"
#include "uEditorPage.h"
#include "uModal.h"
#include "uSystem.h"
#include "uWarning.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <tuple>

namespace penwell {

namespace {

const QString kCaption = QStringLiteral("Penwell");

// One row of a hit list. Its cells are worked out from the hit when asked, so a list of a
// hundred thousand hits is made and sorted quickly. Sorted by a column, rows that agree there
// go by file and position, so the hits of one file stay in their order.
class THitRow : public QTreeWidgetItem {
public:
    THitRow(const QString& file, qint64 pos, const QString& term, qint64 line, qint64 byteCol, int byteLength)
        : File(file), Term(term), Pos(pos), Line(line), ByteCol(byteCol), ByteLength(byteLength)
    {
    }

    QVariant data(int column, int role) const override
    {
        // Looked up at the first call and shared by the rows, not fetched anew for each cell
        // drawn.
        static const QIcon icon = ThemeIcon(QStringLiteral("edit-find"));
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            switch (column) {
            case 0: return File;
            case 1: return Pos;   // a number, so the column sorts as one
            case 2: return Term;
            default: break;
            }
        } else if (role == Qt::DecorationRole && column == 0) {
            return icon;
        } else if (role == Qt::ToolTipRole && column == 0) {
            return File;
        } else if (role == Qt::TextAlignmentRole && column == 1) {
            return int(Qt::AlignCenter);
        }
        return QTreeWidgetItem::data(column, role);
    }

    bool operator<(const QTreeWidgetItem& other) const override
    {
        const auto* o = dynamic_cast<const THitRow*>(&other);
        if (!o)
            return QTreeWidgetItem::operator<(other);
        // A row that is in no tree has no sort column and is compared by file.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        // Equal positions fall back to the file: 5 in a.txt, 5 in b.txt, then 9 in a.txt.
        if (column == 1)
            return std::tie(Pos, File) < std::tie(o->Pos, o->File);
        // Each search clears its list first, so its rows share one term and this column really
        // sorts by file and position.
        if (column == 2 && Term != o->Term)
            return Term < o->Term;
        return std::tie(File, Pos) < std::tie(o->File, o->Pos);
    }

    const QString File, Term;
    // Line and ByteCol count from zero, as the scan reports them. Pos is for display and sorting;
    // openHit does not use it.
    const qint64 Pos, Line, ByteCol;   // the position the list shows; where the hit lies on its line
    const int ByteLength;
};

void setUpHitList(QTreeWidget* list)
{
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(true);
    // Sorting is on from the start, so code that adds many rows has to switch it off around the
    // insertion.
    list->sortByColumn(0, Qt::AscendingOrder);
}

void connectButtons(QLineEdit* edit, QObject* context, const std::function<void()>& run)
{
    // Only actions the edit already holds are connected, so they must be added before the
    // controller is built.
    for (QAction* a : edit->actions())
        QObject::connect(a, &QAction::triggered, context, run);
    QObject::connect(edit, &QLineEdit::returnPressed, context, run);
}

} // namespace

TSearchController::TSearchController(TPlatform& platform, QWidget* dialogParent, const TSearchPane& pane,
                                     TDocumentController& documents, TProjectController& projects,
                                     TTextTools& textTools, TOutputLog& log)
    : m_platform(platform), m_parent(dialogParent), m_pane(pane), m_docs(documents), m_projects(projects),
      m_textTools(textTools), m_log(log)
{
    qRegisterMetaType<TSearchHit>();
    qRegisterMetaType<TSearchProgress>();

    // The search tab.
    m_pane.txtSimpleSearch->setPlaceholderText(QStringLiteral("Enter Search and Options, then press Button or \"Enter\""));
    connectButtons(m_pane.txtSimpleSearch, this, [this] { txtSimpleSearchButtonClick(); });
    setUpHitList(m_pane.lvSearch);
    connect(m_pane.lvSearch, &QTreeWidget::itemDoubleClicked, this, &TSearchController::lvSearchDblClick);

    // The folder search.
    m_pane.txtGlobalFind->setPlaceholderText(QStringLiteral("Enter search, press enter or use button"));
    connectButtons(m_pane.txtGlobalFind, this, [this] { txtGlobalFindButtonClick(); });
    for (QAction* a : m_pane.deGlobalSearch->actions())
        connect(a, &QAction::triggered, this, &TSearchController::deGlobalSearchButtonClick);
    setUpHitList(m_pane.lvGlobalSearch);
    connect(m_pane.lvGlobalSearch, &QTreeWidget::itemDoubleClicked, this, &TSearchController::lvGlobalSearchDblClick);
    // The progress label and the Cancel button are made here as children of the tab that holds the
    // list. If that tab has no box layout they still exist, but no layout places them.
    QWidget* tab = m_pane.lvGlobalSearch->parentWidget();
    lblGlobalProgress = new QLabel(tab);
    lblGlobalProgress->setObjectName(QStringLiteral("lblGlobalProgress"));
    btnGlobalCancel = new QToolButton(tab);
    btnGlobalCancel->setObjectName(QStringLiteral("btnGlobalCancel"));
    btnGlobalCancel->setText(QStringLiteral("Cancel"));
    btnGlobalCancel->setIcon(ThemeIcon(QStringLiteral("process-stop")));
    btnGlobalCancel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Visible only during a search; showProgress switches it.
    btnGlobalCancel->hide();
    if (auto* layout = qobject_cast<QBoxLayout*>(tab->layout())) {
        auto* row = new QHBoxLayout;
        row->addWidget(lblGlobalProgress, 1);
        row->addWidget(btnGlobalCancel);
        layout->addLayout(row);
    }
    connect(btnGlobalCancel, &QToolButton::clicked, this, &TSearchController::btnGlobalCancelClick);
    connect(&m_folderSearch, &TFolderSearch::HitsFound, this, &TSearchController::addHits);
    connect(&m_folderSearch, &TFolderSearch::Finished, this, &TSearchController::searchFinished);

    // The browser.
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setReadOnly(true);
    m_pane.tvShell->setModel(m_folders);
    // Leaves the name column alone in the tree; size, type and date are hidden.
    for (int c = 1; c < m_folders->columnCount(); ++c)
        m_pane.tvShell->hideColumn(c);
    m_pane.tvShell->setHeaderHidden(true);
    m_pane.tvShell->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_files = new QFileSystemModel(this);
    m_files->setFilter(QDir::Files);
    // Files that do not match the mask are hidden; with Qt's default they would stay in the list,
    // greyed out.
    m_files->setNameFilterDisables(false);
    m_files->setReadOnly(true);
    m_pane.lvFiles->setModel(m_files);
    m_pane.lvFiles->setRootIsDecorated(false);
    m_pane.lvFiles->setItemsExpandable(false);
    m_pane.lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pane.lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mask, root and folder are set before the signals below are connected, so the handlers do not
    // run during this set-up.
    cboFilterChange();
    setBrowserRoot(QDir::rootPath());
    showFolder(QDir::homePath());
    // The view gets a new selection model with each setModel, so this connection has to follow the
    // one above and would be lost if another model were set.
    connect(m_pane.tvShell->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    showFolder(m_folders->filePath(current));
            });
    // Moving through the tree by keyboard changes only the file list. A click also fills in the
    // folder to search, even when the row was current already.
    connect(m_pane.tvShell, &QTreeView::clicked, this, &TSearchController::tvShellClick);
    connect(m_pane.lvFiles, &QTreeView::doubleClicked, this, &TSearchController::lvFilesDblClick);
    // Sent only when the user picks an item, the same one included, so filling or changing the box
    // from code does not move the browser.
    connect(m_pane.cboDrives, &QComboBox::activated, this, &TSearchController::cboDrivesChange);
    connect(m_pane.cboFilter, &QComboBox::currentIndexChanged, this, &TSearchController::cboFilterChange);
}

TSearchController::~TSearchController() = default;

// ---- The search tab ---------------------------------------------------------------------------

void TSearchController::txtSimpleSearchButtonClick()
{
    // Only the option at index 1 searches the project's files; any other passes the term to the
    // text tools.
    if (m_pane.cboSearchOptions->currentIndex() != 1) {
        m_textTools.FSearchText = m_pane.txtSimpleSearch->text();
        m_textTools.actSearchFindAgainExecute();
        return;
    }
    if (m_projects.FProjectFile.isEmpty()) {
        ShowWarning(m_platform.Modal, kCaption, QStringLiteral("There is no current project!"), m_parent);
        return;
    }
    if (m_projects.IsFolio()) {
        ShowWarning(m_platform.Modal, kCaption, QStringLiteral("Searching Chapters is not at this time supported!"),
                    m_parent);
        return;
    }
    // The refusals above leave the old hits in place, while an empty term clears them and finds
    // nothing.
    m_pane.lvSearch->clear();
    const QString term = m_pane.txtSimpleSearch->text();
    const TTermMatcher matcher(term, m_pane.chkIgnoreCase->isChecked());
    if (matcher.Empty())
        return;
    QList<QTreeWidgetItem*> rows;
    for (const QString& path : m_projects.Entries().Paths()) {
        if (!IsPlainTextType(path))
            continue;
        // Scans on the calling thread without a cancel flag, so the method returns only after the
        // last file. Hits are collected as they are found, so a file that fails halfway keeps the
        // ones before the failure.
        const TScanResult result = ScanFile(QFile::encodeName(path), matcher, [&](const TFileHit& h) {
            // This list shows positions from zero: the scan's one-based 1 becomes 0. The folder
            // search's list shows the scan's number unchanged.
            rows.append(new THitRow(path, h.Pos - 1, term, h.Line, h.ByteCol, h.ByteLength));
        });
        // One entry that cannot be read leaves the others to be searched.
        if (result == TScanResult::Unreadable)
            m_log.AddOutputLine(QStringLiteral("Unable to search - ") + path);
    }
    // Added with sorting off, the rows are sorted once, when it is switched on again.
    m_pane.lvSearch->setSortingEnabled(false);
    m_pane.lvSearch->addTopLevelItems(rows);
    m_pane.lvSearch->setSortingEnabled(true);
}

// ---- The folder search ------------------------------------------------------------------------

void TSearchController::txtGlobalFindButtonClick()
{
    // Blanks around the term are dropped here, whereas the project search looks for them too.
    const QString term = m_pane.txtGlobalFind->text().trimmed();
    if (term.isEmpty())
        return;
    const QString text = m_pane.deGlobalSearch->text().trimmed();
    // Returns before anything is touched, so the former hits stay and a search still running goes
    // on.
    if (text.isEmpty() || !QFileInfo(text).isDir())
        return;
    m_pane.lvGlobalSearch->clear();
    // The hits come in the order the tree is walked, and are sorted once the search ends:
    // sorting a long list at every batch would keep the window busy.
    m_pane.lvGlobalSearch->setSortingEnabled(false);
    // Rows take their term from here, not from the edit, whose text may change during the search.
    // Start discards batches the previous search still has queued, so none of them gets the new
    // term.
    m_globalTerm = term;
    m_folderSearch.Start(AddTrailingBackslash(text), term, m_pane.chkGlobalIgnoreCase->isChecked(),
                         m_pane.chkGlobalRecurse->isChecked());
    // Shows zero counts and the Cancel button without waiting for the first batch.
    showProgress({}, true);
}

void TSearchController::btnGlobalCancelClick()
{
    // Only asks for the stop: the button stays and the list remains unsorted until searchFinished
    // is called.
    m_folderSearch.Cancel();
}

void TSearchController::addHits(const QList<TSearchHit>& hits, const TSearchProgress& progress)
{
    // A batch without hits is normal and brings new counts only.
    if (!hits.isEmpty()) {
        QList<QTreeWidgetItem*> rows;
        rows.reserve(hits.size());
        for (const TSearchHit& h : hits)
            rows.append(new THitRow(h.File, h.Pos, m_globalTerm, h.Line, h.ByteCol, h.ByteLength));
        // The list takes ownership of the rows and deletes them when it is cleared.
        m_pane.lvGlobalSearch->addTopLevelItems(rows);
    }
    showProgress(progress, true);
}

void TSearchController::searchFinished(const TSearchProgress& progress)
{
    // Sorts the rows by the header's current column, after a cancelled search as well. A search
    // replaced by a new one never gets here; the new one's end does the sorting.
    m_pane.lvGlobalSearch->setSortingEnabled(true);
    showProgress(progress, false);
}

void TSearchController::showProgress(const TSearchProgress& p, bool running)
{
    // With 12 files, 3 hits and 1 skipped, the final text is "12 files searched, 3 hits, 1 could
    // not be read".
    QString text = QStringLiteral("%1 files searched, %2 hits").arg(p.Files).arg(p.Hits);
    if (p.Skipped > 0)
        text += QStringLiteral(", %1 could not be read").arg(p.Skipped);
    if (running)
        text = QStringLiteral("Searching... ") + text;
    else if (p.Cancelled)
        text += QStringLiteral(" (cancelled)");
    lblGlobalProgress->setText(text);
    btnGlobalCancel->setVisible(running);
}

void TSearchController::deGlobalSearchButtonClick()
{
    const QString folder = PromptFolder(m_platform.Modal, m_parent, QStringLiteral("Select Directory To Search"),
                                        m_pane.deGlobalSearch->text());
    // An empty result keeps the folder entered before.
    if (!folder.isEmpty())
        deGlobalSearchAcceptDirectory(folder);
}

void TSearchController::deGlobalSearchAcceptDirectory(const QString& folder)
{
    m_pane.deGlobalSearch->setText(AddTrailingBackslash(folder));
}

// ---- Opening a hit ----------------------------------------------------------------------------

void TSearchController::lvSearchDblClick()
{
    openHit(m_pane.lvSearch);
}

void TSearchController::lvGlobalSearchDblClick()
{
    openHit(m_pane.lvGlobalSearch);
}

// The caret goes to the occurrence by its line and the bytes before it on that line, so
// characters of more than one byte before it do not push it off.
void TSearchController::openHit(QTreeWidget* list)
{
    // With several rows selected the topmost in the list is opened, whatever order selectedItems
    // returns: rows 7, 3 and 5 give row 3.
    QTreeWidgetItem* top = nullptr;
    int topIndex = -1;
    for (QTreeWidgetItem* row : list->selectedItems()) {
        const int i = list->indexOfTopLevelItem(row);
        if (!top || i < topIndex) {
            top = row;
            topIndex = i;
        }
    }
    // The cast of a null pointer gives null, so an empty selection ends here too.
    const auto* hit = dynamic_cast<const THitRow*>(top);
    if (!hit)
        return;
    // Everything needed is copied out of the row first, so the steps below do not depend on it if
    // the list is cleared meanwhile.
    const QString path = hit->File;
    const qint64 line = hit->Line;
    const qint64 byteCol = hit->ByteCol;
    const int byteLength = hit->ByteLength;
    m_docs.AskSaveModified();
    if (!m_docs.OpenDocument(path))
        return;
    TEditorPage* editor = m_docs.Pages().Active();
    // The file may have become shorter since the search. The document then stays open with the
    // caret not moved by this method.
    if (!editor || line >= editor->LineCount())
        return;
    int col = 0, length = 0;
    // In "é = x" the x has five bytes before it in UTF-8 but only four characters, so byte column
    // 5 becomes column 4. For ISO-8859-1 bytes and characters agree, and the column is only held
    // to the line's length.
    ByteSpanToChars(editor->LineText(int(line)), byteCol, byteLength,
                    m_docs.FTextFormat.Encoding == "ISO-8859-1", col, length);
    // The caret is placed first because the selection then starts from SelStart().
    editor->SetCaretLineCol(int(line), col);
    editor->Select(editor->SelStart(), length);
}

// ---- The browser ------------------------------------------------------------------------------

void TSearchController::setBrowserRoot(const QString& root)
{
    // Setting the same root again is skipped, which works only as long as m_browserRoot is changed
    // here and nowhere else.
    if (root == m_browserRoot)
        return;
    m_browserRoot = root;
    m_pane.tvShell->setRootIndex(m_folders->setRootPath(root));
}

void TSearchController::showFolder(const QString& folder)
{
    // The model's root and the view's root are separate settings; without the second the list
    // would not move to the new folder.
    const QModelIndex index = m_files->setRootPath(folder);
    m_pane.lvFiles->setRootIndex(index);
    // Read at once, not only when the list is on screen.
    if (m_files->canFetchMore(index))
        m_files->fetchMore(index);
}

QString TSearchController::BrowserFolder() const
{
    // The file model's root path is the record of the folder shown, so there is no second copy to
    // keep in step.
    return m_files->rootPath();
}

void TSearchController::cboDrivesChange()
{
    if (m_pane.cboDrives->currentIndex() < 0)
        return;
    const QString item = m_pane.cboDrives->currentText();
    if (item.trimmed().isEmpty())
        return;
    const QString root = DriveRoot(item);
    const QFileInfo info(root);
    // Checked before anything is changed, so a refused drive leaves the tree and the file list as
    // they were.
    if (!info.isDir() || !info.isReadable() || !QDir(root).isReadable()) {
        ShowWarning(m_platform.Modal, kCaption, QStringLiteral("Unable to browse to that drive!"), m_parent);
        return;
    }
    setBrowserRoot(root);
    // Drops the current folder of the previous root. The currentChanged handler ignores the
    // invalid index this sends, so the files have to be shown by the call below.
    m_pane.tvShell->setCurrentIndex({});
    showFolder(root);
}

void TSearchController::cboFilterChange()
{
    const QString entry = m_pane.cboFilter->currentText();
    // An empty box counts as "*.*", which MaskPatterns turns into "*", so names without a dot are
    // listed too.
    m_files->setNameFilters(MaskPatterns(entry.isEmpty() ? QStringLiteral("*.*") : FilterMask(entry)));
}

void TSearchController::tvShellClick()
{
    const QModelIndex current = m_pane.tvShell->currentIndex();
    if (!current.isValid())
        return;
    m_pane.deGlobalSearch->setText(AddTrailingBackslash(m_folders->filePath(current)));
}

void TSearchController::lvFilesDblClick()
{
    const QModelIndex current = m_pane.lvFiles->currentIndex();
    if (!current.isValid() || m_files->isDir(current))
        return;
    // Taken before the calls below, because a model index is good only until its model changes.
    const QString path = m_files->filePath(current);
    m_docs.AskSaveModified();
    m_docs.OpenDocument(path);
}

void TSearchController::SyncBrowserToFile(const QString& fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    // A file system that cannot be asked (gone, not ready) leaves the tree as it was.
    const QStorageInfo volume(folder);
    if (volume.isValid() && volume.isReady()) {
        setBrowserRoot(volume.rootPath());
        const QModelIndex index = m_folders->index(folder);
        if (index.isValid()) {
            m_pane.tvShell->setCurrentIndex(index);
            m_pane.tvShell->scrollTo(index);
        }
        // Called directly because currentChanged is not sent when the folder was current already
        // or has no valid index.
        showFolder(folder);
    }
    // The folder to search follows the file even when its volume could not be asked.
    m_pane.deGlobalSearch->setText(AddTrailingBackslash(folder));
}

} // namespace penwell
