#pragma once

// What the refresh tick shows, computed from a snapshot of the window's state, so that the
// rules can be checked without a window.

#include "EditorPages.h"

#include <QString>
#include <array>
#include <optional>

namespace penwell {

struct TRefreshInput {
    QString FileName;
    bool Modified = false;
    QString ProjectFile;
    bool ProjectModified = false;
    TEditorPages::Page Page = TEditorPages::pgPlainText;
    int CaretCol = 0, CaretLine = 0;
    qint32 WordCount = 0, WordGoal = 0;
    bool SearchPaneVisible = false, ProjectPaneVisible = false;
    int ProjectTab = 0, SearchTab = 0;
};

struct TRefreshOutput {
    QString Title, AppTitle;
    std::array<QString, 7> Panels;
    bool HighlighterMenuVisible = false;
    // Empty: the control keeps its last state.
    std::optional<bool> CTDMenuVisible, BoilerMenuVisible, FormatMenuVisible;
    bool ProjectCommandsEnabled = false;
    bool ViewSearchChecked = false, ViewProjectChecked = false;
    std::optional<bool> SearchPartsEnabled;   // pnlSearch, tsSearch, tsBrowser
    std::optional<bool> FolioToolbar;          // tbFolio shown and enabled
    bool FolioMarkupEnabled = false, ExternalEditEnabled = false;
    bool HideSearchPane = false;
    QString ProjectCaption, SearchCaption;
};

TRefreshOutput ComputeRefresh(const TRefreshInput& in);
// The title and the task bar text alone: they do not wait for the word count.
void ComputeTitle(const TRefreshInput& in, TRefreshOutput& out);

// The commands whose state the tick sets, by name.
inline constexpr const char* kProjectCommands[] = {"actProjectSave", "actProjectAdd", "actProjectEdit",
                                                   "actProjectDelete", "actProjectProperties"};
inline constexpr const char* kFolioMarkupCommands[] = {"actFolioTitle", "actFolioScene", "actFolioH1",
                                                       "actFolioH2", "actFolioH3", "actFolioH4",
                                                       "actFolioSpeech", "actFolioThought"};

} // namespace penwell
