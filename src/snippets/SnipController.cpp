/*
 * Shows snippet files as rows and lets the user insert, make, edit and delete them. FillSnipList
 * reads one or two folders into rows whose second column holds the full path, and the other
 * commands reach a file through that column. Text passes through the functions of Snippets.h on
 * its way in and out, which settle line ends and sort out read failures. The folders must be set
 * before the first fill, which otherwise returns at once. Rows are a snapshot, so a file may be
 * gone by the time its row is used.
 */
#include "SnipController.h"

#include "DocumentKinds.h"
#include "Snippets.h"
#include "TextTools.h"
#include "ThemeIcon.h"
#include "uAsk.h"
#include "uDLGSnipEditor.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uSafeFile.h"
#include "uWarning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace penwell {

namespace {

const QString kCaption = QStringLiteral("Penwell");

// Gone, or a link that leads nowhere (writing through it would land elsewhere).
bool Present(const QString& path)
{
    // exists() follows links and is false for one whose target is gone, so isSymLink() is needed
    // to count that link as present.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// True when `folder` (which exists) lies at or below `root`, after following links.
bool Inside(const QString& folder, const QString& root)
{
    // canonicalFilePath() is empty for a path that does not exist, and two empty results would
    // compare equal, hence the checks below. The added slash stops a sibling from passing:
    // "/s/snips2" starts with "/s/snips" but not with "/s/snips/".
    const QString f = QFileInfo(folder).canonicalFilePath();
    const QString r = QFileInfo(root).canonicalFilePath();
    return !f.isEmpty() && !r.isEmpty() && (f == r || f.startsWith(r + QLatin1Char('/')));
}

} // namespace

bool RecycleFile(TTrashService& trash, const QString& fileName, bool allowUndo)
{
    return allowUndo ? trash.MoveToTrash(fileName) : QFile::remove(fileName);
}

// `projectFile` is kept as a reference, so the caller's string must outlive this object; a change
// to it shows at the next fill. Each tab change refills the list.
TSnipController::TSnipController(TPlatform& platform, QWidget* dialogParent, const TSnipPane& pane,
                                 TTextTools& textTools, const QString& projectFile)
    : m_platform(platform), m_parent(dialogParent), m_pane(pane), m_textTools(textTools),
      m_projectFile(projectFile)
{
    m_pane.lvSnips->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pane.lvSnips->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_pane.pcProject, &QTabWidget::currentChanged, this, &TSnipController::FillSnipList);
    connect(m_pane.lvSnips, &QTreeWidget::itemDoubleClicked, this, &TSnipController::lvSnipsDblClick);
    connect(m_pane.ToolButton26, &QToolButton::clicked, this, &TSnipController::ToolButton26Click);
    connect(m_pane.btnEditSnip, &QToolButton::clicked, this, &TSnipController::btnEditSnipClick);
    connect(m_pane.ToolButton41, &QToolButton::clicked, this, &TSnipController::ToolButton41Click);
}

void TSnipController::FillSnipList()
{
    if (FSnipsFolder.isEmpty())
        return;   // not set up yet
    QList<TSnipEntry> entries = ListSnips(FSnipsFolder, QStringLiteral(".snp"), kOwnSnipImage);
    if (!m_projectFile.isEmpty() && ExtractExtension(m_projectFile) == QLatin1String(".folio") &&
        QFileInfo(FFolioSnipsFolder).isDir())
        entries += ListSnips(FFolioSnipsFolder, QStringLiteral(".snip"), kFolioSnipImage);
    SortSnips(entries);

    static const QIcon own = ThemeIcon(QStringLiteral("text-x-generic"));
    static const QIcon folio = ThemeIcon(QStringLiteral("x-office-document"));
    QList<QTreeWidgetItem*> rows;
    rows.reserve(entries.size());
    for (const TSnipEntry& e : std::as_const(entries)) {
        auto* row = new QTreeWidgetItem(QStringList{e.Name, e.FileName});
        row->setIcon(0, e.Image == kFolioSnipImage ? folio : own);
        row->setData(0, kImageRole, e.Image);
        rows.append(row);
    }
    // clear() deletes the old items, so row pointers and the selection do not survive a refill.
    m_pane.lvSnips->clear();
    m_pane.lvSnips->addTopLevelItems(rows);
}

QString TSnipController::selectedFile() const
{
    // selectedItems() promises no order, so the topmost row is found by index: with rows 4 and 1
    // selected, 1 replaces 4 and wins.
    QTreeWidgetItem* top = nullptr;
    int topIndex = -1;
    for (QTreeWidgetItem* row : m_pane.lvSnips->selectedItems()) {
        const int i = m_pane.lvSnips->indexOfTopLevelItem(row);
        if (!top || i < topIndex) {
            top = row;
            topIndex = i;
        }
    }
    return top ? top->text(1) : QString();
}

void TSnipController::warn(const QString& text)
{
    ShowWarning(m_platform.Modal, kCaption, text, m_parent);
}

bool TSnipController::editText(QString& text)
{
    TfrmDLGSnipEditor dialog(m_platform.Modal, m_parent);
    dialog.Load(text);
    // `text` changes only on OK. Callers join this with the write by &&, so Cancel writes nothing.
    if (m_platform.Modal.Exec(dialog) != QDialog::Accepted)
        return false;
    text = dialog.Result();
    return true;
}

void TSnipController::lvSnipsDblClick()
{
    const QString path = selectedFile();
    if (path.isEmpty())
        return;
    const TSnipText snip = ReadSnip(path);
    // Missing is kept apart from the other failures because SnipReadProblem has no message for it.
    if (snip.State == TSnipText::Ok)
        m_textTools.SetActiveSelText(SnipInsertText(snip.Text));
    else if (snip.State != TSnipText::Missing)
        warn(SnipReadProblem(snip, path));
    else
        FillSnipList();   // gone behind the list: its row goes too
}

void TSnipController::ToolButton26Click()
{
    const QString initial = m_textTools.GetActiveSelText();
    const QString answer = InputBox(m_platform.Modal, m_parent, kCaption,
                                    QStringLiteral("Enter Snip Name (No Ext, or Path):"), QString());
    if (answer.isEmpty())
        return;
    const TSnipName name = SnipFileName(FSnipsFolder, answer);
    if (!name.Error.isEmpty()) {
        warn(name.Error);
        return;
    }
    // SnipFileName checks only the spelling of the name; a subfolder that is a link can still lead
    // elsewhere, which Inside finds. The folder has to be made first, since Inside fails for one
    // that does not exist.
    const QString folder = QFileInfo(name.FileName).path();
    if (Present(name.FileName)) {
        warn(QStringLiteral("That file already exists!"));
    } else if (!QDir().mkpath(folder) || !Inside(folder, FSnipsFolder)) {
        warn(QStringLiteral("The snippet cannot be made in this folder:\n\r") + folder);
    } else {
        QString error;
        // The selection is saved before the editor opens, so Cancel there still leaves a snippet
        // holding the selection. OK writes the file a second time.
        if (!WriteFileSafely(name.FileName, SnipFileBytes(initial), &error)) {
            warn(error);
        } else {
            QString text = SnipInsertText(initial);
            if (editText(text) && !WriteFileSafely(name.FileName, SnipFileBytes(text), &error))
                warn(error);
        }
    }
    FillSnipList();
}

void TSnipController::btnEditSnipClick()
{
    const QString path = selectedFile();
    if (path.isEmpty()) {
        warn(QStringLiteral("Nothing selected to edit!"));
        return;
    }
    const TSnipText snip = ReadSnip(path);
    if (snip.State != TSnipText::Ok) {
        warn(snip.State == TSnipText::Missing ? QStringLiteral("The snippet file is gone:\n\r") + path
                                              : SnipReadProblem(snip, path));
        return;
    }
    // The format found on reading goes back into the write, so an edited snippet keeps its
    // encoding; a new one gets the default format.
    QString text = snip.Text;
    QString error;
    if (editText(text) && !WriteFileSafely(path, SnipFileBytes(text, snip.Format), &error))
        warn(error);
}

void TSnipController::ToolButton41Click()
{
    if (AskYesNo(m_platform.Modal, QStringLiteral("Are you sure, there is no undo?"), m_parent) == mrNo)
        return;
    QStringList kept;
    // Deleting a row shifts those below it, so the loop runs from the end: with rows 2 and 5
    // selected, 5 goes first and 2 keeps its index. prepend() then puts the failures back in list
    // order.
    for (int i = m_pane.lvSnips->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* row = m_pane.lvSnips->topLevelItem(i);
        if (!row->isSelected())
            continue;
        const QString path = row->text(1);
        // A row goes only with its file, so the list never hides a snippet that is still there.
        if (RecycleFile(m_platform.Trash, path, true) || !Present(path))
            delete row;
        else
            kept.prepend(path);
    }
    if (!kept.isEmpty())
        warn(QStringLiteral("These snippets could not be moved to the trash and stay in the list:\n\r") +
             kept.join(QLatin1Char('\n')));
}

} // namespace penwell
