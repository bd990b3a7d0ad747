#pragma once

// The document kinds and the editor pages as rows: a new format adds its rows and its module,
// and the controller never grows a case for it.

#include "DocumentKinds.h"
#include "EditorPages.h"

#include <QString>

namespace penwell {

class TDocumentController;

// How a kind is read and written. A loader that returns false has changed nothing (it has
// told the user why); a saver that returns false has written nothing it should not have.
struct TKindRow {
    TDocumentKind Kind;
    TEditorPages::Page Page;
    bool (*Load)(TDocumentController& doc, const QString& path);
    bool (*Save)(TDocumentController& doc, const QString& path);
    // Its saver writes into the file and keeps what it does not know, so Save As starts the
    // new file as a copy of the current one.
    bool KeepsUnknownContent = false;
    // Where its text is edited when that depends on the document (null: Page).
    TEditorPages::Page (*PageFor)(const TDocumentController& doc) = nullptr;
};

// The page a kind's text is edited on for the current document.
TEditorPages::Page EditingPage(const TKindRow& row, const TDocumentController& doc);

// What the File commands offer on a page.
struct TPageRow {
    TEditorPages::Page Page;
    bool RichWren;               // the rich page when it holds a Penwell text document
    const char* SaveTitle;
    const char* SaveFilter;      // Save of an untitled document
    const char* SaveAsFilter;
    const char* DefaultExt;      // empty: none
    // Export; null: the page has none to offer (nothing happens).
    void (*Export)(TDocumentController& doc);
    // Properties; null: the system's file properties of the file.
    void (*Properties)(TDocumentController& doc);
};

const TKindRow& KindRow(TDocumentKind kind);
// The row of a page; on the rich page it depends on what the page holds.
const TPageRow& PageRow(TEditorPages::Page page, bool richWren);

// The rows of each module.
extern const TKindRow kPlainTextRow, kCompressedTextRow, kSourceCodeRow, kTemplateRow, kOtherRow;
extern const TKindRow kRichTextRow;
extern const TKindRow kWrenTextRow, kSectionedRow, kBoilerplateRow;
extern const TPageRow kPlainTextPage, kSourceCodePage;
extern const TPageRow kRichTextPage;
extern const TPageRow kRichWrenTextPage, kWrenTextPage, kSectionedPage, kBoilerplatePage;

// The header fields of a new Penwell text document.
void NewWrenHeader(TDocumentController& doc);

// Shared by the rows: the message of a page with nothing to export.
void NoExportOptions(TDocumentController& doc);
// Writes the text of a page as plain text to a file the user names.
void ExportPlainText(TDocumentController& doc, TEditorPages::Page page, const char* title);

} // namespace penwell
