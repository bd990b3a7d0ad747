/*
 * Turns a document kind or an editor page into its row of functions and dialog texts, and holds
 * the export helpers that rows can share. The rows are defined by their modules; the tables here
 * hold just their addresses.
 */
#include "DocumentRows.h"

#include "DocumentController.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uWarning.h"

namespace penwell {

const TKindRow& KindRow(TDocumentKind kind)
{
    // In the order of TDocumentKind.
    static const TKindRow* const rows[] = {&kPlainTextRow, &kRichTextRow, &kSectionedRow, &kWrenTextRow,
                                           &kSourceCodeRow, &kCompressedTextRow, &kBoilerplateRow,
                                           &kTemplateRow, &kOtherRow};
    // The enum value is the index, so a new kind needs its row at the same position.
    return *rows[int(kind)];
}

const TPageRow& PageRow(TEditorPages::Page page, bool richWren)
{
    static const TPageRow* const rows[] = {&kPlainTextPage, &kRichTextPage, &kSectionedPage,
                                           &kWrenTextPage, &kSourceCodePage, &kBoilerplatePage};
    // The rich Wren row has no page number of its own, so it is picked before the table is
    // indexed.
    if (page == TEditorPages::pgRTFEditor && richWren)
        return kRichWrenTextPage;
    return *rows[int(page)];
}

TEditorPages::Page EditingPage(const TKindRow& row, const TDocumentController& doc)
{
    return row.PageFor ? row.PageFor(doc) : row.Page;
}

void NoExportOptions(TDocumentController& doc)
{
    ShowWarning(doc.Platform().Modal, QStringLiteral("Penwell"),
                QStringLiteral("There are no export options for plain text files."), doc.DialogParent());
}

void ExportPlainText(TDocumentController& doc, TEditorPages::Page page, const char* title)
{
    const QString path = doc.PromptSave({QString::fromUtf8(title), "Plain Text Files|*.txt", ".txt", {}, {}, 1});
    // Empty means no file was chosen; WriteFile reports its own failure.
    if (!path.isEmpty())
        doc.WriteFile(path, doc.Pages().Editor(page).Utf8Text());
}

} // namespace penwell
