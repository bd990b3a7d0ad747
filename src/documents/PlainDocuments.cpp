// Plain text, compressed plain text and source code: lines in a file, kept in the bytes and
// line ends they were read with.

#include "BigText.h"
#include "DocumentController.h"
#include "DocumentRows.h"
#include "EditorSetup.h"
#include "Encodings.h"
#include "HtmlExport.h"
#include "TextCodec.h"
#include "uCompression.h"
#include "uModal.h"

#include <QFileInfo>

#include <Qsci/qsciscintilla.h>

namespace penwell {

namespace {

// Puts a file's bytes into an editor. Valid UTF-8 goes in as it is; other encodings through
// their decoded text, so that saving gives the same bytes back. An encoding the user chose is
// used whatever the bytes look like, and bytes it cannot read refuse the file.
bool loadBytes(TDocumentController& doc, QsciScintilla* editor, const QString& path, const QByteArray& bytes, bool memo)
{
    TTextFormat format;
    bool ok = false;
    const QByteArray& chosen = doc.ReadEncoding();
    const bool chosenUtf8 = chosen.compare("UTF-8", Qt::CaseInsensitive) == 0;
    std::optional<TDecodedText> decoded;
    std::optional<TTextFormat> utf8;
    // UTF-8 as the user's choice takes the same path as no choice, so that valid bytes reach the
    // editor without being decoded and encoded again. At most one of decoded and utf8 is set after
    // this.
    if (!chosen.isEmpty() && !chosenUtf8)
        decoded = DecodeTextAs(bytes, chosen);
    else
        utf8 = DetectUtf8Format(bytes);
    // Only a chosen encoding can refuse a file here; without one, bytes that are not UTF-8 go on
    // to DecodeText below. The refusal comes before LoadText, so the editor still holds the old
    // text, as the message says.
    if (!chosen.isEmpty() && !decoded && !utf8) {
        doc.Report(QStringLiteral("This file cannot be read as %1: some of its bytes mean nothing in it. The "
                                  "document stays as it was.\n\r")
                       .arg(EncodingLabel(chosen)) +
                   path);
        return false;
    }
    if (decoded) {
        format = decoded->Format;
        const QByteArray text = decoded->Text.toUtf8();
        // Once the UTF-8 copy exists the UTF-16 text is dropped, so that a big file is not held in
        // both forms while the editor loads it.
        decoded->Text.clear();
        ok = LoadText(editor, text, memo);
    } else if (utf8) {
        format = *utf8;
        ok = LoadText(editor, bytes, memo);
    } else {
        TDecodedText found = DecodeText(bytes);
        format = found.Format;
        const QByteArray text = found.Text.toUtf8();
        found.Text.clear();
        ok = LoadText(editor, text, memo);
    }
    if (!ok) {
        doc.Report(QStringLiteral("Unable to open - ") + path);
        return false;
    }
    // Set last, so that a refused or failed load leaves the previous document's format in place.
    doc.FTextFormat = format;
    return true;
}

bool loadFile(TDocumentController& doc, QsciScintilla* editor, const QString& path, bool memo)
{
    QByteArray bytes;
    return doc.ReadFile(path, bytes) && loadBytes(doc, editor, path, bytes, memo);
}

// True when the editor's UTF-8 text can go to the file as it is. One difference, such as a byte
// order mark or CR LF, is enough to send the text through EncodeText instead.
bool isPlainFormat(const TTextFormat& f)
{
    return f.Encoding == "UTF-8" && !f.Bom && f.LineEnd == TLineEnd::LF && f.MixedLineEnds.isEmpty();
}

bool writePlain(TDocumentController& doc, QsciScintilla* editor, const QString& path)
{
    if (isPlainFormat(doc.FTextFormat))
        return doc.WriteFile(path, SaveText(editor));
    const QString text = QString::fromUtf8(SaveText(editor));
    // The checks and the encoding work on a copy; FTextFormat is replaced by the written format
    // only after the file is written, so a declined or failed save changes nothing in the
    // document.
    TTextFormat format = doc.FTextFormat;
    if (!doc.ConfirmEncodable(text, format, path))
        return false;
    TTextFormat written;
    const QByteArray bytes = EncodeText(text, format, &written);
    if (!doc.WriteFile(path, bytes))
        return false;
    doc.FTextFormat = written;
    return true;
}

bool loadPlainText(TDocumentController& doc, const QString& path)
{
    if (!loadFile(doc, doc.Pages().memEdit, path, true))
        return false;
    // The page is switched only after a successful load, so a refused file leaves the user where
    // they were.
    doc.Pages().Show(TEditorPages::pgPlainText);
    return true;
}

bool savePlainText(TDocumentController& doc, const QString& path)
{
    const bool ok = writePlain(doc, doc.Pages().memEdit, path);
    // Wrapping is applied again whether or not the save succeeded; ok carries the result past it.
    ApplyWordWrap(doc.Pages().memEdit, doc.WordWrapSetting());
    return ok;
}

// The common loader of the code editor kinds. Its callers differ only in how the highlighter is
// picked once the text is in.
bool loadCodePage(TDocumentController& doc, const QString& path)
{
    if (!loadFile(doc, doc.Pages().synCode, path, false))
        return false;
    doc.Pages().Show(TEditorPages::pgCodeEditor);
    return true;
}

bool loadSourceCode(TDocumentController& doc, const QString& path)
{
    if (!loadCodePage(doc, path))
        return false;
    doc.ChooseHighlighter(path);
    return true;
}

bool saveSourceCode(TDocumentController& doc, const QString& path)
{
    if (!writePlain(doc, doc.Pages().synCode, path))
        return false;
    // Picked again because the document may just have been saved under another name.
    doc.ChooseHighlighter(path);
    return true;
}

bool loadTemplate(TDocumentController& doc, const QString& path)
{
    if (!loadSourceCode(doc, path))
        return false;
    // Runs after the pick made in loadSourceCode, so a recalled highlighter can override it.
    doc.RecallHighlighter(path);
    return true;
}

bool loadOther(TDocumentController& doc, const QString& path)
{
    if (!loadCodePage(doc, path))
        return false;
    doc.RecallHighlighter(path);
    return true;
}

bool saveOther(TDocumentController& doc, const QString& path)
{
    if (!writePlain(doc, doc.Pages().synCode, path))
        return false;
    // The counterpart of the recall in loadOther: the highlighter is recorded under the path just
    // written, and only when the write succeeded.
    doc.RememberHighlighter(path);
    return true;
}

bool loadCompressed(TDocumentController& doc, const QString& path)
{
    QByteArray bytes;
    if (!doc.ReadFile(path, bytes))
        return false;
    // A file that cannot be decompressed is refused, so that the previous text never stands
    // under its name.
    const std::optional<QByteArray> text = DecompressBytes(bytes);
    bytes.clear();
    if (!text) {
        doc.Report(QStringLiteral("Unable to open - ") + path);
        return false;
    }
    // The inflated text is read like any plain file, so a chosen encoding applies to the text
    // inside and not to the compressed bytes.
    if (!loadBytes(doc, doc.Pages().memEdit, path, *text, true))
        return false;
    doc.Pages().Show(TEditorPages::pgPlainText);
    return true;
}

bool saveCompressed(TDocumentController& doc, const QString& path)
{
    return doc.SaveCompressedText(path);
}

void exportHtml(TDocumentController& doc)
{
    // Only the last suffix is cut off: "notes.v2.cpp" gets the title "notes.v2".
    const QString title = doc.FFileName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(doc.FFileName).completeBaseName();
    const QString path = doc.PromptSave({"Export Code to Highlighted HTML...", "HTML Files|*.htm;*.html", ".html", {}, {}, 1});
    if (path.isEmpty())
        return;
    QByteArray html;
    ExportHtml(doc.Pages().synCode, title, html);
    doc.WriteFile(path, html);
}

} // namespace

void TDocumentController::LoadCompressedText(const QString& path)
{
    // The name follows the text: after a refusal FFileName still names the document that is shown.
    if (loadCompressed(*this, path))
        FFileName = path;
}

bool TDocumentController::SaveCompressedText(const QString& path)
{
    // The program's own compressed kind keeps its text in CR LF lines.
    TTextFormat format = FTextFormat;
    // The copy is forced to CR LF throughout, whatever line ends the document was read with, so
    // the record of mixed ones has to go as well.
    format.LineEnd = TLineEnd::CRLF;
    format.MixedLineEnds.clear();
    const QString text = QString::fromUtf8(SaveText(Pages().memEdit));
    if (!ConfirmEncodable(text, format, path))
        return false;
    TTextFormat written;
    const QByteArray bytes = EncodeText(text, format, &written);
    if (!WriteFile(path, CompressBytes(bytes))) {
        Report(QStringLiteral("Unable to compress that .ctxt file!\n\r") + path);
        return false;
    }
    // Only the encoding and the byte order mark are taken over. The document's own line ends stay
    // in FTextFormat, so a text read with LF and saved here in CR LF is still written with LF by a
    // later plain-text save.
    FTextFormat.Encoding = written.Encoding;
    FTextFormat.Bom = written.Bom;
    FFileName = path;
    return true;
}

const TKindRow kPlainTextRow{TDocumentKind::dkPlainText, TEditorPages::pgPlainText, loadPlainText, savePlainText};
const TKindRow kCompressedTextRow{TDocumentKind::dkCompressedText, TEditorPages::pgPlainText, loadCompressed,
                                  saveCompressed};
const TKindRow kSourceCodeRow{TDocumentKind::dkSourceCode, TEditorPages::pgCodeEditor, loadSourceCode, saveSourceCode};
// Templates are saved like source code, so unlike the row below, saving one does not record its
// highlighter.
const TKindRow kTemplateRow{TDocumentKind::dkTemplate, TEditorPages::pgCodeEditor, loadTemplate, saveSourceCode};
const TKindRow kOtherRow{TDocumentKind::dkOther, TEditorPages::pgCodeEditor, loadOther, saveOther};

const TPageRow kPlainTextPage{TEditorPages::pgPlainText, false, "Save Plain Text File ...", "Plain Text Files|*.txt",
                              "Plain Text Files|*.txt;*.ctxt", ".txt", NoExportOptions, nullptr};
const TPageRow kSourceCodePage{TEditorPages::pgCodeEditor, false, "Save to Source Code File...",
                               "Source Code Files|*.c;*.cs;*.cpp;*.inc;*.ini;*.pas;*.p;*.bat;*.cmd",
                               "Source Code Files|*.c;*.cs;*.cpp;*.inc;*.ini;*.pas;*.p;*.bat;*.cmd;*.lua;*.iss", "",
                               exportHtml, nullptr};

} // namespace penwell
