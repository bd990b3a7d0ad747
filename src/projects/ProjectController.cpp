/*
 * Runs the project pane in two forms: a flat list of file paths in lvProject, or a folio whose
 * chapters live inside one ini-style file and are edited in the plain text editor. FProjectFile
 * names the project on disk, and its extension decides which form loading and saving take. Most
 * folio work passes through lvFolioClick, which first writes the chapter held by the editor and
 * then loads the selected one. FCurrentChapter ties the editor's text to a row, so it must be -1
 * whenever that text is no longer a chapter. Questions about unsaved work come before lists, names
 * or flags are cleared, because saving still needs them.
 */
#include "ProjectController.h"

#include "BigText.h"
#include "DocumentController.h"
#include "DocumentKinds.h"
#include "EditorPages.h"
#include "ExternalEdit.h"
#include "FolioFile.h"
#include "OutputLog.h"
#include "ProjectEntries.h"
#include "ProjectFile.h"
#include "RecentFiles.h"
#include "Sectioned.h"
#include "SettingsFile.h"
#include "uAsk.h"
#include "uBigIni.h"
#include "uDLGFolioProperties.h"
#include "uDLGProjectProperties.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uSafeFile.h"
#include "uSystem.h"
#include "uWarning.h"

#include <QDir>
#include <QFileInfo>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QItemSelectionModel>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

namespace penwell {

namespace {

const QString kPenwell = QStringLiteral("Penwell");
// Labels and pattern lists alternate, parted by '|'; the patterns within one list are parted by
// ';'.
const QString kProjectFilter = QStringLiteral("Penwell Project Types|*.Penwell;*.folio");
const QString kAddFilter = QStringLiteral(
    "All Known Types|*.txt;*.ini;*.wrenTXT;*.ctd;*.rtf;*.ctxt;*.c;*.cs;*.cpp;*.iss;*.wrens;*.wsscript;*.p;*.pas;"
    "*.lua;*.bat;*.cmd;*.xml;*.wcScript;*.wgBoiler;*.wgPlate;*.wgTemplate|Rich Text|*.rtf|CTD Files|*.ctd|"
    "Penwell Text Documents|*.wrenTXT|Compressed TXT File|*.ctxt|Source Code Files|*.cfg;*.ini;*.config;"
    "*.settings;*.c;*.cs;*.cpp;*.lua;*.bat;*.cmd;*.iss;*.wrens;*.wsscript;*.pas;*.p;*.cmd;*.bat;*.xml;*.wcscript|"
    "Any File (*.*)|*.*");
// On a lvFolio row this role holds the chapter id, which is also the name of the section its title
// is written to, and not a path.
constexpr int kPathRole = Qt::UserRole;

// The extension alone decides the kind of project; a name with a third extension is neither kind,
// and SaveProject refuses it.
bool IsPlainProjectName(const QString& f) { return ExtractExtension(f) == QLatin1String(".penwell"); }
bool IsFolioName(const QString& f) { return ExtractExtension(f) == QLatin1String(".folio"); }

// The selection model promises no row order, so the smallest row is searched for: rows 4 and 2
// selected give 2, no selection gives -1.
int TopmostSelected(const QTreeView* view)
{
    int top = -1;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        if (top < 0 || index.row() < top)
            top = index.row();
    return top;
}

// Walks from the top and stops at the first selected row, so of several selected chapters the
// uppermost is the one that gets shown.
int TopmostSelected(const QTreeWidget* list)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

// Ids come out in the order of the rows, and that order is what WriteChapterList receives as the
// order of the chapters.
QStringList ChapterIds(const QTreeWidget* list)
{
    QStringList out;
    out.reserve(list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->data(0, kPathRole).toString();
    return out;
}

} // namespace

// The services are kept as references and must outlive the controller; the pane struct is copied,
// but its widgets still belong to the window. wordGoal refers to the caller's variable, and
// lvFolioClick changes it whenever it loads a chapter. The entries model is a child of the
// controller, since a view does not take ownership of its model.
TProjectController::TProjectController(TPlatform& platform, QWidget* dialogParent, TSettingsFile& settings,
                                       const TProjectPane& pane, TDocumentController& documents,
                                       TEditorPages& pages, TOutputLog& log, qint32& wordGoal)
    : QObject(dialogParent), m_platform(platform), m_parent(dialogParent), m_settings(settings), m_pane(pane),
      m_docs(documents), m_pages(pages), m_log(log), m_wordGoal(wordGoal),
      m_entries(new TProjectEntries(this))
{
    m_pane.lvProject->setModel(m_entries);
    // Widths come after setModel because a header without sections ignores them.
    for (int c = 0; c < 3; ++c)
        m_pane.lvProject->setColumnWidth(c, std::array{150, 100, 250}[c]);
    // Rows stay in the order they were added.
    m_pane.lvProject->setSortingEnabled(false);
    m_pane.lvFolio->setSortingEnabled(false);
    m_pane.lvFolio->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QTreeView* list : {m_pane.lvProject, static_cast<QTreeView*>(m_pane.lvFolio)}) {
        // Several rows can be selected for deletion, and with no edit triggers a double click
        // opens an entry instead of renaming it. Uniform heights let the view measure one row for
        // all, which matters with thousands of entries.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setUniformRowHeights(true);
    }
    // The clicked index is dropped on purpose: both handlers work from the selection, so the
    // commands and the loading code can call them too.
    connect(m_pane.lvProject, &QTreeView::doubleClicked, this, [this] { lvProjectDblClick(); });
    connect(m_pane.lvFolio, &QTreeWidget::itemClicked, this, [this] { lvFolioClick(); });

    // Outside a folio the hook answers false and does nothing. In a folio it saves the project,
    // which stores the shown chapter by way of lvFolioClick, and answers true.
    m_docs.SaveProjectInstead = [this] {
        if (!IsFolio())
            return false;
        actProjectSaveExecute();
        return true;
    };
    // Another document in the plain editor: the chapter it held is no longer there.
    const auto unbind = [this] {
        // A document that opens on another page leaves the plain editor alone, so the chapter
        // there stays bound.
        if (m_pages.Shown() == TEditorPages::pgPlainText)
            FCurrentChapter = -1;
    };
    connect(&m_docs, &TDocumentController::DocumentOpened, this, unbind);
    connect(&m_docs, &TDocumentController::DocumentReset, this, unbind);
}

TProjectController::~TProjectController() = default;

bool TProjectController::IsFolio() const
{
    return !FProjectFile.isEmpty() && IsFolioName(FProjectFile);
}

// Goes by the page on screen, whereas IsFolio() goes by the file name; the two can differ while no
// project file is set.
bool TProjectController::folioPage() const
{
    return m_pane.nbProjectType->currentIndex() == 1;
}

QString TProjectController::ChapterId(const QTreeWidgetItem* row)
{
    return row->data(0, kPathRole).toString();
}

// Instances are short-lived: a command opens its own, so it starts from what is on disk. Callers
// must test for null before use and call flush() to learn whether their changes reached the file.
std::unique_ptr<TBigIniFile> TProjectController::openIni(const QString& fileName)
{
    try {
        auto ini = std::make_unique<TBigIniFile>(fileName);
        ini->OnFlushError = [](const QString&) {};   // flush() has reported it already
        return ini;
    } catch (const EIniIOError& e) {
        ShowWarning(m_platform.Modal, kPenwell, e.Message, m_parent);
        return nullptr;
    }
}

// Callers use the result to decide whether state may move on: SaveProject keeps the old project
// name and lvFolioClick stays on its chapter when this returns false.
bool TProjectController::flush(TBigIniFile& ini)
{
    try {
        ini.UpdateFile();
        return true;
    } catch (const EIniIOError& e) {
        ini.Changed = false;   // not again when the instance goes
        ShowWarning(m_platform.Modal, kPenwell, e.Message, m_parent);
        return false;
    }
}

int TProjectController::paneWidth() const
{
    return m_pane.pnlProject->width();
}

void TProjectController::setPaneWidth(int width)
{
    const QList<int> sizes = m_pane.spltProject->sizes();
    // A hidden pane counts as 0 in sizes(), so the sum may be smaller than the width asked for;
    // width + 1 keeps the second part positive. Sizes 200 and 600 with width 300 give 300 and 500;
    // sizes 0 and 0 with width 250 give 250 and 1.
    const int total = std::max(sizes.value(0) + sizes.value(1), width + 1);
    m_pane.spltProject->setSizes({width, total - width});
    // paneWidth() reads the widget's own width, which the splitter may not have applied yet, so
    // the widget is resized directly as well, never below its minimum.
    m_pane.pnlProject->resize(std::max(width, m_pane.pnlProject->minimumWidth()), m_pane.pnlProject->height());
}

void TProjectController::showPane()
{
    m_pane.pnlProject->show();
}

void TProjectController::addRecentProject(const QString& fileName)
{
    m_settings.Use([&](TBigIniFile& ini) { AddRecent(ini, QString::fromLatin1(kRecentProjectsSection), fileName); });
}

// The returned row has no owner yet; the caller must add it to lvFolio, which then deletes it.
QTreeWidgetItem* TProjectController::chapterRow(const QString& id, const QString& title) const
{
    auto* row = new QTreeWidgetItem(QStringList{title});
    row->setData(0, kPathRole, id);
    row->setIcon(0, QIcon::fromTheme(QStringLiteral("x-office-document")));
    return row;
}

bool TProjectController::ProjectHasFile(const QString& path) const
{
    return m_entries->Contains(path);
}

// Saves under the current FProjectFile, so it must run before that name or the entries change. A
// project that has no file yet is not asked about.
bool TProjectController::CheckProjectModified()
{
    if (FProjectModified && !FProjectFile.isEmpty() &&
        AskYesNo(m_platform.Modal, QStringLiteral("Project has been modified, save first?"), m_parent) == mrYes)
        actProjectSaveExecute();
    return true;
}

// The plain editor is about to be emptied: a document shown there no longer has its text on
// screen, so it must not keep its name (a later save would write the emptied editor over it).
void TProjectController::clearPlainText()
{
    if (m_pages.Shown() == TEditorPages::pgPlainText)
        m_docs.FFileName.clear();
    m_pages.Editor(TEditorPages::pgPlainText).Clear();
    // Without this the next lvFolioClick would write the emptied editor over the chapter it held.
    FCurrentChapter = -1;
}

// Chapters are edited in an untitled plain document; another document shown is replaced by
// it, after the question about its unsaved changes unless the caller has asked already.
void TProjectController::startChapterDocument(bool ask)
{
    // An untitled plain document is already what a chapter needs. Moving from one chapter to
    // another ends here, so no question is asked; lvFolioClick has written the old chapter by
    // then.
    if (m_pages.Shown() == TEditorPages::pgPlainText && m_docs.FFileName.isEmpty())
        return;
    if (ask)
        m_docs.AskSaveModified();
    // Lowered before the new document is made, so that a question already answered is not put a
    // second time.
    m_docs.FModified = false;
    m_docs.actFileNewTextDocumentExecute();
}

// ---- Load and save -------------------------------------------------------------------------

void TProjectController::LoadProject(const QString& fileName)
{
    // The old project is dealt with while FProjectFile and the entries still describe it; from the
    // next assignment on, a save would go to the new name.
    if (!FProjectFile.isEmpty())
        CheckProjectModified();
    // The editor is emptied below: unsaved text is offered for saving first.
    m_docs.AskSaveModified();
    FProjectFile = fileName;
    showPane();
    m_pane.lvFolio->clear();
    m_pane.pcProject->setCurrentIndex(0);
    m_pane.nbProjectType->setCurrentIndex(0);
    clearPlainText();
    m_entries->SetPaths({});
    addRecentProject(fileName);

    if (IsPlainProjectName(fileName)) {
        const auto ini = openIni(fileName);
        if (!ini)
            return;
        const TProjectData data = ReadProject(*ini);
        // A file without a usable width leaves the pane as the user has it.
        if (data.PaneWidth)
            setPaneWidth(*data.PaneWidth);
        m_entries->SetPaths(data.Entries);
        m_log.SetLines(data.Log);
        if (!data.Entries.isEmpty()) {
            // The user was asked above; the open must not ask again.
            m_docs.FModified = false;
            const QModelIndex first = m_entries->index(0, 0);
            // lvProjectDblClick opens whatever is selected, so the first entry must be selected
            // beforehand. The Rows flag is needed because selectedRows() counts a row only when
            // all its columns are selected.
            m_pane.lvProject->selectionModel()->setCurrentIndex(
                first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            lvProjectDblClick();
        }
        FProjectFile = fileName;
        FProjectModified = false;
    } else if (IsFolioName(fileName)) {
        LoadFolio(fileName);
        FProjectModified = false;
        FProjectFile = fileName;
    }
}

// The project name, the modified flag and the recent list change only after a successful write; a
// failure leaves the earlier project current and still marked as modified.
bool TProjectController::SaveProject(const QString& fileName)
{
    m_pane.pcProject->setCurrentIndex(0);
    showPane();
    // A name of another kind would become the project without anything written to it.
    if (!IsPlainProjectName(fileName) && !IsFolioName(fileName)) {
        ShowWarning(m_platform.Modal, kPenwell,
                    QStringLiteral("A project file must end in .Penwell or .folio; the project was not saved as\n\r") +
                        fileName,
                    m_parent);
        return false;
    }
    if (IsFolioName(fileName)) {
        if (!SaveFolio(fileName))
            return false;
    } else {
        const auto ini = openIni(fileName);
        if (!ini)
            return false;
        // The instance was read from the target file, and only the pane width, entries and log are
        // replaced in it, so saving a project again does not touch its properties.
        WriteProject(*ini, paneWidth(), m_entries->Paths(), m_log.Lines());
        if (!flush(*ini))
            return false;
    }
    FProjectFile = fileName;
    FProjectModified = false;
    addRecentProject(fileName);
    return true;
}

// Does not ask about unsaved text, since startChapterDocument gets false here; callers must have
// asked before, as LoadProject and actProjectNewFolioExecute do.
void TProjectController::LoadFolio(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("That file doesn't exist!"), m_parent);
        return;
    }
    m_entries->SetPaths({});
    m_pane.lvFolio->clear();
    m_pane.nbProjectType->setCurrentIndex(1);
    m_pane.pcProject->setCurrentIndex(0);
    // Unbound before anything else happens to the editor, so that its old text cannot be written
    // into a chapter of the folio being opened.
    FCurrentChapter = -1;
    startChapterDocument(false);
    m_pages.Editor(TEditorPages::pgPlainText).Clear();
    // Must be set before lvFolioClick below, which opens FProjectFile and not a name passed to it.
    FProjectFile = fileName;

    const auto ini = openIni(fileName);
    if (!ini)
        return;
    const TFolioIndex index = ReadFolioIndex(*ini);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(index.Chapters.size());
    for (const TChapterRow& c : index.Chapters)
        rows << chapterRow(c.Id, c.Title);
    m_pane.lvFolio->addTopLevelItems(rows);
    m_docs.FModified = false;

    // With three chapters, a stored -1 picks row 0 and a stored 2 picks the last row; a stored 7
    // is out of range and picks none, which leaves the editor empty.
    int chosen = -1;
    if (index.CurrentChapter == -1 && !rows.isEmpty())
        chosen = 0;
    else if (index.CurrentChapter >= 0 && index.CurrentChapter < rows.size())
        chosen = index.CurrentChapter;
    if (chosen >= 0) {
        // lvFolioClick looks at the selection, not at the current item, so both are set.
        rows[chosen]->setSelected(true);
        m_pane.lvFolio->setCurrentItem(rows[chosen]);
        lvFolioClick();
    }
    m_pages.tbFolio->show();
    FProjectFile = fileName;
    FProjectModified = false;
    m_docs.FModified = false;
    m_platform.Tray.Notice(kPenwell, QStringLiteral("Folio File Loaded\n") + fileName);
}

bool TProjectController::SaveFolio(const QString& fileName)
{
    // With a chapter selected, this writes the editor's text to the present FProjectFile first, so
    // that the copy made below under a new name already contains it.
    lvFolioClick();
    // Under a new name the whole project goes along: every chapter, the properties and what
    // other writers keep in the file.
    if (IsFolio() && fileName != FProjectFile && QFileInfo::exists(FProjectFile)) {
        const auto old = openIni(FProjectFile);
        if (!old)
            return false;
        QString error;
        if (!WriteFileSafely(fileName, old->ToBytes(), &error)) {
            ShowWarning(m_platform.Modal, kPenwell, error, m_parent);
            return false;
        }
    }
    // Opened only after the copy, so under a new name the list and the current chapter are written
    // on top of the copied contents.
    const auto ini = openIni(fileName);
    if (!ini)
        return false;
    WriteChapterList(*ini, ChapterIds(m_pane.lvFolio));
    // With nothing selected this passes -1, the value for which LoadFolio picks the first chapter.
    WriteCurrentChapter(*ini, TopmostSelected(m_pane.lvFolio));
    if (!flush(*ini))
        return false;
    FProjectFile = fileName;
    FProjectModified = false;
    m_pages.tbFolio->show();
    // The flag belongs to the document on screen. If another page is shown, its document was not
    // saved here and must stay marked as modified.
    if (m_pages.Shown() == TEditorPages::pgPlainText)
        m_docs.FModified = false;
    return true;
}

// ---- Chapters ------------------------------------------------------------------------------

void TProjectController::lvFolioClick()
{
    QTreeWidget* list = m_pane.lvFolio;
    // With no row selected nothing happens at all, not even the writing of the bound chapter.
    const int selected = TopmostSelected(list);
    if (selected < 0)
        return;
    QsciScintilla* memo = m_pages.memEdit;
    TEditorPage& editor = m_pages.Editor(TEditorPages::pgPlainText);
    // The scroll position is taken before anything is written or loaded, so that restoreScroll can
    // put the view back on either path below.
    const int xOffset = int(memo->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET));
    const int firstLine = memo->firstVisibleLine();
    const auto restoreScroll = [&] {
        memo->setFirstVisibleLine(firstLine);
        memo->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, xOffset);
    };
    const auto ini = openIni(FProjectFile);
    if (!ini)
        return;
    // A row index from a longer list, or -1, counts as unbound and nothing is written. With three
    // rows, chapter 2 bound and row 0 selected, row 2 is written first and row 0 is then read from
    // the same instance.
    const bool bound = FCurrentChapter >= 0 && FCurrentChapter < list->topLevelItemCount();
    if (bound) {
        QTreeWidgetItem* row = list->topLevelItem(FCurrentChapter);
        WriteChapter(*ini, ChapterId(row), row->text(0), {editor.Text(), editor.SelStart(), m_wordGoal});
        // The write has to succeed before the editor is given other text, as the editor holds the
        // only copy of the latest changes.
        if (!flush(*ini)) {
            // The text is not on disk: stay on its chapter rather than lose it.
            list->clearSelection();
            row->setSelected(true);
            return;
        }
    }
    if (bound && selected == FCurrentChapter) {
        // The editor holds exactly what was written; it keeps its undo history.
        restoreScroll();
    } else {
        startChapterDocument(true);
        // Bound only after startChapterDocument, because a document opened or reset on the plain
        // page sets the index back to -1.
        FCurrentChapter = selected;
        const TChapterText chapter = ReadChapter(*ini, ChapterId(list->topLevelItem(selected)));
        // The goal is stored before the signal goes out, so that receivers already find the new
        // value in the shared variable.
        m_wordGoal = chapter.WordGoal;
        emit WordGoalRead();
        LoadText(memo, chapter.Text.toUtf8(), true);
        // The stored position may not fit the text: 500 in a text of 120 characters becomes 120,
        // and a negative one becomes 0.
        editor.SetSelStart(std::clamp(chapter.CurrentPos, 0, int(chapter.Text.size())));
        restoreScroll();
    }
    // The text now equals what the file holds, so neither the editor nor, when the plain page is
    // shown, the document counts as modified.
    editor.SetModified(false);
    editor.Select(editor.SelStart(), 0);
    if (m_pages.Shown() == TEditorPages::pgPlainText) {
        m_docs.FModified = false;
        m_pages.FocusEditor();
    }
}

// The chapter list in the file follows every add and delete at once, so a chapter added is
// found again after reopening and a deleted one does not come back.
bool TProjectController::writeChapterList()
{
    const auto ini = openIni(FProjectFile);
    if (!ini)
        return false;
    WriteChapterList(*ini, ChapterIds(m_pane.lvFolio));
    return flush(*ini);
}

void TProjectController::addChapter()
{
    // Stores the chapter being edited before the user is asked for a name.
    lvFolioClick();
    const int previous = FCurrentChapter;
    // While this is -1, the lvFolioClick at the end loads the new row without first writing the
    // editor's text to a chapter.
    FCurrentChapter = -1;
    QTreeWidget* list = m_pane.lvFolio;
    // The proposed number is the count before adding: a folio with three chapters proposes
    // "Chapter 3".
    QString name = InputBox(m_platform.Modal, m_parent, kPenwell, QStringLiteral("Enter Chapter Name:"),
                            QStringLiteral("Chapter ") + QString::number(list->topLevelItemCount()));
    // A title is one line of the file.
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (name.isEmpty()) {
        FCurrentChapter = previous;   // the editor still shows that chapter
        return;
    }
    const QString id = NewGUIDString();
    QTreeWidgetItem* row = chapterRow(id, name);
    list->addTopLevelItem(row);
    {
        // The inner block ends this instance before lvFolioClick opens the same file again, which
        // then finds the new title and list in it.
        const auto ini = openIni(FProjectFile);
        if (!ini)
            return;
        ini->WriteString(id, "Title", name);
        WriteChapterList(*ini, ChapterIds(list));
        flush(*ini);
    }
    // A row above that stayed selected would win in TopmostSelected, and the new chapter would not
    // be the one shown.
    list->clearSelection();
    row->setSelected(true);
    list->setCurrentItem(row);
    lvFolioClick();
}

void TProjectController::deleteChapters()
{
    if (FProjectFile.isEmpty())
        return;
    const auto ini = openIni(FProjectFile);
    if (!ini)
        return;
    QTreeWidget* list = m_pane.lvFolio;
    // Runs from the bottom up, so that taking a row out does not shift those still to be visited.
    // The section is erased first because the id is stored in the row; a row taken from the list
    // belongs to the caller and has to be deleted.
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
        if (!list->topLevelItem(i)->isSelected())
            continue;
        EraseChapter(*ini, ChapterId(list->topLevelItem(i)));
        delete list->takeTopLevelItem(i);
    }
    WriteChapterList(*ini, ChapterIds(list));
    flush(*ini);
    // The remaining rows have moved up, so the old index could name a different chapter and the
    // next click would write the editor's text into it.
    FCurrentChapter = -1;
}

// ---- Commands ------------------------------------------------------------------------------

void TProjectController::actProjectNewExecute()
{
    // Both questions come first: a save started by either of them still needs the entries, the
    // chapter rows and FProjectFile, which are cleared below.
    m_docs.AskSaveModified();
    CheckProjectModified();
    m_entries->SetPaths({});
    m_pane.lvFolio->clear();
    m_pane.pcProject->setTabIcon(0, QIcon::fromTheme(QStringLiteral("folder-documents")));
    m_pane.nbProjectType->setCurrentIndex(0);
    FProjectFile.clear();
    FProjectModified = false;
    FCurrentChapter = -1;
    m_pane.pcProject->setCurrentIndex(0);
    m_pane.pcSearchPane->setCurrentIndex(0);
}

void TProjectController::actProjectOpenExecute()
{
    TFileDialogOptions o;
    o.Title = QStringLiteral("Open Existing Project...");
    o.Filter = kProjectFilter;
    const QString path = PromptOpenFile(m_platform.Modal, m_parent, o);
    if (!path.isEmpty())
        LoadProject(path);
}

void TProjectController::actProjectSaveExecute()
{
    // A project without a name goes through Save As, which calls SaveProject once the user has
    // chosen a path.
    if (FProjectFile.isEmpty())
        actProjectSaveAsExecute();
    else
        SaveProject(FProjectFile);
}

void TProjectController::actProjectSaveAsExecute()
{
    TFileDialogOptions o;
    o.Title = QStringLiteral("Save Project As...");
    o.Filter = kProjectFilter;
    // A name typed without an extension gets this one, so that it passes the check on the project
    // kind in SaveProject.
    o.DefaultExt = QStringLiteral("Penwell");
    const QString path = PromptSaveFile(m_platform.Modal, m_parent, o);
    if (!path.isEmpty())
        SaveProject(path);
}

void TProjectController::actProjectAddExecute()
{
    if (folioPage()) {
        addChapter();
        return;
    }
    TFileDialogOptions o;
    o.Title = QStringLiteral("Add existing file");
    o.Filter = kAddFilter;
    const QStringList files = PromptOpenFiles(m_platform.Modal, m_parent, o);
    if (files.isEmpty())
        return;
    // Append keeps the lookup of known paths up to date, so a path repeated within the chosen
    // files is also added only once.
    for (const QString& path : files)
        if (!path.isEmpty() && !ProjectHasFile(path))
            m_entries->Append(path);
    FProjectModified = true;
}

void TProjectController::actProjectEditExecute()
{
    if (folioPage())
        lvFolioClick();
    else
        lvProjectDblClick();
}

void TProjectController::actProjectDeleteExecute()
{
    if (AskYesNo(m_platform.Modal, QStringLiteral("Are you sure, there is no undo?"), m_parent) == mrNo)
        return;
    if (folioPage()) {
        deleteChapters();
        return;
    }
    // The row numbers are collected before anything is removed, because removal changes the
    // selection and the indexes. Their order does not matter, as RemoveRows sorts them.
    QList<int> rows;
    for (const QModelIndex& index : m_pane.lvProject->selectionModel()->selectedRows())
        rows << index.row();
    m_entries->RemoveRows(rows);
    FProjectModified = true;
}

void TProjectController::actProjectPropertiesExecute()
{
    if (FProjectFile.isEmpty())
        return;
    if (IsFolioName(FProjectFile)) {
        actProjectFolioPropertiesExecute();
        return;
    }
    if (!IsPlainProjectName(FProjectFile))
        return;
    const auto ini = openIni(FProjectFile);
    if (!ini)
        return;
    const auto result = EditProjectProperties(
        m_platform.Modal, QStringLiteral("File Properties :: ") + QFileInfo(FProjectFile).fileName(),
        ReadProjectProperties(*ini, FProjectFile, GetCurrentUserName()), m_parent);
    // A dialog left without a result writes nothing, so defaults shown in it reach the file only
    // when the user accepts them.
    if (!result)
        return;
    WriteProjectProperties(*ini, *result);
    flush(*ini);
}

void TProjectController::actProjectNewFolioExecute()
{
    // Unsaved work is offered for saving before the pane is emptied. The file dialog comes after
    // that, so cancelling it leaves an empty folio page with no project file.
    m_docs.AskSaveModified();
    CheckProjectModified();
    FCurrentChapter = -1;
    m_entries->SetPaths({});
    m_pane.lvFolio->clear();
    m_pane.pcProject->setTabIcon(0, QIcon::fromTheme(QStringLiteral("x-office-address-book")));
    m_pane.nbProjectType->setCurrentIndex(1);
    m_pane.pcSearchPane->setCurrentIndex(0);
    FProjectFile.clear();
    FProjectModified = false;
    m_pane.pcProject->setCurrentIndex(0);

    TFileDialogOptions o;
    o.Title = QStringLiteral("Create new Folio Document...");
    o.Filter = QStringLiteral("orrFolio Document|*.folio");
    o.DefaultExt = QStringLiteral("folio");
    const QString path = PromptSaveFile(m_platform.Modal, m_parent, o);
    if (path.isEmpty())
        return;
    FProjectFile = path;
    // The chapters are where the user works next.
    showPane();
    {
        // The block writes the file and lets go of it before LoadFolio, which refuses a path that
        // does not exist and reads the chapters back from disk.
        const auto ini = openIni(path);
        if (!ini)
            return;
        TNewFolio folio;
        folio.Guid = NewGUIDString();
        // Only the last extension is dropped: "Report.v2.folio" gets the title "Report.v2".
        folio.Title = QFileInfo(path).completeBaseName();
        folio.User = GetCurrentUserName();
        folio.Computer = GetComputerNameText();
        folio.FirstChapterId = NewGUIDString();
        folio.Today = QDate::currentDate();
        WriteNewFolio(*ini, folio);
        if (!flush(*ini))
            return;
    }
    LoadFolio(FProjectFile);
    actProjectPropertiesExecute();
}

void TProjectController::actProjectFolioPropertiesExecute()
{
    if (FProjectFile.isEmpty())
        return;
    const auto ini = openIni(FProjectFile);
    if (!ini)
        return;
    const QString documentTitle = QFileInfo(m_docs.FFileName).completeBaseName();
    const auto result = EditFolioProperties(
        m_platform.Modal, m_platform.Url, QFileInfo(FProjectFile).fileName() + QStringLiteral(" :: Document Properties"),
        ReadFolioProperties(*ini, documentTitle, GetCurrentUserName(), NewGUIDString()), m_parent);
    if (!result)
        return;
    WriteFolioProperties(*ini, *result);
    flush(*ini);
}

void TProjectController::lvProjectDblClick()
{
    // No sorting or filter model sits between the view and the entries, so a row of the view is
    // also the position in the path list.
    const int row = TopmostSelected(m_pane.lvProject);
    if (row < 0)
        return;
    m_docs.AskSaveModified();
    m_docs.OpenDocument(m_entries->Path(row));
}

void TProjectController::actFolioExternalEditExecute(const QString& proofExe)
{
    // topLevelItem gives null for an index past the end, so a stale chapter number ends in the
    // same quiet return as -1.
    const QTreeWidgetItem* chapter = FCurrentChapter >= 0 ? m_pane.lvFolio->topLevelItem(FCurrentChapter) : nullptr;
    if (!IsFolio() || !chapter)
        return;
    RunExternalEdit(m_platform, m_parent, m_log, m_pages.memEdit, proofExe, chapter->text(0));
}

} // namespace penwell
