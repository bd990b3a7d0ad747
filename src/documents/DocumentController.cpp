/*
 * Opens, creates and saves documents, keeping the current file name, the modified flag and the
 * text format in step with the editor pages. The kind of a path picks a table row whose loader or
 * saver does the work for that format; the shown page picks the row for the save dialog, export
 * and properties. A successful load or save ends by stamping the file and clearing the pending
 * flags. Later, window activation or the disk watcher starts CheckDisk, which compares against
 * that stamp and may load the file again.
 */
#include "DocumentController.h"

#include "BigText.h"
#include "BoilerDocuments.h"
#include "SectionedDocuments.h"

#include "DocumentRows.h"
#include "EditorSetup.h"
#include "Highlighters.h"
#include "OutputLog.h"
#include "RecentFiles.h"
#include "SettingsFile.h"
#include "uAsk.h"
#include "uBigIni.h"
#include "uDLGEncoding.h"
#include "uDLGFileProperties.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uSafeFile.h"
#include "uWarning.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>

#include <Qsci/qsciscintilla.h>

namespace penwell {

namespace {

const QString kPenwell = QStringLiteral("Penwell");

// Captions and pattern lists alternate, split by bars; the patterns within a list are split by
// semicolons.
const char* const kOpenFilter =
    "All Known Types|*.txt;*.ini;*.wrenTXT;*.ctd;*.rtf;*.ctxt;*.c;*.cs;*.cpp;*.iss;*.wrens;*.wsscript;*.p;*.pas;"
    "*.lua;*.bat;*.cmd;*.xml;*.wcScript;*.wgBoiler;*.wgPlate;*.wgTemplate|Rich Text|*.rtf|CTD Files|*.ctd|"
    "Penwell Text Documents|*.wrenTXT|Compressed TXT File|*.ctxt|Source Code Files|*.cfg;*.ini;*.config;"
    "*.settings;*.c;*.cs;*.cpp;*.lua;*.bat;*.cmd;*.iss;*.wrens;*.wsscript;*.pas;*.p;*.cmd;*.bat;*.xml;*.wcscript|"
    "Any File (*.*)|*.*";

// Holds the save mode for the length of one save.
class TModeScope {
public:
    // The old mode is copied before the new one is set and put back on destruction, so each return
    // path of a save restores it. Report, mayOverwrite and ConfirmEncodable read the mode
    // meanwhile.
    TModeScope(TDocumentController::TSaveMode& slot, TDocumentController::TSaveMode mode)
        : m_slot(slot), m_saved(slot)
    {
        m_slot = mode;
    }
    ~TModeScope() { m_slot = m_saved; }

private:
    TDocumentController::TSaveMode& m_slot;
    TDocumentController::TSaveMode m_saved;
};

// Counts a read, a write or a question, so that the disk is not looked at in the middle of one.
class TBusy {
public:
    // A count and not a flag, because these scopes nest: saving a boilerplate raises it to 1, the
    // TOwnWrite in switchEntry to 2, and the inner end must not read as idle.
    explicit TBusy(int& depth) : m_depth(depth) { ++m_depth; }
    ~TBusy() { --m_depth; }
    // A copy would lower the count a second time.
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    int& m_depth;
};

// Makes both paths absolute first, so a relative and an absolute spelling of one path compare
// equal.
bool samePath(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

// The boilerplate document and the disk watch are QObject children of the controller and are
// deleted with it.
TDocumentController::TDocumentController(TPlatform& platform, QWidget* dialogParent, TSettingsFile& settings,
                                         TEditorPages& pages, TOutputLog& log, QTabWidget* pcSearchPane,
                                         const bool& wordWrap)
    : m_platform(platform), m_parent(dialogParent), m_settings(settings), m_pages(pages), m_log(log),
      m_searchPane(pcSearchPane), m_wordWrap(wordWrap), m_sectioned(new TSectionedDocument(*this)),
      m_boiler(new TBoilerDocument(*this)), m_disk(new TDiskWatch(this))
{
    m_diskCheck.setSingleShot(true);
    connect(&m_diskCheck, &QTimer::timeout, this, &TDocumentController::CheckDisk);
    // A change while the window is in use is looked at once the writer is likely done.
    connect(m_disk, &TDiskWatch::Touched, this, [this] {
        // While the window is inactive nothing is started, since its activation looks at the disk
        // anyway. A running timer is left alone, so a burst of changes leads to one look, 300 ms
        // after the first.
        if (m_parent && m_parent->window()->isActiveWindow() && !m_diskCheck.isActive())
            m_diskCheck.start(300);
    });
    if (m_parent)
        m_parent->installEventFilter(this);
    // The document's modified flag follows the editor the user changes.
    connect(&m_pages, &TEditorPages::Edited, this,
            [this](TEditorPages::Page, bool modified) { FModified = modified || m_lineEndsChosen; });
    connect(m_pages.rtfEdit, &TRichTextEdit::PasteRefused, this, [this](qsizetype characters) {
        const QLocale c(QLocale::English, QLocale::UnitedStates);   // the messages' own language
        ShowWarning(m_platform.Modal, kPenwell,
                    QStringLiteral("That is too much text to paste into a rich text document (%1 characters; "
                                   "at most %2). Paste it into a plain text document instead.")
                        .arg(c.toString(characters), c.toString(kLargestRichPaste)),
                    m_parent);
    });
}

// ---- Helpers the rows use ------------------------------------------------------------------

void TDocumentController::Report(const QString& text)
{
    // An automatic save must not stop the user with a dialog; its messages go to the output log
    // and the tray.
    if (m_mode == TSaveMode::Interactive) {
        ShowWarning(m_platform.Modal, kPenwell, text, m_parent);
        return;
    }
    m_log.AddOutputLine(text);
    m_platform.Tray.Notice(kPenwell, text);
}

bool TDocumentController::WriteFile(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (WriteFileSafely(path, bytes, &error))
        return true;
    Report(error);
    return false;
}

// Returns true only when the whole file was read. After an error halfway the partial bytes are
// dropped, and the failure is reported like a failed open.
bool TDocumentController::ReadFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return true;
        bytes.clear();
    }
    Report(QStringLiteral("Unable to open - ") + path + QStringLiteral("\n\r") + file.errorString());
    return false;
}

QString TDocumentController::PromptSave(const TFileDialogOptions& options)
{
    return PromptSaveFile(m_platform.Modal, m_parent, options);
}

void TDocumentController::showSearchPaneFirstTab()
{
    m_searchPane->setCurrentIndex(0);
}

// ---- The dispatcher ------------------------------------------------------------------------

bool TDocumentController::OpenDocument(const QString& path)
{
    // Both checks come before any state changes, so a refused file leaves the current document
    // open.
    if (!QFileInfo::exists(path)) {
        ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("That file doesn't exist!\n\r") + path, m_parent);
        return false;
    }
    const qint64 size = QFileInfo(path).size();
    if (size > kLargestOpenBytes) {
        const QLocale c = QLocale::c();
        ShowWarning(m_platform.Modal, kPenwell,
                    QStringLiteral("This file is too large for Penwell to open (%1; the largest it opens is %2).\n\r")
                            .arg(c.formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat),
                                 c.formattedDataSize(kLargestOpenBytes, 0, QLocale::DataSizeTraditionalFormat)) +
                        path,
                    m_parent);
        return false;
    }
    // Reading a big file takes a while: the pointer says so.
    const bool slow = size > kLargeDocumentBytes;
    if (slow)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the pointer on each way out, including a failed load.
    const auto cursorBack = qScopeGuard([slow] {
        if (slow)
            QApplication::restoreOverrideCursor();
    });
    const TBusy busy(m_busy);
    // Taken before the read: a change made while it reads is a change the user hears about.
    const TDiskStamp stamp = DiskStampOf(path);
    // The loader reads the whole file before it touches an editor: a file that cannot be read
    // leaves the current document, its name and its flags as they were.
    const bool readInPart = FReadInPart;
    // The flag must describe the new file, so it is cleared before the loader runs. If the load
    // fails, the old document stays and gets its old value back.
    FReadInPart = false;
    const TKindRow& row = KindRow(DocumentKindOf(path));
    if (!row.Load(*this, path)) {
        FReadInPart = readInPart;
        return false;
    }
    showSearchPaneFirstTab();
    m_pages.tbFolio->hide();
    // The name changes only after the load succeeded; until then FFileName still belongs to the
    // document being replaced.
    FFileName = path;
    FLastFile = path;
    m_settings.Use([&](TBigIniFile& ini) { AddRecent(ini, QString::fromLatin1(kRecentFilesSection), path); });
    FModified = false;
    // This is the stamp from before the read. If another program wrote during the read, the file
    // now differs from it, and the next check asks the user.
    m_disk->Stamp(path, stamp);
    m_autoSaveHeld = false;
    m_lossyHeld = false;
    // Cleared before the editor is marked unmodified: should that raise Edited, the handler takes
    // FModified from this flag as well.
    m_lineEndsChosen = false;
    if (TEditorPage* editor = m_pages.Active())
        editor->SetModified(false);
    m_pages.FocusEditor();
    emit DocumentOpened(path);
    const QString name = QFileInfo(path).fileName();
    m_log.AddOutputLine(name + QStringLiteral(" - Loaded!"));
    m_platform.Tray.Notice(kPenwell, name + QStringLiteral("\nLoaded!"));
    emit FileShown(path);
    return true;
}

// The target's kind decides the format; the text written is the one the user sees, so it is
// moved to the target kind's page first when another page is shown.
void TDocumentController::carryTextTo(TEditorPages::Page page)
{
    // Nothing to carry when the right page is already shown or no page is. The text is copied, so
    // the page left behind still has it if the save fails.
    const TEditorPages::Page shown = m_pages.Shown();
    if (shown == page || shown == TEditorPages::pgNone)
        return;
    m_pages.Editor(page).SetText(m_pages.Editor(shown).Text());
    m_pages.Show(page);
}

// The order matters: the questions come first, then the text moves to the page the saver reads,
// then the file is written, and only after success do the name, stamp and flags change. False
// means that the document still has unsaved content or that the user declined.
bool TDocumentController::SaveDocument(const QString& path, TSaveMode mode)
{
    TModeScope scope(m_mode, mode);
    const TBusy busy(m_busy);
    // Applies only to the file the document came from; saving under another path leaves the
    // original whole and needs no question. An automatic save gives up silently, as it cannot ask.
    if (FReadInPart && samePath(path, FFileName)) {
        if (mode == TSaveMode::Auto)
            return false;
        if (AskYesNo(m_platform.Modal,
                     QStringLiteral("This file could be read only in part. Saving replaces it with what is "
                                    "shown, and the rest of it is lost. Save anyway?\n\r") + path,
                     m_parent) != mrYes)
            return false;
    }
    // Asked before the pages change, so a refusal leaves the view as it was.
    if (!mayOverwrite(path))
        return false;
    const TKindRow& row = KindRow(DocumentKindOf(path));
    const TEditorPages::Page shown = m_pages.Shown();
    const TEditorPages::Page target = EditingPage(row, *this);
    carryTextTo(target);
    if (!row.Save(*this, path)) {
        FModified = true;   // a failed save keeps the changes pending, where the user left them
        // Goes back to the page the user was working on, as carryTextTo may have shown another.
        if (shown != TEditorPages::pgNone && m_pages.Shown() != shown)
            m_pages.Show(shown);
        return false;
    }
    m_settings.Use([&](TBigIniFile& ini) { AddRecent(ini, QString::fromLatin1(kRecentFilesSection), path); });
    FLastFile = path;
    FFileName = path;
    FReadInPart = false;
    // Stamped after the write, so that Penwell's own change is the known state.
    m_disk->Stamp(path);
    m_autoSaveHeld = false;
    m_lossyHeld = false;
    m_lineEndsChosen = false;
    m_pages.tbFolio->hide();
    // Comes after m_lineEndsChosen is cleared, since the Edited handler combines the two.
    // FModified is then set to false explicitly below.
    m_pages.Editor(target).SetModified(false);
    if (target == TEditorPages::pgCodeEditor)
        MarkSaved(m_pages.synCode);
    FModified = false;
    m_log.AddOutputLine(QFileInfo(path).fileName() + QStringLiteral(" - Saved!"));
    emit Saved(path);
    emit FileShown(path);
    return true;
}

// Returns true on each path, so callers carry on with replacing the document. Whether a wanted
// save left changes behind is kept in m_askedSaveFailed.
bool TDocumentController::AskSaveModified()
{
    m_askedSaveFailed = false;
    if (!FModified)
        return true;
    if (AskYesNo(m_platform.Modal, QStringLiteral("File has been modified, save first?"), m_parent) != mrYes)
        return true;
    // Whatever this save does, the document is replaced afterwards.
    const bool replacing = m_replacing;
    // While set, ConfirmEncodable words its question differently: refusing then means the changes
    // are lost. The old value is restored for the case of a nested call.
    m_replacing = true;
    const auto restore = qScopeGuard([this, replacing] { m_replacing = replacing; });
    if (!FFileName.isEmpty())
        SaveDocument(FFileName);
    else
        actFileSaveExecute();
    // A failed save or a cancelled save dialog leaves FModified true.
    m_askedSaveFailed = FModified;
    return true;
}

// A save that is held back leaves FModified set, so the next tick tries again; the hold flags keep
// the same message from being repeated.
void TDocumentController::tmrAutoSaveTimer()
{
    // Only changes are written, and never over a file that was read only in part.
    if (FFileName.isEmpty() || !FModified || FReadInPart)
        return;
    if (SaveDocument(FFileName, TSaveMode::Auto))
        m_platform.Tray.Notice(kPenwell, QFileInfo(FFileName).fileName() + QStringLiteral("\nAuto Saved!"));
}

// ---- The file changed on disk ------------------------------------------------------------

bool TDocumentController::eventFilter(QObject* watched, QEvent* event)
{
    // Only looks on: the event still goes to the base class and on to the window.
    if (watched == m_parent && event->type() == QEvent::WindowActivate)
        WindowActivated();
    return QObject::eventFilter(watched, event);
}

// A zero timer fires once control is back in the event loop. Starting it also replaces a pending
// 300 ms check.
void TDocumentController::WindowActivated()
{
    // After the activation has been handled, not in the middle of it.
    m_diskCheck.start(0);
}

// Looks at the disk for the current document and asks the user at most once about one state of the
// file. It runs from the single-shot timer, after a watcher signal or a window activation.
void TDocumentController::CheckDisk()
{
    if (FFileName.isEmpty() || !m_disk->Watches(FFileName))
        return;
    if (m_busy > 0 || QApplication::activeModalWidget()) {
        // Tries again in 250 ms and does not drop the look, because the watcher may give no second
        // signal for the same change.
        m_diskCheck.start(250);
        return;
    }
    const TDiskWatch::TChange change = m_disk->Unasked();
    if (change == TDiskWatch::TChange::None)
        return;
    // Asked once per change, whatever happens while the question is open.
    m_disk->MarkAsked();
    // Copied because the current document could be another one by the time the dialog closes.
    const QString path = FFileName;
    {
        // The question counts as busy, so a change that arrives while it is open cannot open a
        // second one. The scope ends before the reload, which counts itself.
        const TBusy busy(m_busy);
        if (change == TDiskWatch::TChange::Gone) {
            ShowWarning(m_platform.Modal, kPenwell,
                        QStringLiteral("This file has been deleted or moved by another program. The document stays "
                                       "open, marked as modified: save it to keep it.\n\r") +
                            path,
                        m_parent);
            FModified = true;
            // The user knows it is gone: saving writes it again without another question.
            m_disk->Stamp(path);
            return;
        }
        const QString question =
            (FModified ? QStringLiteral("This file has been changed by another program. Read it again and lose the "
                                        "changes not saved here?\n\r")
                       : QStringLiteral("This file has been changed by another program. Read it again?\n\r")) +
            path;
        // Keep: the text stays as it is, and a later save asks before it writes over the file.
        if (AskYesNo(m_platform.Modal, question, m_parent) != mrYes)
            return;
    }
    reloadFromDisk();
}

// Reads the current file again through the normal open and puts the caret back where it was. It
// asks nothing about unsaved changes; both callers do that first.
void TDocumentController::reloadFromDisk()
{
    const TEditorPages::Page page = m_pages.Shown();
    const TEditorPage* editor = m_pages.Active();
    // Stays -1 when the page has no text editor, which skips the caret step below.
    const int caret = editor ? editor->SelStart() : -1;
    if (!OpenDocument(FFileName))
        return;   // the document stays as it was; a save still asks
    // The header of a Penwell text document places the caret itself.
    if (caret >= 0 && page == m_pages.Shown() &&
        (page == TEditorPages::pgPlainText || page == TEditorPages::pgCodeEditor))
        m_pages.Active()->SetSelStart(caret);
}

// True when a save may go ahead. A path other than the watched one passes unasked, as there is no
// known state to compare with.
bool TDocumentController::mayOverwrite(const QString& path)
{
    // Nothing to write over when the file is gone.
    if (!m_disk->Watches(path) || m_disk->Unchanged() || !QFileInfo::exists(path))
        return true;
    if (m_mode == TSaveMode::Auto) {
        // Reported at the first refusal only; the timer would otherwise repeat it at each tick.
        // Loading or saving the file clears the flag.
        if (!m_autoSaveHeld) {
            m_autoSaveHeld = true;
            Report(QFileInfo(path).fileName() +
                   QStringLiteral(" has been changed by another program; it is not auto-saved until you save it "
                                  "or read it again."));
        }
        return false;
    }
    return AskYesNo(m_platform.Modal,
                    QStringLiteral("This file has been changed by another program since Penwell read or saved it. "
                                   "Write this document over it?\n\r") +
                        path,
                    m_parent) == mrYes;
}

// Whether the file was still in its known state is settled before the write. If another program
// had changed it already, the destructor does not stamp it, and that change is still brought to
// the user.
TOwnWrite::TOwnWrite(TDocumentController& doc, const QString& path)
    : m_doc(doc), m_path(path), m_known(doc.m_disk->Watches(path) && doc.m_disk->Unchanged())
{
    ++m_doc.m_busy;
}

TOwnWrite::~TOwnWrite()
{
    // Lowers the count first, then records the result of this write as the known state.
    --m_doc.m_busy;
    if (m_known)
        m_doc.m_disk->Stamp(m_path);
}

// ---- Encodings and line ends ---------------------------------------------------------------

TFormatCommands TDocumentController::FormatCommands() const
{
    const TEditorPages::Page shown = m_pages.Shown();
    bool plain = shown == TEditorPages::pgPlainText || shown == TEditorPages::pgCodeEditor;
    bool fixedLineEnds = false;
    if (plain && FFileName.isEmpty()) {
        // The callback may be unset, so it is tested before the call. A project chapter on the
        // plain text page does not get these commands.
        plain = !(shown == TEditorPages::pgPlainText && ShowsProjectChapter && ShowsProjectChapter());
    } else if (plain) {
        const TDocumentKind kind = DocumentKindOf(FFileName);
        plain = kind == TDocumentKind::dkPlainText || kind == TDocumentKind::dkCompressedText ||
                kind == TDocumentKind::dkSourceCode || kind == TDocumentKind::dkTemplate ||
                kind == TDocumentKind::dkOther;
        // The compressed kind keeps its lines in CR LF.
        fixedLineEnds = kind == TDocumentKind::dkCompressedText;
    }
    return FormatCommandsFor(plain, !FFileName.isEmpty(), fixedLineEnds, FTextFormat);
}

// Checks before a save that the text fits the chosen encoding. It returns true with the format
// unchanged when it fits, or switched to UTF-8 when the user agrees; false means that nothing may
// be written.
bool TDocumentController::ConfirmEncodable(const QString& text, TTextFormat& format, const QString& path)
{
    const TUnencodableReport report = FindUnencodable(text, format.Encoding);
    if (report.IsEmpty())
        return true;
    const QString problem = DescribeUnencodable(report, format.Encoding);
    if (m_mode == TSaveMode::Auto) {
        // Nothing lossy is written behind the user's back; the document stays modified.
        if (!m_lossyHeld) {
            // One message per document until it is loaded, saved or replaced; each further
            // automatic save just returns false.
            m_lossyHeld = true;
            Report(QFileInfo(path).fileName() + QStringLiteral(" is not auto-saved: ") + problem +
                   QStringLiteral("\nSave it to choose what to do."));
        }
        return false;
    }
    const QString question =
        problem +
        (m_replacing ? QStringLiteral("\n\nSave it as UTF-8 instead? Otherwise nothing is written and the changes are "
                                      "lost.\n\r")
                     : QStringLiteral("\n\nSave it as UTF-8 instead? Nothing is written otherwise.\n\r")) +
        path;
    if (AskYesNo(m_platform.Modal, question, m_parent) != mrYes)
        return false;
    format.Encoding = "UTF-8";
    return true;
}

void TDocumentController::actFileReopenWithEncodingExecute()
{
    if (!FormatCommands().Reopen)
        return;
    TEncodingChoice choice{FTextFormat.Encoding, FTextFormat.Bom};
    if (!ChooseEncoding(m_platform.Modal, m_parent, false, choice))
        return;
    // The reload does not ask about unsaved changes, so this must happen before it.
    if (FModified &&
        AskYesNo(m_platform.Modal,
                 QStringLiteral("Reading the file again loses the changes not saved. Reopen it as %1?\n\r")
                         .arg(EncodingLabel(choice.Encoding)) +
                     FFileName,
                 m_parent) != mrYes)
        return;
    // Set only for the length of this reload, so that a later open is not forced into the same
    // encoding.
    m_readEncoding = choice.Encoding;
    reloadFromDisk();
    m_readEncoding.clear();
}

void TDocumentController::actFileSaveWithEncodingExecute()
{
    if (!FormatCommands().Save)
        return;
    TEncodingChoice choice{FTextFormat.Encoding, FTextFormat.Bom};
    if (!ChooseEncoding(m_platform.Modal, m_parent, true, choice))
        return;
    showSearchPaneFirstTab();
    // The name is asked for before the format is touched, so cancelling the dialog changes
    // nothing.
    const QString path = FFileName.isEmpty() ? PromptSaveName(false) : FFileName;
    if (path.isEmpty())
        return;
    const TTextFormat before = FTextFormat;
    const bool modified = FModified;
    FTextFormat.Encoding = choice.Encoding;
    FTextFormat.Bom = choice.Bom;
    if (!SaveDocument(path)) {
        // Nothing was written: the document is as it was, in the encoding of its file.
        FTextFormat = before;
        // A failed save sets FModified to true; a document that was clean before the command goes
        // back to clean.
        FModified = modified;
    }
}

void TDocumentController::actFileLineEndsExecute(TLineEnd end)
{
    if (!FormatCommands().LineEnds)
        return;
    // Choosing the current line end still counts when the file has mixed ones: a CR LF document
    // with a few stray LF breaks then becomes CR LF throughout.
    if (FTextFormat.LineEnd == end && FTextFormat.MixedLineEnds.isEmpty())
        return;
    // Every break becomes this one at the next save.
    FTextFormat.LineEnd = end;
    FTextFormat.MixedLineEnds.clear();
    // Keeps FModified true even if the editor later reports that its text is unmodified.
    m_lineEndsChosen = true;
    FModified = true;
}

// ---- The highlighter of the source page ----------------------------------------------------

void TDocumentController::ChooseHighlighter(const QString& path)
{
    // The extension's own highlighter wins. Tag 0 means that none is known for it, and then the
    // choice remembered in the settings is used.
    const int tag = HighlighterTagForExtension(ExtractExtension(path));
    SetHighlighter(m_pages.synCode, tag);
    if (tag == 0)
        RecallHighlighter(path);
}

void TDocumentController::RecallHighlighter(const QString& path)
{
    const QString ext = ExtractExtension(path);
    // Starts at -1, which stands for no remembered highlighter. In that case the extension is
    // registered in the settings and the page gets none.
    int tag = -1;
    m_settings.Use([&](TBigIniFile& ini) {
        tag = RecallHighlighterTag(ini, ext);
        if (tag == -1)
            RegisterExtension(ini, ext);
    });
    // -1 becomes 0, tags 1 to 13 stay as they are, and the rest become 14: 5 gives 5, while 20
    // gives 14.
    SetHighlighter(m_pages.synCode, tag == -1 ? 0 : tag >= 1 && tag <= 13 ? tag : 14);
}

void TDocumentController::RememberHighlighter(const QString& path)
{
    const int tag = HighlighterTag(m_pages.synCode);
    // Stores 0 as -1, because RecallHighlighter turns -1 back into 0 but would turn a stored 0
    // into 14.
    m_settings.Use([&](TBigIniFile& ini) { RememberHighlighterTag(ini, ExtractExtension(path), tag == 0 ? -1 : tag); });
}

void TDocumentController::actHighlighterExecute(int tag)
{
    // Turning the highlighter off applies to the page now and is not remembered for the extension.
    if (tag == -1) {
        SetHighlighter(m_pages.synCode, 0);
        return;
    }
    SetHighlighter(m_pages.synCode, tag >= 1 && tag <= 13 ? tag : 14);
    if (!FFileName.isEmpty())
        RememberHighlighter(FFileName);
}

// ---- The File commands ---------------------------------------------------------------------

void TDocumentController::newDocumentReset()
{
    // Returns the controller to an unnamed, unmodified document with the default text format. The
    // old file is forgotten, so changes to it on disk no longer raise questions.
    FFileName.clear();
    FModified = false;
    FReadInPart = false;
    FTextFormat = TTextFormat();
    m_lossyHeld = false;
    m_lineEndsChosen = false;
    m_disk->Forget();
    showSearchPaneFirstTab();
    emit DocumentReset();
}

// The old document is offered for saving while its page and name are still in place. Clearing the
// editor may mark the document modified, so the flags are reset after it, and the page is shown
// last.
void TDocumentController::newDocument(TEditorPages::Page page)
{
    AskSaveModified();
    m_pages.Editor(page).Clear();
    newDocumentReset();
    m_pages.Show(page);
}

void TDocumentController::actFileNewTextDocumentExecute() { newDocument(TEditorPages::pgPlainText); }
void TDocumentController::actFileNewRTFDocumentExecute() { newDocument(TEditorPages::pgRTFEditor); }

void TDocumentController::actFileNewSourceCodeDocumentExecute()
{
    newDocument(TEditorPages::pgCodeEditor);
    // The source page keeps the highlighter of the previous document until it is set again.
    SetHighlighter(m_pages.synCode, 0);
}

void TDocumentController::actFileNewPenwellDocumentExecute()
{
    newDocument(TEditorPages::pgWrenText);
    // Changed only after newDocument, because saving the old document there may look up its page
    // row with the old value. The header is created after it.
    FRichWrenText = false;
    NewWrenHeader(*this);
}

void TDocumentController::actFileNewPenwellRichDocumentExecute()
{
    newDocument(TEditorPages::pgRTFEditor);
    FRichWrenText = true;
    NewWrenHeader(*this);
}

void TDocumentController::actFileNewCTDDocumentExecute()
{
    newDocument(TEditorPages::pgCTDEditor);
    // Clearing the editor does not reach the state the sectioned document keeps beside it.
    m_sectioned->Reset();
}

// A boilerplate needs a file from the start, since each switch of entry writes to it. So the path
// is asked for at once, the file gets a header, and only then is the first entry added.
void TDocumentController::actFileNewBoilerPlateExecute()
{
    showSearchPaneFirstTab();
    newDocument(TEditorPages::pgBoiler);
    m_boiler->Reset();
    const QString path = PromptSave({"Create wrenTextGen Boiler Plate File...",
                                     "wrenTextGen Boiler Plate File|*.wgBoiler", ".wgBoiler", {}, {}, 1});
    // Cancelling leaves an empty boilerplate page without a name, on which the entry commands do
    // nothing.
    if (path.isEmpty()) {
        ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("Must have a filename for this file type!"), m_parent);
        return;
    }
    try {
        TBigIniFile ini(path);
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale locale;
        ini.WriteString("Header", "Created", locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                                                 locale.toString(now.time(), QLocale::LongFormat));
        ini.UpdateFile();
    } catch (const EIniIOError& e) {
        ShowWarning(m_platform.Modal, kPenwell, e.Message, m_parent);
        return;
    }
    // Set only once the file could be written, so that a failed create does not leave a name
    // behind.
    FFileName = path;
    // Must come before the entry is added: TOwnWrite renews the stamp only for a file that is
    // watched and unchanged.
    m_disk->Stamp(path);
    m_boiler->actBoilerAddExecute();
}

void TDocumentController::actFileOpenExecute()
{
    // Asked before the dialog, so changes may already be saved or given up when the user cancels
    // it; the document itself stays open.
    AskSaveModified();
    TFileDialogOptions o;
    o.Title = QStringLiteral("Open");
    o.Filter = QString::fromLatin1(kOpenFilter);
    if (!FFileName.isEmpty())
        o.InitialDir = QFileInfo(FFileName).absolutePath();
    const QString path = PromptOpenFile(m_platform.Modal, m_parent, o);
    if (!path.isEmpty())
        OpenDocument(path);
}

// The save dialog of the shown page; empty when the page has none or the user cancelled.
QString TDocumentController::PromptSaveName(bool saveAs)
{
    // The page alone does not settle the row: rich Penwell text shares the rich text page, and
    // FRichWrenText tells the two apart.
    const TEditorPages::Page page = m_pages.Shown();
    if (page == TEditorPages::pgNone)
        return {};
    const TPageRow& row = PageRow(page, FRichWrenText);
    TFileDialogOptions o;
    o.Title = QString::fromUtf8(row.SaveTitle);
    o.Filter = QString::fromUtf8(saveAs ? row.SaveAsFilter : row.SaveFilter);
    o.DefaultExt = QString::fromUtf8(row.DefaultExt);
    // A named document starts the dialog in its own folder with its own name filled in.
    if (!FFileName.isEmpty()) {
        o.InitialDir = QFileInfo(FFileName).absolutePath();
        o.FileName = QFileInfo(FFileName).fileName();
    }
    return PromptSave(o);
}

void TDocumentController::actFileSaveExecute()
{
    showSearchPaneFirstTab();
    // An optional callback may take over the whole command; true means that it did and nothing
    // more is to be done here.
    if (SaveProjectInstead && SaveProjectInstead())
        return;
    if (!FFileName.isEmpty()) {
        SaveDocument(FFileName);
        return;
    }
    const QString path = PromptSaveName(false);
    if (!path.isEmpty())
        SaveDocument(path);
}

void TDocumentController::actFileSaveAsExecute()
{
    showSearchPaneFirstTab();
    const QString path = PromptSaveName(true);
    if (path.isEmpty())
        return;
    // Cleared only after a path was chosen, so a cancelled dialog has no effect.
    if (m_pages.Shown() == TEditorPages::pgWrenText)
        FRichWrenText = false;
    // A saver that keeps what it does not know starts the new file from the current one.
    const TDocumentKind kind = DocumentKindOf(path);
    // Copies only between two different files of the same kind. The samePath test is vital: saving
    // onto the file itself would otherwise delete it below. For a boilerplate the copy brings the
    // entries that SaveBoilerplate does not write itself.
    const bool copyFirst = KindRow(kind).KeepsUnknownContent && !FFileName.isEmpty() &&
                           DocumentKindOf(FFileName) == kind && QFileInfo::exists(FFileName) &&
                           !samePath(path, FFileName);
    if (copyFirst) {
        // QFile::copy does not replace an existing file, so the target has to go first.
        QFile::remove(path);
        QFile::copy(FFileName, path);
    }
    SaveDocument(path);
}

void TDocumentController::actFileExportExecute()
{
    const TEditorPages::Page page = m_pages.Shown();
    if (page == TEditorPages::pgNone)
        return;
    // A page whose row has no export function ignores the command.
    if (const auto exportPage = PageRow(page, FRichWrenText).Export)
        exportPage(*this);
}

void TDocumentController::actFilePropertiesExecute()
{
    const TEditorPages::Page page = m_pages.Shown();
    if (page == TEditorPages::pgNone)
        return;
    // A page may bring its own properties dialog, which also works without a file. The general one
    // below describes a file, so it needs a name.
    if (const auto properties = PageRow(page, FRichWrenText).Properties) {
        properties(*this);
        return;
    }
    if (FFileName.isEmpty())
        return;
    TfrmDLGFileProperties dialog(FFileName, DocumentKindName(ExtractExtension(FFileName)), m_parent);
    m_platform.Modal.Exec(dialog);
}

} // namespace penwell
