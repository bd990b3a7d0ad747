/*
 * Turns a snapshot of the window's state into the texts and switches the window should show,
 * without touching a widget. ComputeRefresh calls ComputeTitle first, then fills the status
 * panels, decides by the document's extension and lets an open project override those choices.
 * Fields left unset tell the caller to keep what a control shows now.
 */
#include "Refresh.h"

#include "DocumentKinds.h"
#include "WordCount.h"

#include <QFileInfo>

namespace penwell {

// For /home/a/notes.txt with changes, the window title becomes "Penwell :: (/home/a/notes.txt) -
// Modified" while AppTitle is just "notes.txt".
void ComputeTitle(const TRefreshInput& in, TRefreshOutput& out)
{
    QString title = QStringLiteral("Penwell");
    if (!in.FileName.isEmpty()) {
        title += QStringLiteral(" :: (") + in.FileName + QLatin1Char(')');
        out.AppTitle = QFileInfo(in.FileName).fileName();
    } else {
        title += QStringLiteral(" :: (Untitled)");
        out.AppTitle = QStringLiteral("Penwell");
    }
    if (in.Modified)
        title += QStringLiteral(" - Modified");
    if (!in.ProjectFile.isEmpty()) {
        title += QStringLiteral(" :: [") + QFileInfo(in.ProjectFile).fileName() + QLatin1Char(']');
        if (in.ProjectModified)
            title += QStringLiteral(" - Modified");
    }
    out.Title = title;
}

TRefreshOutput ComputeRefresh(const TRefreshInput& in)
{
    TRefreshOutput out;
    ComputeTitle(in, out);

    // Status bar.
    out.Panels[0] = QString::number(in.CaretCol);
    out.Panels[1] = QString::number(in.CaretLine);
    out.Panels[2] = in.Modified ? QStringLiteral("Modified") : QString();
    out.Panels[3] = in.FileName;
    out.Panels[4] = QStringLiteral("Current : ") + FormatThousands(in.WordCount);
    // A goal of 0 or less counts as none, and panel 6 then stays empty.
    if (in.WordGoal < 1) {
        out.Panels[5] = QStringLiteral("No Goal Set");
    } else {
        out.Panels[5] = QStringLiteral("Goal : ") + FormatThousands(in.WordGoal);
        // The subtraction runs in 64 bits so that it cannot overflow. The result goes below zero
        // once the goal is passed: goal 1000 with 1200 words leaves -200.
        out.Panels[6] = QStringLiteral("Left : ") + FormatThousands(qint32(qint64(in.WordGoal) - in.WordCount));
    }

    // Menus by document.
    out.HighlighterMenuVisible = in.Page == TEditorPages::pgCodeEditor;
    const QString ext = ExtractExtension(in.FileName);
    // An untitled document sets none of the three, so those menus keep their last state unless a
    // project is open.
    if (!in.FileName.isEmpty()) {
        out.CTDMenuVisible = ext == QLatin1String(".ctd");
        out.BoilerMenuVisible = ext == QLatin1String(".wgboiler");
        out.FormatMenuVisible = ext == QLatin1String(".rtf") || ext == QLatin1String(".wrentxt") ||
                                ext == QLatin1String(".ctd");
    }

    out.ProjectCommandsEnabled = !in.ProjectFile.isEmpty();
    out.ViewSearchChecked = in.SearchPaneVisible;
    out.ViewProjectChecked = in.ProjectPaneVisible;

    // Project kind.
    const QString p = ExtractExtension(in.ProjectFile);
    const bool folio = !in.ProjectFile.isEmpty() && p == QLatin1String(".folio");
    // This must follow the document rules, because an open project overrides them: with a .folio
    // project the Format menu shows even over a .txt document.
    if (!in.ProjectFile.isEmpty()) {
        out.FormatMenuVisible = folio;
        out.SearchPartsEnabled = !folio;
        out.FolioToolbar = folio;
        out.CTDMenuVisible = false;
        out.BoilerMenuVisible = false;
    }
    out.FolioMarkupEnabled = folio || ext == QLatin1String(".ctd");
    out.ExternalEditEnabled = folio;
    out.HideSearchPane = folio;

    // Pane captions.
    switch (in.ProjectTab) {
    case 0:
        out.ProjectCaption = in.ProjectFile.isEmpty()
            ? QStringLiteral("Project Pane")
            : QFileInfo(in.ProjectFile).fileName() + (in.ProjectModified ? QStringLiteral(" - *") : QString());
        break;
    case 1: out.ProjectCaption = QStringLiteral("Search Document/Project"); break;
    case 2: out.ProjectCaption = QStringLiteral("Snipets"); break;
    case 3: out.ProjectCaption = QStringLiteral("Browser"); break;
    default: break;
    }
    out.SearchCaption = in.SearchTab == 0 ? QStringLiteral("Global Search") : QStringLiteral("Tool/Log Output");
    return out;
}

} // namespace penwell
