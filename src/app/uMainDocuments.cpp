// The open/save dispatcher and the File commands of the main window.

#include "uMain.h"

#include "BigText.h"
#include "DocumentKinds.h"
#include "EditorSetup.h"
#include "Highlighters.h"
#include "HtmlExport.h"
#include "Refresh.h"
#include "RtfCodec.h"
#include "TextCodec.h"
#include "uAsk.h"
#include "uBigIni.h"
#include "uCompression.h"
#include "uDLGFileProperties.h"
#include "uDesktop.h"
#include "uEditorPage.h"
#include "uModal.h"
#include "uSafeFile.h"
#include "uWarning.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

#include <Qsci/qsciscintilla.h>

using namespace penwell;

namespace {

// The title given to the warnings in the functions below.
const QString kPenwell = QStringLiteral("Penwell");

// True when the file format equals what the editor hands out, so its bytes can be written without
// conversion. One difference is enough to fail: UTF-8 with a byte order mark, or with CR LF lines,
// goes through EncodeText() instead.
bool isPlainFormat(const TTextFormat& f)
{
    return f.Encoding == "UTF-8" && !f.Bom && f.LineEnd == TLineEnd::LF && f.MixedLineEnds.isEmpty();
}

} // namespace

// ---- Reading and writing the pages -----------------------------------------------------------

bool TfrmMain::loadPlain(QsciScintilla* editor, const QString& path, bool memo)
{
    QFile file(path);
    // Opened without QIODevice::Text, so line ends arrive untouched and the decoder sees what is
    // really in the file.
    if (!file.open(QIODevice::ReadOnly)) {
        ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("Unable to open - ") + path + QStringLiteral("\n\r") +
                    file.errorString(), this);
        return false;
    }
    const QByteArray bytes = file.readAll();
    TDecodedText decoded = DecodeText(bytes);
    // Valid UTF-8 goes to the editor as it is; other encodings through their decoded text.
    const bool asIs = decoded.Format.Encoding == "UTF-8";
    // Left empty for UTF-8, where the file's own bytes are used, so that no second copy is built.
    const QByteArray utf8 = asIs ? QByteArray() : decoded.Text.toUtf8();
    // Releases the decoded text before the editor makes its own copy. A QString takes two bytes
    // per ASCII character, so 50 MB of such text would otherwise hold 100 MB during the load.
    decoded.Text.clear();
    if (!LoadText(editor, asIs ? bytes : utf8, memo)) {
        ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("Unable to open - ") + path, this);
        return false;
    }
    // Set only once the text is in the editor; after a failure the format still belongs to the
    // text loaded before. writePlain() later uses it to write the file back in the same encoding
    // and line ends.
    FTextFormat = decoded.Format;
    return true;
}

// Shows the warning itself, so a caller needs only the result and should not warn again.
bool TfrmMain::writeFile(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (WriteFileSafely(path, bytes, &error))
        return true;
    ShowWarning(m_platform.Modal, kPenwell, error, this);
    return false;
}

bool TfrmMain::writePlain(QsciScintilla* editor, const QString& path)
{
    // The short path: the editor's bytes are already in the wanted format and go to disk as they
    // are.
    if (isPlainFormat(FTextFormat))
        return writeFile(path, SaveText(editor));
    TTextFormat written;
    // The editor's UTF-8 is turned into text and then encoded in the document's format.
    // EncodeText() reports the format it used in the last argument.
    const QByteArray bytes = EncodeText(QString::fromUtf8(SaveText(editor)), FTextFormat, &written);
    if (!writeFile(path, bytes))
        return false;
    // Taken over only after the write succeeded, so a failed save leaves the remembered format
    // unchanged.
    FTextFormat = written;
    return true;
}

// The target's kind decides the format; the text written is the one the user sees, so it is
// moved to the target kind's page first when another page is shown.
void TfrmMain::carryTextTo(int page)
{
    const int shown = ShownPage();
    // Nothing is carried when the target is already shown or when either page doesn't exist; the
    // shown page then stays as it is.
    if (shown == page || !Page(shown) || !Page(page))
        return;
    // The text is copied before the switch, so the target page never appears with its former
    // contents.
    Page(page)->SetText(Page(shown)->Text());
    ShowPage(page);
}

// ---- The dispatcher ----------------------------------------------------------------------------

void TfrmMain::OpenDocument(const QString& path)
{
    FRichFormatting = true;
    // Tested before the document's name and modified flag change, so a missing file leaves the
    // open document in place.
    if (!QFileInfo::exists(path)) {
        ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("That file doesn't exist!\n\r") + path, this);
        return;
    }
    const TDocumentKind kind = DocumentKindOf(path);
    if (kind == TDocumentKind::dkWrenText || kind == TDocumentKind::dkSectioned || kind == TDocumentKind::dkBoilerplate) {
        // These formats are not read yet: the current document stays as it is.
        ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("Unable to open - ") + path, this);
        return;
    }
    // A compressed text that cannot be read is refused, so that the previous text never
    // stands under its name.
    if (kind == TDocumentKind::dkCompressedText) {
        QFile file(path);
        // Unpacked here only as a test, and the result is dropped. LoadCompressedText() reads and
        // unpacks the file again further down, after the window has taken over the new name.
        if (!file.open(QIODevice::ReadOnly) || !DecompressBytes(file.readAll())) {
            ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("Unable to open - ") + path, this);
            return;
        }
    }

    // The refusals above return before this line, while the name and the modified flag still
    // belong to the old document. From here on they describe the new one.
    pcSearchPane->setCurrentIndex(0);
    tbFolio->hide();
    FFileName = path;
    FLastFile = path;
    AddRecentFile(path);
    FModified = false;
    FGoalReached = false;

    // Each case shows its page, fills it and clears the editor's modified mark afterwards, since
    // filling an editor counts as a change. Clearing it earlier would leave a freshly opened
    // document marked as edited.
    switch (kind) {
    case TDocumentKind::dkPlainText:
        ShowPage(0);
        loadPlain(memEdit, path, true);
        memEdit->setModified(false);
        break;
    case TDocumentKind::dkRichText: {
        FRichWrenText = true;
        ShowPage(1);
        QFile file(path);
        const bool read = file.open(QIODevice::ReadOnly);
        // A file that can't be opened hands the reader an empty array, and the test below then
        // gives a single warning for either kind of failure.
        const TRtfReadResult r = ReadRtf(read ? file.readAll() : QByteArray(), *rtfEdit->document());
        if (!read || !r.Ok)
            ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("Unable to open - ") + path, this);
        rtfEdit->document()->setModified(false);
        break;
    }
    case TDocumentKind::dkSourceCode:
        ShowPage(4);
        loadPlain(synCode, path, false);
        ChooseHighlighter(path);
        synCode->setModified(false);
        break;
    case TDocumentKind::dkCompressedText:
        ShowPage(0);
        LoadCompressedText(path);
        memEdit->setModified(false);
        break;
    case TDocumentKind::dkTemplate:
        ShowPage(4);
        loadPlain(synCode, path, false);
        ChooseHighlighter(path);
        // Comes second, so the tag kept in the settings file overrides the one chosen from the
        // extension; a recalled -1 clears the highlighter.
        RecallHighlighter(path);
        synCode->setModified(false);
        break;
    default:
        ShowPage(4);
        // Other kinds open as source text with the highlighter kept for their extension. The
        // default case in SaveDocument() stores that tag.
        RecallHighlighter(path);
        loadPlain(synCode, path, false);
        AddRecentFile(path);
        synCode->setModified(false);
        synCode->setFocus();
        break;
    }
    // Cleared again after the load, so that a change signal raised while the page was filled can't
    // leave the new document marked as modified.
    FModified = false;
    const QString name = QFileInfo(path).fileName();
    AddOutputLine(name + QStringLiteral(" - Loaded!"));
    ShowTrayNotice(name + QStringLiteral("\nLoaded!"));
    SyncBrowserToFile(path);
}

bool TfrmMain::SaveDocument(const QString& path)
{
    // The kind comes from the path being written, not from the shown page, so saving under another
    // extension also changes the format.
    const TDocumentKind kind = DocumentKindOf(path);
    if (kind == TDocumentKind::dkWrenText || kind == TDocumentKind::dkSectioned || kind == TDocumentKind::dkBoilerplate) {
        // Not written yet: never put an empty or foreign file in its place.
        ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("Unable to save - ") + path, this);
        return false;
    }
    const bool richTarget = kind == TDocumentKind::dkRichText;
    // Brings the text to the page whose editor the switch below writes from. Saving source code as
    // notes.txt, for example, moves it to the plain text page, and writePlain() then reads
    // memEdit.
    carryTextTo(PageOfKind(kind));
    if (richTarget && ShownPage() != 1)
        ShowPage(1);

    // Stays false until a writer reports success. The modified marks are cleared only then, so a
    // failed save doesn't make the text look stored.
    bool ok = false;
    switch (kind) {
    case TDocumentKind::dkPlainText:
        ok = writePlain(memEdit, path);
        if (ok)
            memEdit->setModified(false);
        ApplyWordWrap(memEdit, FWordWrap);
        break;
    case TDocumentKind::dkRichText:
        ok = writeFile(path, WriteRtf(*rtfEdit->document()));
        if (ok) {
            rtfEdit->document()->setModified(false);
            // Once written as RTF the document counts as ordinary rich text, and promptSaveName()
            // offers .rtf for it from now on.
            FRichWrenText = false;
        }
        break;
    case TDocumentKind::dkCompressedText:
        ok = SaveCompressedText(path);
        if (ok)
            memEdit->setModified(false);
        break;
    case TDocumentKind::dkSourceCode:
    case TDocumentKind::dkTemplate:
        ok = writePlain(synCode, path);
        if (ok) {
            // Chosen again after the write, because the new path may have a different extension
            // from the old one.
            ChooseHighlighter(path);
            synCode->setModified(false);
        }
        break;
    default:
        ok = writePlain(synCode, path);
        if (ok) {
            synCode->setModified(false);
            // Keeps the current highlighter under the extension, so that the default case of
            // OpenDocument() can bring it back.
            RememberHighlighter(path);
        }
        break;
    }
    if (!ok) {
        FModified = true;   // a failed save keeps the changes pending
        return false;
    }
    // Reached only after a successful write. FFileName then takes the path, so after a Save As the
    // next plain Save goes to the new file.
    AddRecentFile(path);
    FLastFile = path;
    FFileName = path;
    tbFolio->hide();
    if (Page(ShownPage()) && Page(ShownPage())->Widget() == synCode)
        MarkSaved(synCode);
    FModified = false;
    AddOutputLine(QFileInfo(path).fileName() + QStringLiteral(" - Saved!"));
    SyncBrowserToFile(path);
    return true;
}

bool TfrmMain::AskSaveModified()
{
    if (!FModified)
        return true;
    if (AskYesNo(m_platform.Modal, QStringLiteral("File has been modified, save first?"), this) != mrYes)
        return true;
    // A named document goes straight to its path; one without a name goes through the Save
    // command, which can ask for one.
    if (!FFileName.isEmpty())
        SaveDocument(FFileName);
    else
        actFileSaveExecute();
    return true;
}

// Its failures are silent because OpenDocument() has already made the same two tests and shown the
// warning.
void TfrmMain::LoadCompressedText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<QByteArray> data = DecompressBytes(file.readAll());
    if (!data)
        return;
    FFileName = path;
    TDecodedText decoded = DecodeText(*data);
    // Same rule as in loadPlain(): UTF-8 bytes go in as they are, and other encodings are
    // converted from the decoded text.
    LoadText(memEdit, decoded.Format.Encoding == "UTF-8" ? *data : decoded.Text.toUtf8(), true);
    FTextFormat = decoded.Format;
}

bool TfrmMain::SaveCompressedText(const QString& path)
{
    FFileName = path;
    // The program's own compressed kind keeps its text in CR LF lines.
    TTextFormat format = FTextFormat;
    // Changed in a local copy, so the CR LF rule for this kind doesn't spread to FTextFormat.
    format.LineEnd = TLineEnd::CRLF;
    // Any record of mixed line ends has to go as well, since the whole text is to be written with
    // one kind.
    format.MixedLineEnds.clear();
    const QByteArray text = EncodeText(QString::fromUtf8(SaveText(memEdit)), format);
    QString error;
    if (!WriteFileSafely(path, CompressBytes(text), &error)) {
        ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("Unable to compress that .ctxt file!\n\r") + path, this);
        return false;
    }
    return true;
}

// ---- Highlighters ----------------------------------------------------------------------------

void TfrmMain::ChooseHighlighter(const QString& path)
{
    const int tag = HighlighterTagForExtension(ExtractExtension(path));
    SetHighlighter(synCode, tag);
    // Tag 0 means the extension has no highlighter of its own, so the choice kept in the settings
    // file is tried instead.
    if (tag == 0)
        RecallHighlighter(path);
}

void TfrmMain::RecallHighlighter(const QString& path)
{
    const QString ext = ExtractExtension(path);
    const int tag = RecallHighlighterTag(FSettingsFile, ext);
    // -1 means no highlighter is kept: the extension is registered and the text stays plain.
    // Otherwise tags 1 to 13 are used as they are and anything else falls to 14; a stored 99 gives
    // 14.
    if (tag == -1) {
        RegisterExtension(FSettingsFile, ext);
        SetHighlighter(synCode, 0);
    } else {
        SetHighlighter(synCode, tag >= 1 && tag <= 13 ? tag : 14);
    }
}

void TfrmMain::RememberHighlighter(const QString& path)
{
    const int tag = HighlighterTag(synCode);
    // No highlighter is 0 in the editor but -1 in the settings. Stored as 0 it would miss the -1
    // test in RecallHighlighter() and come back as 14.
    RememberHighlighterTag(FSettingsFile, ExtractExtension(path), tag == 0 ? -1 : tag);
}

// Differs only in its first letter from SetHighlighter(), which it calls with the editor as an
// extra argument. Clearing with -1 returns early and so isn't remembered.
void TfrmMain::setHighlighter(int tag)
{
    if (tag == -1) {
        SetHighlighter(synCode, 0);
        return;
    }
    SetHighlighter(synCode, tag >= 1 && tag <= 13 ? tag : 14);
    // Without a file name there is no extension to keep the tag under.
    if (!FFileName.isEmpty())
        RememberHighlighter(FFileName);
}

void TfrmMain::SyncBrowserToFile(const QString& path)
{
    // The folder that holds the file: /home/u/a.txt gives /home/u. A relative path is resolved
    // against the current directory first.
    const QString folder = QFileInfo(path).absolutePath();
    deGlobalSearch->setText(folder);
}

// ---- File commands ---------------------------------------------------------------------------

void TfrmMain::newDocumentReset()
{
    // With no name set, the next Save asks for one instead of writing over the previous file.
    FFileName.clear();
    FModified = false;
    FGoalReached = false;
    // Back to the default format, so a new document doesn't inherit the encoding or line ends of
    // the file opened before it.
    FTextFormat = TTextFormat();
    pcSearchPane->setCurrentIndex(0);
}

void TfrmMain::actFileNewTextDocumentExecute()
{
    // Must come first, while the page and FFileName still belong to the old document. The reset
    // follows Clear() so that a modified flag raised by the clearing is dropped too. The other
    // new-document handlers keep this order.
    AskSaveModified();
    Page(0)->Clear();
    newDocumentReset();
    ShowPage(0);
}

void TfrmMain::actFileNewRTFDocumentExecute()
{
    AskSaveModified();
    Page(1)->Clear();
    newDocumentReset();
    ShowPage(1);
}

void TfrmMain::actFileNewSourceCodeDocumentExecute()
{
    AskSaveModified();
    Page(4)->Clear();
    SetHighlighter(synCode, 0);
    newDocumentReset();
    ShowPage(4);
}

void TfrmMain::actFileNewPenwellDocumentExecute()
{
    AskSaveModified();
    // Set only after the question about saving: the old document's save may still need the flag to
    // choose its file type in promptSaveName().
    FRichWrenText = false;
    Page(3)->Clear();
    newDocumentReset();
    ShowPage(3);
}

void TfrmMain::actFileNewPenwellRichDocumentExecute()
{
    AskSaveModified();
    FRichWrenText = true;
    Page(1)->Clear();
    newDocumentReset();
    ShowPage(1);
}

void TfrmMain::actFileNewCTDDocumentExecute()
{
    AskSaveModified();
    lbSections->clear();
    Page(2)->Clear();
    newDocumentReset();
    ShowPage(2);
}

void TfrmMain::actFileNewBoilerPlateExecute()
{
    pcSearchPane->setCurrentIndex(0);
    AskSaveModified();
    Page(5)->Clear();
    lbBoiler->clear();
    newDocumentReset();
    // -1 stands for no current entry, to match the list that was just emptied.
    FCurrentBoiler = -1;
    ShowPage(5);
    const QString path = PromptSaveFile(m_platform.Modal, this,
                                        {"Create wrenTextGen Boiler Plate File...",
                                         "wrenTextGen Boiler Plate File|*.wgBoiler", ".wgBoiler", {}, {}, 1});
    if (path.isEmpty()) {
        ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("Must have a filename for this file type!"), this);
        return;
    }
    try {
        TBigIniFile ini(path);
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale locale;
        // Short date and long time in the user's locale, so the value is text for display and not
        // a form that can be parsed back everywhere.
        ini.WriteString("Header", "Created", locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                                                 locale.toString(now.time(), QLocale::LongFormat));
        // Puts the header on disk now. A failure ends in the handler below, and the document then
        // stays without a name.
        ini.UpdateFile();
    } catch (const EIniIOError& e) {
        ShowWarning(m_platform.Modal, kPenwell, e.Message, this);
        return;
    }
    // Assigned only once the file has been written, and before the first entry is added, so that
    // the add command runs on a named document.
    FFileName = path;
    actBoilerAddExecute();
}

void TfrmMain::actFileOpenExecute()
{
    AskSaveModified();
    TFileDialogOptions o;
    o.Title = QStringLiteral("Open");
    o.Filter = QStringLiteral(
        "All Known Types|*.txt;*.ini;*.wrenTXT;*.ctd;*.rtf;*.ctxt;*.c;*.cs;*.cpp;*.iss;*.wrens;*.wsscript;*.p;*.pas;"
        "*.lua;*.bat;*.cmd;*.xml;*.wcScript;*.wgBoiler;*.wgPlate;*.wgTemplate|Rich Text|*.rtf|CTD Files|*.ctd|"
        "Penwell Text Documents|*.wrenTXT|Compressed TXT File|*.ctxt|Source Code Files|*.cfg;*.ini;*.config;"
        "*.settings;*.c;*.cs;*.cpp;*.lua;*.bat;*.cmd;*.iss;*.wrens;*.wsscript;*.pas;*.p;*.cmd;*.bat;*.xml;*.wcscript|"
        "Any File (*.*)|*.*");
    // The dialog starts in the folder of the current document; without one it keeps its own
    // default.
    if (!FFileName.isEmpty())
        o.InitialDir = QFileInfo(FFileName).absolutePath();
    const QString path = PromptOpenFile(m_platform.Modal, this, o);
    if (!path.isEmpty())
        OpenDocument(path);
}

// The save dialog's settings by the shown page; an empty title means the page has none.
QString TfrmMain::promptSaveName(bool saveAs)
{
    TFileDialogOptions o;
    switch (ShownPage()) {
    case 0:
        // Save As widens the choice: .ctxt is offered only there, as is .rtf for a Wren text on
        // page 1.
        o = {"Save Plain Text File ...", saveAs ? "Plain Text Files|*.txt;*.ctxt" : "Plain Text Files|*.txt", ".txt", {}, {}, 1};
        break;
    case 1:
        if (FRichWrenText)
            o = {"Save Penwell Rich Text File...",
                 saveAs ? "Penwell Text File|*.WrenTXT|Rich Text Files|*.rtf" : "Penwell Text File|*.WrenTXT", ".wrenTXT", {}, {}, 1};
        else
            o = {"Save RTF File ...", "Rich Text Document|*.rtf", ".rtf", {}, {}, 1};
        break;
    case 2: o = {"Save CTD File...", "Compressed Text Document|*.ctd", ".ctd", {}, {}, 1}; break;
    case 3: o = {"Save Penwell Text File...", "Penwell Text File|*.WrenTXT", ".wrenTXT", {}, {}, 1}; break;
    case 4:
        o = {"Save to Source Code File...",
             saveAs ? "Source Code Files|*.c;*.cs;*.cpp;*.inc;*.ini;*.pas;*.p;*.bat;*.cmd;*.lua;*.iss"
                    : "Source Code Files|*.c;*.cs;*.cpp;*.inc;*.ini;*.pas;*.p;*.bat;*.cmd", {}, {}, {}, 1};
        break;
    case 5: o = {"Save wrenTextGen Boilerplate File ...", "wrenTextGen Boiler Plate File|*.wgBoiler", ".wgBoiler", {}, {}, 1}; break;
    // The empty result looks the same as a cancelled dialog, so the callers need no separate case
    // for it.
    default: return {};
    }
    // Has to follow the switch, because each case replaces the whole options object and would wipe
    // a folder or name set earlier.
    if (!FFileName.isEmpty()) {
        o.InitialDir = QFileInfo(FFileName).absolutePath();
        o.FileName = QFileInfo(FFileName).fileName();
    }
    return PromptSaveFile(m_platform.Modal, this, o);
}

void TfrmMain::actFileSaveExecute()
{
    pcSearchPane->setCurrentIndex(0);
    // While a .folio project is open, Save means the project, and the handler returns without
    // writing the document itself.
    if (LowerExt(FProjectFile) == QLatin1String(".folio")) {
        actProjectSaveExecute();
        return;
    }
    if (!FFileName.isEmpty()) {
        SaveDocument(FFileName);
        return;
    }
    const QString path = promptSaveName(false);
    if (!path.isEmpty())
        SaveDocument(path);
}

void TfrmMain::actFileSaveAsExecute()
{
    pcSearchPane->setCurrentIndex(0);
    const QString path = promptSaveName(true);
    if (path.isEmpty())
        return;
    // The kinds whose savers write into an existing INI file start from a copy of it.
    const QString ext = ExtractExtension(path);
    const int page = ShownPage();
    if (page == 3)
        FRichWrenText = false;
    const bool copyFirst = !FFileName.isEmpty() && QFileInfo::exists(FFileName) &&
        ((page == 1 && FRichWrenText && ext == QLatin1String(".wrentxt")) || page == 2 || page == 3);
    // Compared as absolute paths, so that two spellings such as a.ctd and ./a.ctd count as one
    // file. Without the test, choosing the document's own path would remove the source before it
    // was copied.
    if (copyFirst && QFileInfo(path).absoluteFilePath() != QFileInfo(FFileName).absoluteFilePath()) {
        // QFile::copy() doesn't overwrite, so an existing target has to be removed first.
        QFile::remove(path);
        QFile::copy(FFileName, path);
    }
    SaveDocument(path);
}

void TfrmMain::actFileExportExecute()
{
    switch (ShownPage()) {
    case 0:
    case 5:
        ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("There are no export options for plain text files."), this);
        return;
    case 3: {
        const QString path = PromptSaveFile(m_platform.Modal, this,
                                            {"Save WrenTXT as Plain Text...", "Plain Text Files|*.txt", ".txt", {}, {}, 1});
        // Writes the editor's UTF-8 text directly, without FTextFormat. An export isn't a save:
        // the document's name and its modified flag stay as they were.
        if (!path.isEmpty())
            writeFile(path, SaveText(memWrenText));
        return;
    }
    case 2: {
        const QString path = PromptSaveFile(m_platform.Modal, this,
                                            {"Save current section as Plain Text...", "Plain Text Files|*.txt", ".txt", {}, {}, 1});
        if (!path.isEmpty())
            writeFile(path, SaveText(synEdit));
        return;
    }
    case 4: {
        // Drops only the last suffix, so report.v2.cpp gives the title report.v2.
        const QString title = FFileName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(FFileName).completeBaseName();
        const QString path = PromptSaveFile(m_platform.Modal, this,
                                            {"Export Code to Highlighted HTML...", "HTML Files|*.htm;*.html", ".html", {}, {}, 1});
        if (path.isEmpty())
            return;
        QByteArray html;
        ExportHtml(synCode, title, html);
        writeFile(path, html);
        return;
    }
    default:
        return;
    }
}

void TfrmMain::actFilePropertiesExecute()
{
    const int page = ShownPage();
    // The Wren text and sectioned property dialogs come with their formats.
    if (page == 2 || page == 3 || (page == 1 && FRichWrenText))
        return;
    // The dialog describes a file on disk, so a document that has no name yet has nothing to show.
    if (FFileName.isEmpty())
        return;
    TfrmDLGFileProperties dialog(FFileName, DocumentKindName(ExtractExtension(FFileName)), this);
    m_platform.Modal.Exec(dialog);
}
