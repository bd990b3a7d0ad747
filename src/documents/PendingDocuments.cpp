// The program's own formats whose readers and writers are not built yet: they are refused, so
// that no file of theirs is ever shown wrongly or written over.

#include "DocumentController.h"
#include "DocumentRows.h"

namespace penwell {

namespace {

bool refuseOpen(TDocumentController& doc, const QString& path)
{
    doc.Report(QStringLiteral("Unable to open - ") + path);
    return false;
}

bool refuseSave(TDocumentController& doc, const QString& path)
{
    doc.Report(QStringLiteral("Unable to save - ") + path);
    return false;
}

// Their properties dialogs come with the formats.
void noPropertiesYet(TDocumentController&) {}

void exportSection(TDocumentController& doc)
{
    ExportPlainText(doc, TEditorPages::pgCTDEditor, "Save current section as Plain Text...");
}

} // namespace

const TKindRow kSectionedRow{TDocumentKind::dkSectioned, TEditorPages::pgCTDEditor, refuseOpen, refuseSave, true};
const TKindRow kBoilerplateRow{TDocumentKind::dkBoilerplate, TEditorPages::pgBoiler, refuseOpen, refuseSave};

const TPageRow kSectionedPage{TEditorPages::pgCTDEditor, false, "Save CTD File...",
                              "Compressed Text Document|*.ctd", "Compressed Text Document|*.ctd", ".ctd",
                              exportSection, noPropertiesYet};
const TPageRow kBoilerplatePage{TEditorPages::pgBoiler, false, "Save wrenTextGen Boilerplate File ...",
                                "wrenTextGen Boiler Plate File|*.wgBoiler", "wrenTextGen Boiler Plate File|*.wgBoiler",
                                ".wgBoiler", NoExportOptions, nullptr};

} // namespace penwell
