// Boilerplate documents (.wgBoiler): the loader, the saver and the entry commands.

#include "BoilerDocuments.h"

#include "DocumentController.h"
#include "BigText.h"
#include "DocumentRows.h"
#include "Sectioned.h"
#include "uAsk.h"
#include "uDesktop.h"
#include "uBigIni.h"
#include "uModal.h"

#include <QFileInfo>
#include <QListWidget>
#include <QSignalBlocker>

#include <Qsci/qsciscintilla.h>

namespace penwell {

// The connection covers row changes made by hand and by code alike, so code that refills or moves
// the list must block its signals, or entries would be stored in the middle of the change.
TBoilerDocument::TBoilerDocument(TDocumentController& doc) : QObject(&doc), m_doc(doc)
{
    connect(m_doc.Pages().lbBoiler, &QListWidget::currentRowChanged, this, [this] { lbBoilerClick(); });
}

// Built once and shared; actBoilerAddExecute joins the lines with line feeds to fill the memo.
const QStringList& TBoilerDocument::NewEntryLines()
{
    static const QStringList lines{"VAR0=", "VAR1=", "VAR2=", "VAR3=", "VAR4=",    "VAR5=",
                                   "VAR6=", "VAR7=", "VAR8=", "VAR9=", "OUTFILE=", "TEMPLATE="};
    return lines;
}

bool TBoilerDocument::onPage() const
{
    return m_doc.Pages().Shown() == TEditorPages::pgBoiler;
}

// The list widget itself holds the entry names, in row order; a row number is therefore also an
// index into this result.
QStringList TBoilerDocument::names() const
{
    QStringList out;
    const QListWidget* lb = m_doc.Pages().lbBoiler;
    for (int i = 0; i < lb->count(); ++i)
        out << lb->item(i)->text();
    return out;
}

// With the signals blocked, neither clearing nor selecting runs lbBoilerClick. The caller must set
// FBoilerIndex and the memo itself, or call switchEntry. A selected row of -1 leaves nothing
// current.
void TBoilerDocument::setNames(const QStringList& names, int selected)
{
    QListWidget* lb = m_doc.Pages().lbBoiler;
    const QSignalBlocker quiet(lb);
    lb->clear();
    lb->addItems(names);
    lb->setCurrentRow(selected);
}

void TBoilerDocument::Reset()
{
    setNames({}, -1);
    FBoilerIndex = -1;
    m_doc.Pages().Editor(TEditorPages::pgBoiler).Clear();
}

// Two rows matter here: FBoilerIndex, whose text is in the memo, and the list's current row, whose
// text is wanted. Callers make sure that a row is current, since list[row] is read unchecked.
bool TBoilerDocument::switchEntry(const QString& path)
{
    const int row = m_doc.Pages().lbBoiler->currentRow();
    const QStringList list = names();
    TEditorPage& memo = m_doc.Pages().Editor(TEditorPages::pgBoiler);
    try {
        // Declared before the ini object and so destroyed after it: the new disk stamp is taken
        // once this write is finished, and Penwell's own change is not reported as another
        // program's.
        const TOwnWrite own(m_doc, path);
        TBigIniFile ini(path);
        // After a delete the index may name no row any more; its text then belongs nowhere.
        if (FBoilerIndex >= 0 && FBoilerIndex < list.size()) {
            WriteNamedText(ini, kBoilerTexts, list[FBoilerIndex], memo.Utf8Text());
            ini.UpdateFile();
        }
        // Moved on only after the old text is stored. From here the memo counts as the text of the
        // new row.
        FBoilerIndex = row;
        LoadText(m_doc.Pages().memBoiler, ReadNamedText(ini, kBoilerTexts, list[row]), true);
        return true;
    } catch (const EIniIOError& e) {
        m_doc.Report(e.Message);
        // Going back to the old row would otherwise raise currentRowChanged and start another
        // switch on the file that has just failed.
        const QSignalBlocker quiet(m_doc.Pages().lbBoiler);
        m_doc.Pages().lbBoiler->setCurrentRow(FBoilerIndex);
        return false;
    }
}

void TBoilerDocument::lbBoilerClick()
{
    // The list can also change while another page is shown or before the document has a file;
    // there is then nowhere to store the text.
    if (!onPage() || m_doc.Pages().lbBoiler->currentRow() < 0 || m_doc.FFileName.isEmpty())
        return;
    if (switchEntry(m_doc.FFileName))
        m_doc.FModified = true;
}

bool TBoilerDocument::LoadBoilerplate(const QString& path)
{
    QStringList list;
    QByteArray first;
    try {
        // Names and first text are both read before the page is touched, so a read error leaves
        // the document shown before intact.
        const TBigIniFile ini(path);
        list = ReadNames(ini, kBoilerTexts);
        if (!list.isEmpty())
            first = ReadNamedText(ini, kBoilerTexts, list.first());
    } catch (const EIniIOError& e) {
        m_doc.Report(e.Message);
        return false;
    }
    // The text shown before belongs to another file and is not written.
    m_doc.Pages().Show(TEditorPages::pgBoiler);
    setNames(list, list.isEmpty() ? -1 : 0);
    // Set by hand because setNames is silent. An empty file gives -1, and the next switch then
    // stores nothing.
    FBoilerIndex = list.isEmpty() ? -1 : 0;
    LoadText(m_doc.Pages().memBoiler, first, true);
    return true;
}

// Writes the shown entry and the list of names only. The other texts are already in the file,
// stored at earlier switches or copied there by Save As.
bool TBoilerDocument::SaveBoilerplate(const QString& path)
{
    // Switching to the current row stores its text and reads it back. With no row current, only
    // the names are written.
    if (m_doc.Pages().lbBoiler->currentRow() >= 0 && !switchEntry(path))
        return false;
    try {
        TBigIniFile ini(path);
        WriteNames(ini, kBoilerTexts, names());
        ini.UpdateFile();
    } catch (const EIniIOError& e) {
        m_doc.Report(e.Message);
        return false;
    }
    m_doc.Pages().Editor(TEditorPages::pgBoiler).SetModified(false);
    return true;
}

void TBoilerDocument::actBoilerAddExecute()
{
    if (!onPage() || m_doc.FFileName.isEmpty())
        return;
    const QString name = InputBox(m_doc.Platform().Modal, m_doc.DialogParent(), QStringLiteral("Penwell"),
                                  QStringLiteral("Enter Boiler Plate Name:"), QString());
    QStringList list = names();
    // An empty answer or a name already in the list ends the command without a message.
    if (name.isEmpty() || IndexOfName(list, name) >= 0)
        return;
    if (const auto problem = NameProblem(kBoilerTexts, name)) {
        m_doc.Report(*problem);
        return;
    }
    list << name;
    try {
        const TOwnWrite own(m_doc, m_doc.FFileName);
        TBigIniFile ini(m_doc.FFileName);
        // The name goes into the file first, so the switch below finds the list on disk already
        // extended.
        WriteNames(ini, kBoilerTexts, list);
        ini.UpdateFile();
    } catch (const EIniIOError& e) {
        m_doc.Report(e.Message);
        return;
    }
    const int previous = m_doc.Pages().lbBoiler->currentRow();
    // Appending keeps the earlier rows in place. With three entries and FBoilerIndex 1, the new
    // one gets row 3, and switchEntry still stores the memo under the name in row 1.
    setNames(list, int(list.size()) - 1);
    if (!switchEntry(m_doc.FFileName)) {
        setNames(list, previous);
        return;
    }
    // Replaces what the switch read for the new entry. These lines reach the file at the next
    // switch or save.
    LoadText(m_doc.Pages().memBoiler, NewEntryLines().join(QLatin1Char('\n')).toUtf8(), true);
    m_doc.FModified = true;
}

void TBoilerDocument::actBoilerDeleteExecute()
{
    QListWidget* lb = m_doc.Pages().lbBoiler;
    const int row = lb->currentRow();
    if (m_doc.FFileName.isEmpty() || !onPage() || row < 0)
        return;
    // Only No keeps the entry; closing the question goes ahead.
    if (AskYesNo(m_doc.Platform().Modal, QStringLiteral("Are you sure, there is no undo for this action?"),
                 m_doc.DialogParent()) == mrNo)
        return;
    QStringList list = names();
    try {
        const TOwnWrite own(m_doc, m_doc.FFileName);
        TBigIniFile ini(m_doc.FFileName);
        EraseNamedText(ini, kBoilerTexts, list[row]);
        ini.UpdateFile();
    } catch (const EIniIOError& e) {
        m_doc.Report(e.Message);
        return;
    }
    list.removeAt(row);
    setNames(list, -1);
    if (!list.isEmpty()) {
        // Without this, the memo's old text would be stored under another name: after deleting row
        // 1 of A, B, C, index 1 means C, and B's text would overwrite it.
        FBoilerIndex = -1;
        setNames(list, 0);
        switchEntry(m_doc.FFileName);
    }
    m_doc.FModified = true;
}

void TBoilerDocument::actBoilerSaveExecute()
{
    if (!onPage() || m_doc.FFileName.isEmpty())
        return;
    if (m_doc.Pages().lbBoiler->currentRow() >= 0)
        switchEntry(m_doc.FFileName);
    m_doc.FModified = true;
}

// ---- The rows ------------------------------------------------------------------------------

namespace {

// Plain functions for the kind row, which pass the call on to the controller's own
// TBoilerDocument.
bool loadBoilerplate(TDocumentController& doc, const QString& path) { return doc.Boiler().LoadBoilerplate(path); }
bool saveBoilerplate(TDocumentController& doc, const QString& path) { return doc.Boiler().SaveBoilerplate(path); }

} // namespace

// Save As starts the new file from the current one, so every entry goes with it.
const TKindRow kBoilerplateRow{TDocumentKind::dkBoilerplate, TEditorPages::pgBoiler, loadBoilerplate,
                               saveBoilerplate, true};
const TPageRow kBoilerplatePage{TEditorPages::pgBoiler, false, "Save wrenTextGen Boilerplate File ...",
                                "wrenTextGen Boiler Plate File|*.wgBoiler", "wrenTextGen Boiler Plate File|*.wgBoiler",
                                ".wgBoiler", NoExportOptions, nullptr};

} // namespace penwell
