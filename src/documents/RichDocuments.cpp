// RTF documents in the rich page.

#include "DocumentController.h"
#include "DocumentRows.h"
#include "RtfCodec.h"

#include <QTextEdit>

namespace penwell {

namespace {

bool loadRichText(TDocumentController& doc, const QString& path)
{
    QByteArray bytes;
    if (!doc.ReadFile(path, bytes))
        return false;
    doc.FRichWrenText = true;
    doc.Pages().Show(TEditorPages::pgRTFEditor);
    const TRtfReadResult r = ReadRtf(bytes, *doc.Pages().rtfEdit->document());
    if (!r.Ok) {
        // What could be read is shown, and guarded: auto-save never writes it over the file.
        doc.FReadInPart = true;
        doc.Report(QStringLiteral("Unable to open - ") + path);
    }
    return true;
}

bool saveRichText(TDocumentController& doc, const QString& path)
{
    if (!doc.WriteFile(path, WriteRtf(*doc.Pages().rtfEdit->document())))
        return false;
    doc.FRichWrenText = false;
    return true;
}

} // namespace

const TKindRow kRichTextRow{TDocumentKind::dkRichText, TEditorPages::pgRTFEditor, loadRichText, saveRichText};

const TPageRow kRichTextPage{TEditorPages::pgRTFEditor, false, "Save RTF File ...", "Rich Text Document|*.rtf",
                             "Rich Text Document|*.rtf", ".rtf", nullptr, nullptr};

} // namespace penwell
