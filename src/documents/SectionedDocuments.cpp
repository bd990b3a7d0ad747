// Sectioned documents (.ctd compressed, .stxt plain): the loader, the saver and the section
// commands. The file is the work copy's only home: a .ctd is inflated in memory, changed and
// deflated back; every write replaces the file whole, never over one that could not be read.

#include "SectionedDocuments.h"

#include "DocumentController.h"
#include "BigText.h"
#include "DocumentRows.h"
#include "Sectioned.h"
#include "uAsk.h"
#include "uDesktop.h"
#include "uBigIni.h"
#include "uDLGCTDProperties.h"
#include "uModal.h"
#include "uSafeFile.h"
#include "uSystem.h"

#include <QFileInfo>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSplitter>

#include <Qsci/qsciscintilla.h>

namespace penwell {

namespace {

const QString kPenwellCaption = QStringLiteral("Penwell");

} // namespace

// The controller is the QObject parent and so deletes this object. Any change of the current row,
// by mouse, keyboard or code, runs the section switch; code that only rearranges the list must
// therefore block the list's signals.
TSectionedDocument::TSectionedDocument(TDocumentController& doc) : QObject(&doc), m_doc(doc)
{
    connect(m_doc.Pages().lbSections, &QListWidget::currentRowChanged, this, [this] { lbSectionsClick(); });
    connect(m_doc.Pages().spltCTD, &QSplitter::splitterMoved, this,
            [this] { m_panelWidth = m_doc.Pages().spltCTD->sizes().value(0); });
}

bool TSectionedDocument::onPage() const
{
    return m_doc.Pages().Shown() == TEditorPages::pgCTDEditor;
}

// Reports its own failures. After false the INI holds nothing of the file, so a caller must not
// write it back: that would replace every section with an empty document.
bool TSectionedDocument::readWork(const QString& path, TBigIniFile& ini)
{
    if (!QFileInfo::exists(path)) {
        m_doc.Report(QStringLiteral("Unable to find file! - Save"));
        return false;
    }
    QByteArray bytes;
    if (!m_doc.ReadFile(path, bytes))
        return false;
    const std::optional<QByteArray> text = SectionedTextOf(path, bytes);
    if (!text) {
        m_doc.Report(QStringLiteral("Unable to open - ") + path);
        return false;
    }
    ini.LoadFromBytes(*text);
    return true;
}

bool TSectionedDocument::writeWork(const QString& path, const TBigIniFile& ini)
{
    const QByteArray bytes = SectionedFileBytes(path, ini.ToBytes());
    // Lives until the function returns, so it covers the write in both branches.
    const TOwnWrite own(m_doc, path);
    if (!IsCompressedSectioned(path))
        return m_doc.WriteFile(path, bytes);
    QString error;
    // The compressed form is written directly rather than through the controller's WriteFile, so
    // its error is reported here.
    if (WriteFileSafely(path, bytes, &error))
        return true;
    m_doc.Report(QStringLiteral("File may be in use!\n\r") + error);
    return false;
}

// The section commands work on the file itself, so an untitled document has to be saved before
// they can run. False means that the user gave no name or the save failed.
bool TSectionedDocument::ensureFile()
{
    if (!m_doc.FFileName.isEmpty())
        return true;
    const QString path = m_doc.PromptSaveName(false);
    return !path.isEmpty() && m_doc.SaveDocument(path);
}

QStringList TSectionedDocument::names() const
{
    QStringList out;
    const QListWidget* lb = m_doc.Pages().lbSections;
    out.reserve(lb->count());
    for (int i = 0; i < lb->count(); ++i)
        out << lb->item(i)->text();
    return out;
}

void TSectionedDocument::setNames(const QStringList& names, int selected)
{
    QListWidget* lb = m_doc.Pages().lbSections;
    // Clearing and filling the list would otherwise emit currentRowChanged and run lbSectionsClick
    // in the middle, writing the editor's text while names and index do not match. Callers set
    // FSectionIndex and the editor themselves.
    const QSignalBlocker quiet(lb);
    lb->clear();
    lb->addItems(names);
    lb->setCurrentRow(selected);
}

void TSectionedDocument::selectRow(int row)
{
    QListWidget* lb = m_doc.Pages().lbSections;
    const QSignalBlocker quiet(lb);
    // Without a row the selection is cleared as well, so that no item stays marked as if its text
    // were shown.
    if (row < 0)
        lb->setCurrentRow(-1, QItemSelectionModel::Clear);
    else
        lb->setCurrentRow(row);
}

// No value and an empty value differ: no value means that no section is shown and locks the
// editor, while an empty text is a section without lines that can be typed into.
void TSectionedDocument::showSection(const std::optional<QByteArray>& text)
{
    // Loaded as a document of its own: no undo reaches back into the section shown before.
    QsciScintilla* editor = m_doc.Pages().synEdit;
    LoadText(editor, text.value_or(QByteArray()), false);
    // Text typed with no section shown would belong nowhere and be lost.
    editor->setReadOnly(!text);
}

void TSectionedDocument::Reset()
{
    setNames({}, -1);
    FSectionIndex = -1;
    showSection(std::nullopt);
    m_panelWidth = 250;
}

bool TSectionedDocument::LoadSectioned(const QString& path)
{
    TBigIniFile ini{QString()};
    // The file is read and inflated before page, list or editor change, so a refused file leaves
    // the shown document alone.
    if (!readWork(path, ini))
        return false;
    TEditorPages& pages = m_doc.Pages();
    pages.Show(TEditorPages::pgCTDEditor);
    // The width comes from the file and may be anything, so neither pane gets a size below its
    // limit. In a splitter 900 wide, 250 gives {250, 650}; a stored 1000 gives {1000, 1} and -20
    // gives {0, 900}.
    m_panelWidth = std::max(0, ReadPanelWidth(ini));
    pages.spltCTD->setSizes({m_panelWidth, std::max(1, pages.spltCTD->width() - m_panelWidth)});
    const QStringList list = ReadNames(ini, kSectionTexts);
    // Emitted while the editor still holds the old section, so that listeners can act before list,
    // index and text are replaced.
    emit SectionSwitching();
    setNames(list, list.isEmpty() ? -1 : 0);
    FSectionIndex = list.isEmpty() ? -1 : 0;
    showSection(list.isEmpty() ? std::nullopt : std::optional(ReadNamedText(ini, kSectionTexts, list.first())));
    pages.Editor(TEditorPages::pgCTDEditor).SetModified(false);
    return true;
}

bool TSectionedDocument::SaveSectioned(const QString& path)
{
    // The document's own file is the base, also under a new name (Save As). An untitled
    // document starts from nothing: a file it is saved over is replaced, as the save dialog
    // said, rather than merged with sections the list would no longer show.
    TBigIniFile ini{QString()};
    const QString& current = m_doc.FFileName;
    const bool fromCurrent = !current.isEmpty() && DocumentKindOf(current) == TDocumentKind::dkSectioned &&
                             QFileInfo::exists(current);
    // If the base exists but cannot be read, the save stops; going on would write a file that
    // lacks the other sections.
    if (fromCurrent && !readWork(current, ini))
        return false;
    TEditorPages& pages = m_doc.Pages();
    const QByteArray text = pages.Editor(TEditorPages::pgCTDEditor).Utf8Text();
    const QStringList list = names();
    const int row = pages.lbSections->currentRow();
    // Only the shown section's text comes from the editor. The others are already in the INI,
    // because lbSectionsClick writes a section to the file when it is left. The names are written
    // in the order of the list, which is how moved sections keep their place.
    if (row >= 0 && row < list.size()) {
        WriteNamedText(ini, kSectionTexts, list[row], text);
        WriteNames(ini, kSectionTexts, list);
        WriteSectionedOptions(ini, {row, pages.Editor(TEditorPages::pgCTDEditor).SelStart(),
                                    m_panelWidth});
    }
    ini.WriteList("Section_Empty", SplitLines(text));
    // An identifier is made only when there is none, so it survives later saves, including one
    // under a new name.
    if (ini.ReadText("Header", "GUIID").isEmpty())
        ini.WriteString("Header", "GUIID", NewGUIDString());
    if (!writeWork(path, ini))
        return false;
    pages.Editor(TEditorPages::pgCTDEditor).SetModified(false);
    return true;
}

// Leaving a section stores its text in the file before the next one is shown. Nothing happens for
// an untitled document, which has no file to store it in.
void TSectionedDocument::lbSectionsClick()
{
    QListWidget* lb = m_doc.Pages().lbSections;
    const int row = lb->currentRow();
    if (row < 0 || !onPage() || m_doc.FFileName.isEmpty())
        return;
    emit SectionSwitching();
    const QStringList list = names();
    TBigIniFile ini{QString()};
    bool written = readWork(m_doc.FFileName, ini);
    // The list already points to the new row while FSectionIndex still names the section in the
    // editor. Going from row 0 to row 2, list[0] receives the editor's text and list[2] is loaded.
    // With an index of -1 there is nothing to store and the new section is just shown.
    if (written && FSectionIndex >= 0 && FSectionIndex < list.size()) {
        WriteNamedText(ini, kSectionTexts, list[FSectionIndex],
                       m_doc.Pages().Editor(TEditorPages::pgCTDEditor).Utf8Text());
        written = writeWork(m_doc.FFileName, ini);
    }
    if (!written) {
        // The shown text stays, with the row it belongs to.
        selectRow(FSectionIndex);
        return;
    }
    FSectionIndex = row;
    showSection(ReadNamedText(ini, kSectionTexts, list[row]));
    // A switch leaves the document marked as modified: it has stored one text, while the name list
    // and the options are written by SaveSectioned.
    m_doc.Pages().Editor(TEditorPages::pgCTDEditor).SetModified(true);
    m_doc.FModified = true;
}

void TSectionedDocument::actCTDAddSectionExecute()
{
    if (!onPage() || !ensureFile())
        return;
    TModalRunner& modal = m_doc.Platform().Modal;
    const QString name =
        InputBox(modal, m_doc.DialogParent(), kPenwellCaption, QStringLiteral("Enter Section Title"), QString());
    if (name.isEmpty())
        return;
    QStringList list = names();
    if (IndexOfName(list, name) >= 0) {
        m_doc.Report(QStringLiteral("Cannot have two section names with the same name!"));
        return;
    }
    if (const auto problem = NameProblem(kSectionTexts, name)) {
        m_doc.Report(*problem);
        return;
    }
    // The shown section is saved first, since the editor is about to be emptied for the new one.
    // If that fails, the list has not been touched yet.
    if (FSectionIndex != -1 && !m_doc.SaveDocument(m_doc.FFileName))
        return;
    m_doc.FModified = true;
    list << name;
    setNames(list, int(list.size()) - 1);
    // The new section is shown empty; the switch writes it to the file as it is.
    showSection(QByteArray());
    // Must be set before the call below. Row and index are then both the new section, so the empty
    // editor is stored under the new name; with the old index, the section shown before would be
    // overwritten with nothing.
    FSectionIndex = int(list.size()) - 1;
    lbSectionsClick();
    // The switch wrote only the new section's text; this save adds its name to the stored list.
    m_doc.SaveDocument(m_doc.FFileName);
    m_doc.FModified = false;
}

void TSectionedDocument::actCTDEditSectionExecute()
{
    if (!onPage())
        return;
    const int row = m_doc.Pages().lbSections->currentRow();
    if (row < 0) {
        m_doc.Report(QStringLiteral("Please select a section first!"));
        return;
    }
    QStringList list = names();
    const QString old = list[row];
    const QString name = InputBox(m_doc.Platform().Modal, m_doc.DialogParent(), kPenwellCaption,
                                  QStringLiteral("Please enter a new name for section:"), old);
    if (name.isEmpty() || name == old) {
        m_doc.Report(QStringLiteral("Section name is either not changed or blank, cannot be either!"));
        return;
    }
    // The comparison ignores case and includes the section itself, so changing only the case of
    // its name is refused too. Names that differ in case share one section, and erasing the old
    // one below would take the new text with it.
    if (IndexOfName(list, name) >= 0) {
        m_doc.Report(QStringLiteral("Section names must be unique!"));
        return;
    }
    if (const auto problem = NameProblem(kSectionTexts, name)) {
        m_doc.Report(*problem);
        return;
    }
    TBigIniFile ini{QString()};
    if (!readWork(m_doc.FFileName, ini))
        return;
    // The text comes from the editor, so edits not yet saved move to the new name. New section,
    // changed list and removal of the old section go out in one write, so the file does not list a
    // name whose text is elsewhere.
    WriteNamedText(ini, kSectionTexts, name, m_doc.Pages().Editor(TEditorPages::pgCTDEditor).Utf8Text());
    list[row] = name;
    WriteNames(ini, kSectionTexts, list);
    EraseNamedText(ini, kSectionTexts, old);
    if (!writeWork(m_doc.FFileName, ini))
        return;
    // The window changes only after the write; after a failure it still shows the old name, as the
    // file does.
    setNames(list, row);
    m_doc.FModified = false;
    lbSectionsClick();
}

void TSectionedDocument::actCTDDeleteSectionExecute()
{
    if (!onPage() || m_doc.FFileName.isEmpty())
        return;
    QListWidget* lb = m_doc.Pages().lbSections;
    const QList<QListWidgetItem*> selected = lb->selectedItems();
    if (AskYesNo(m_doc.Platform().Modal,
                 QStringLiteral("Are you sure?\n\r") + QString::number(selected.size()) +
                     QStringLiteral(" sections will be deleted!"),
                 m_doc.DialogParent()) != mrYes)
        return;
    TBigIniFile ini{QString()};
    if (!readWork(m_doc.FFileName, ini))
        return;
    QStringList list = names();
    // Runs from the end because the list shrinks while the widget does not. With rows 1 and 3
    // selected, 3 goes first and row 1 still has the same index in both.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        if (lb->item(i)->isSelected()) {
            EraseNamedText(ini, kSectionTexts, list[i]);
            list.removeAt(i);
        }
    }
    WriteNames(ini, kSectionTexts, list);
    if (!writeWork(m_doc.FFileName, ini))
        return;
    emit SectionSwitching();
    // Nothing is selected after a deletion: the index goes back to -1 and the editor is locked
    // until a section is picked.
    setNames(list, -1);
    FSectionIndex = -1;
    showSection(std::nullopt);
    m_doc.FModified = false;
}

void TSectionedDocument::moveSection(int by)
{
    QListWidget* lb = m_doc.Pages().lbSections;
    const int row = lb->currentRow();
    const int to = row + by;
    // A move past either end does nothing: from row 0, moving up gives -1.
    if (!onPage() || row < 0 || to < 0 || to >= lb->count())
        return;
    QStringList list = names();
    list.move(row, to);
    // The index moves along with the row, so the editor's text stays tied to its own name.
    // setNames blocks the list's signals, so no section switch runs.
    FSectionIndex = to;
    setNames(list, to);
    lb->setFocus();
    m_doc.FModified = false;
}

void TSectionedDocument::actSectionMoveUpExecute() { moveSection(-1); }
void TSectionedDocument::actSectionMoveDownExecute() { moveSection(+1); }

void TSectionedDocument::EditSectionedProperties()
{
    if (!onPage() || !ensureFile())
        return;
    TBigIniFile ini{QString()};
    if (!readWork(m_doc.FFileName, ini))
        return;
    const QString user = GetCurrentUserName();
    // The user's name serves as author for a document that has none stored.
    const std::optional<TSectionedProperties> chosen = EditCTDProperties(
        m_doc.Platform().Modal, PropertiesToShow(ReadSectionedProperties(ini, user), user), m_doc.DialogParent());
    if (!chosen)
        return;
    // The file again, as it is now.
    TBigIniFile again{QString()};
    // The file may have changed while the dialog was open, and writing back the first copy would
    // undo that. Only the properties, the identifier and the notes are replaced in the fresh one.
    if (!readWork(m_doc.FFileName, again))
        return;
    WriteSectionedProperties(again, *chosen);
    writeWork(m_doc.FFileName, again);
}

// ---- The rows ------------------------------------------------------------------------------

namespace {

bool loadSectioned(TDocumentController& doc, const QString& path) { return doc.Sectioned().LoadSectioned(path); }
bool saveSectioned(TDocumentController& doc, const QString& path) { return doc.Sectioned().SaveSectioned(path); }
void sectionedProperties(TDocumentController& doc) { doc.Sectioned().EditSectionedProperties(); }

void exportSection(TDocumentController& doc)
{
    ExportPlainText(doc, TEditorPages::pgCTDEditor, "Save current section as Plain Text...");
}

} // namespace

// The saver builds the new file from the current one itself, in the form the new name asks for.
const TKindRow kSectionedRow{TDocumentKind::dkSectioned, TEditorPages::pgCTDEditor, loadSectioned, saveSectioned};
const TPageRow kSectionedPage{TEditorPages::pgCTDEditor, false, "Save CTD File...",
                              "Compressed Text Document|*.ctd", "Compressed Text Document|*.ctd", ".ctd",
                              exportSection, sectionedProperties};

} // namespace penwell
