/*
 * Describes the main menu, the pop-up menus, the ribbon and the tool bars as plain nested lists,
 * without creating a widget. Commands appear by their names from the command table, and ribbon
 * buttons refer to pop-ups by the names given in PopupMenus, so both kinds of string must match
 * exactly; the compiler checks neither. Each function builds its whole list anew on every call and
 * keeps no state, so they can be called in any order and the caller owns the result. The order
 * within a list is the order of the layout.
 */
#include "MenuLayout.h"

namespace penwell {

namespace {

// Shared by the Selection menu and by the popEditors and popSelection pop-ups, so a trim command
// added here reaches all three.
std::vector<TMenuEntry> trimItems()
{
    return {A("actSelectionTrimLeft"), A("actSelectionTrimAll"), A("actSelectionTrimRight")};
}

// Shared by the "Line &Ends" submenu of the File menu and the popLineEnds pop-up, which the
// ribbon's "Line Ends" button names. Keeping one list stops the two from drifting apart.
std::vector<TMenuEntry> lineEndItems()
{
    return {A("actFileLineEndsLF"), A("actFileLineEndsCRLF"), A("actFileLineEndsCR")};
}

} // namespace

// Builds the menu bar as a tree: each top-level Sub holds a caption, its entries and an "mnu..."
// name, and the entries may hold further Subs. Below the top level only "&Other" in the Format
// menu has such a name, mnuFormatOther. One command may stand in several places, as
// actFileProperties does under both File and CTD, because an entry carries just the command's
// name.
std::vector<TMenuEntry> MainMenu()
{
    // The Format menu mixes two families on purpose of coverage: it takes bold, italic, headings
    // and three alignments from the actFolio commands, and justify, bullets, numbers, font and
    // font size from actFormatting, since the table has no actFolio row for those.
    return {
        Sub("&File", {Sub("&New", {A("actFileNewTextDocument"), A("actFileNewPenwellDocument"),
                                   A("actFileNewPenwellRichDocument"), A("actFileNewRTFDocument"),
                                   A("actFileNewCTDDocument"), A("actFileNewSourceCodeDocument"),
                                   A("actFileNewBoilerPlate")}),
                      Sep(), A("actFileOpen"), A("actFileReopenWithEncoding"), Sep(), A("actFileSave"),
                      A("actFileSaveAs"), A("actFileSaveWithEncoding"), Sub("Line &Ends", lineEndItems()), Sep(),
                      A("actFileProperties"), Sep(), A("actApplicationExit")}, "mnuFile"),
        Sub("&Project", {Sub("&New", {A("actProjectNew"), A("actProjectNewFolio")}), Sep(),
                         A("actProjectOpen"), Sep(), A("actProjectSave"), A("actProjectSaveAs"), Sep(),
                         Sub("Entries", {A("actProjectAdd"), A("actProjectEdit"), Sep(), A("actProjectDelete")}),
                         Sep(), A("actProjectProperties")}, "mnuProject"),
        Sub("&Edit", {A("actEditCut"), A("actEditCopy"), A("actEditPaste"), Sep(), A("actSearchFind"),
                      A("actSearchFindAgain"), Sep(), A("actSearchFindAndReplace"),
                      A("actSearchReplaceInSelection"), Sep(), A("actSearchGoogle"),
                      A("actSearchGoogleImages"), A("actSearchWikipedia")}, "mnuEdit"),
        Sub("F&ormat", {A("actFolioBold"), A("actFolioItalic"), A("actFolioUnderline"), Sep(),
                        Sub("Headings", {A("actFolioH1"), A("actFolioH2"), A("actFolioH3"), A("actFolioH4"),
                                         Sep(), A("actFolioTitle"), A("actFolioScene")}),
                        Sub("Alignment", {A("actFolioAlignLeft"), A("actFolioAlignCenter"),
                                          A("actFolioAlignRight"), Sep(), A("actFormattingAlignJustify")}),
                        Sep(),
                        Sub("&Other", {A("actFormattingBullets"), A("actFormattingNumbers"), Sep(),
                                       A("actFormattingSetFont"), Sep(), A("actFolioSpeech"),
                                       A("actFolioThought")}, "mnuFormatOther"),
                        Sep(), A("actFormattingFontSizeUp"), A("actFormattingFontSizeDown")}, "mnuFormat"),
        Sub("&Highlighter", {A("actHighlighterClear"), Sep(), A("actHighCTD"), A("actHighC"), A("actHighCS"),
                             A("actHighCPP"), A("actHighInno"), A("actHighLUA"), A("actHighPas"),
                             A("actHighFreePas"), A("actHighPasScript"), A("actHighBat"), A("actHighINI"),
                             A("actHighWren"), A("actHighXML"), A("actHighHTML")}, "mnuHighlighter"),
        Sub("Se&lection", {A("actSelectAll"), A("actSelectNone"), Sep(), Sub("&Trim", trimItems()),
                           Sub("&Case", {A("actSelectionUppercase"), A("actSelectionLowercase"), Sep(),
                                         A("actSelectionTitleCase"), A("actSelectionSentenceCase")}),
                           Sub("&Encrypt", {A("actSelectionEncrypt"), A("actSelectionDecrypt")}),
                           Sub("&Sort", {A("actSelectionSortAsc"), A("actSelectionSortDesc")}),
                           Sub("N&umber Lines", {A("actSelectionNumberEqu"), A("actSelectionNumberMinus"),
                                                 A("actSelectionNumberNone")}),
                           Sep(), A("actSelectionRemoveBlankLines"), A("actSelectionReverse"),
                           A("actSelectionJumble"), Sep(), A("actSelectionCheckWord")}, "mnuSelection"),
        Sub("&CTD", {A("actCTDAddSection"), A("actCTDEditSection"), Sep(), A("actCTDDeleteSection"), Sep(),
                     A("actFileProperties")}, "mnuCTD"),
        Sub("&Boiler Plate", {A("actBoilerAdd"), A("actBoilerDelete"), Sep(), A("actBoilerSave")}, "mnuBoiler"),
        Sub("&Insert", {A("actInsertComputerName"), A("actInsertCurrentUser"), Sep(), A("actInsertDate"),
                        A("actInsertTime"), A("actInsertDateTime"), Sep(), A("actInsertFolder"),
                        A("actInsertFilename"), Sep(), A("actInsertFromFile")}, "mnuInsert"),
        Sub("Settin&gs", {A("actSettingsAutoSaveInterval"), A("actSettingsAutoSaveToggle"), Sep(),
                          A("actSettingsFont"), A("actSettingsWordWrap"), A("actSettingsSpelling"), Sep(),
                          Sub("T&heme", {A("actSettingsThemeSystem"), A("actSettingsThemeLight"),
                                         A("actSettingsThemeDark")}),
                          Sep(), A("actSettingsProofEXE")},
            "mnuSettings"),
        Sub("&Tools", {A("actToolsCalculator"), A("actToolsCalender"), Sep(), A("actToolsGoto")}, "mnuTools"),
        Sub("&View", {A("actViewProjectPane"), A("actViewSearchPane"), Sep(), A("actViewRibbon")}, "mnuView"),
        Sub("&Help", {A("actHelpAbout")}, "mnuHelp"),
    };
}

// Pairs each pop-up's name with its entries. Twelve of these names are the targets of drop-down
// buttons in RibbonTabs; popMain, popEditors and popEncoding are not used there. Renaming a pop-up
// therefore means changing the ribbon's strings too.
std::vector<TPopupDef> PopupMenus()
{
    // Kept local instead of being shared with MainMenu, because the order differs: the pop-ups put
    // sentence case before title case, and the main menu's "&Case" has them the other way round.
    // popEditors and popSelection both call it.
    const auto caseItems = [] {
        // The type is spelled out because a lambda cannot deduce its return type from a bare
        // braced list.
        return std::vector<TMenuEntry>{A("actSelectionUppercase"), A("actSelectionLowercase"), Sep(),
                                       A("actSelectionSentenceCase"), A("actSelectionTitleCase")};
    };
    // popOpenMRU, popProjMRU and popExternalTools have no entries here, yet their rows must stay:
    // the ribbon's two "Open" buttons with a drop-down and its "External" button refer to them by
    // name.
    return {
        {"popMain", {Sub("&New", {A("actFileNewTextDocument"), A("actFileNewRTFDocument"),
                                  A("actFileNewPenwellDocument")}),
                     Sep(), A("actFileOpen"), Sep(), A("actFileSave"), A("actFileSaveAs"), Sep(),
                     A("actApplicationSettings"), Sep(), A("actApplicationExit")}},
        {"popEditors", {A("actEditCut"), A("actEditCopy"), A("actEditPaste"), Sep(),
                        Sub("&Insert", {A("actInsertDateTime"), A("actInsertDate"), A("actInsertTime"), Sep(),
                                        A("actInsertCurrentUser"), A("actInsertComputerName")}),
                        Sep(),
                        Sub("&Selection", {A("actSelectAll"), A("actSelectNone"), Sep(), A("actSelectionDelete"),
                                           Sep(), Sub("&Trim", trimItems()), Sep(),
                                           A("actSelectionRemoveBlankLines"), Sep(), Sub("&Case", caseItems())}),
                        Sep(),
                        Sub("S&earch", {A("actSearchFind"), A("actSearchFindAndReplace"), Sep(),
                                        A("actSearchGoogle"), A("actSearchGoogleImages"), Sep(),
                                        A("actSearchWikipedia")}),
                        Sep(), A("actToolsGoto"), Sep(), A("actFolioExternalEdit")}},
        {"popNew", {A("actFileNewTextDocument"), A("actFileNewRTFDocument"), A("actFileNewPenwellDocument"),
                    A("actFileNewPenwellRichDocument"), A("actFileNewCTDDocument"),
                    A("actFileNewSourceCodeDocument"), A("actFileNewBoilerPlate")}},
        {"popProjectNew", {A("actProjectNew"), A("actProjectNewFolio")}},
        {"popEncoding", {A("actFileReopenWithEncoding"), A("actFileSaveWithEncoding")}},
        {"popLineEnds", lineEndItems()},
        {"popOpenMRU", {}},
        {"popProjMRU", {}},
        {"popExternalTools", {}},
        {"popQOptions", {A("actSettingsFont"), Sep(), A("actSettingsWordWrap"), Sep(),
                         A("actSettingsAutoSaveToggle"), A("actSettingsAutoSaveInterval"), Sep(),
                         A("actViewRibbon"), Sep(), A("actSettingsProofEXE")}},
        {"popSearch", {A("actSearchFind"), A("actSearchFindAndReplace"), Sep(), A("actSearchFindAgain"), Sep(),
                       A("actSearchGoogle"), A("actSearchGoogleImages"), A("actSearchWikipedia")}},
        {"popSelection", {A("actSelectAll"), A("actSelectNone"), Sep(), A("actSelectionDelete"), Sep(),
                          A("actSelectionRemoveBlankLines"), Sep(), Sub("&Trim", trimItems()),
                          Sub("Case", caseItems()),
                          Sub("&Encrypt", {A("actSelectionEncrypt"), A("actSelectionDecrypt")}),
                          Sub("&Sort", {A("actSelectionSortAsc"), A("actSelectionSortDesc")}),
                          Sub("N&umber Lines", {A("actSelectionNumberEqu"), A("actSelectionNumberMinus"),
                                                A("actSelectionNumberNone")}),
                          Sep(), A("actSelectionReverse"), A("actSelectionJumble"), Sep(),
                          A("actSelectionCheckWord")}},
        {"popInsert", {A("actInsertComputerName"), A("actInsertCurrentUser"), Sep(),
                       Sub("&Time/Date Stamp", {A("actInsertDateTime"), A("actInsertDate"), A("actInsertTime")}),
                       Sep(), A("actInsertFolder"), A("actInsertFilename"), Sep(), A("actInsertFromFile")}},
        {"popTools", {A("actToolsCalculator"), A("actToolsCalender"), Sep(), A("actToolsGoto")}},
        {"popWordCount", {A("actWordCountSetTarget"),
                          Sub("Add/Subtract Target", {A("actWordCountAdd1000"), Sep(), A("actWordCountSubtract1000")}),
                          A("actWordCountViewProgress"), Sep(), A("actWordCountAlertOptions")}},
    };
}

// Builds three levels: tabs, groups within a tab, and buttons within a group. Group captions
// repeat between tabs, with "File" in all three, so a group is identified only together with its
// tab. The small helpers below fill the five values of a button in the order size, command,
// caption, kind and pop-up name, leaving blank what a kind does not use.
std::vector<TRibbonTab> RibbonTabs()
{
    using B = TRibbonButton;
    // The caption may be left out, as in large("actEditCut"), which stores an empty string;
    // large("actApplicationExit", "Exit") stores its own text.
    const auto large = [](const char* action, const char* caption = "") {
        // fromLatin1 reads each byte as one character, so a caption with a character outside
        // ASCII, saved as UTF-8, would come out as several wrong ones.
        return B{B::Large, action, QString::fromLatin1(caption), B::Plain, {}};
    };
    // Takes no caption at all: the command's name is the only text it stores. Only the General tab
    // uses it, in its File and Project groups.
    const auto small = [](const char* action) { return B{B::Small, action, {}, B::Plain, {}}; };
    // A button with no command of its own, so its caption has to be given and its pop-up name is
    // all it leads to.
    const auto drop = [](const char* caption, const char* popup) {
        // drop("New", "popNew") gives Large, no command, "New", DropDown and "popNew".
        return B{B::Large, {}, QString::fromLatin1(caption), B::DropDown, QString::fromLatin1(popup)};
    };
    // Carries both a command and a pop-up. It serves the two "Open" buttons of the General tab,
    // where the command is the open action and the pop-up is popOpenMRU or popProjMRU.
    const auto withDrop = [](const char* action, const char* caption, const char* popup) {
        // WithDropDown, not DropDown, tells this button apart from one made by drop, whose command
        // is blank.
        return B{B::Large, action, QString::fromLatin1(caption), B::WithDropDown, QString::fromLatin1(popup)};
    };
    // One constant is enough for every separator, since it holds no command, caption or pop-up,
    // and each use in the lists below copies it.
    const B sep{B::Separator, {}, {}, B::Plain, {}};
    // The File and Project tabs repeat commands of the General tab as large buttons: actFileSaveAs
    // is small in General and large in File. A command's size thus belongs to its place in the
    // layout, not to the command, and each place has to be edited separately.
    return {
        {"General", {
            {"Application", {large("actApplicationExit", "Exit"), drop("Settings", "popQOptions")}},
            {"File", {drop("New", "popNew"), withDrop("actFileOpen", "Open", "popOpenMRU"), large("actFileSave", "Save"),
                      small("actFileSaveAs"), small("actFileExport"), small("actFileProperties")}},
            {"Project", {drop("New", "popProjectNew"), withDrop("actProjectOpen", "Open", "popProjMRU"),
                         large("actProjectSave", "Save"), sep, large("actProjectProperties", "Properties"), sep,
                         small("actProjectAdd"), small("actProjectEdit"), small("actProjectDelete")}},
            {"Edit", {large("actEditCut"), large("actEditCopy"), large("actEditPaste"), sep,
                      drop("Search", "popSearch")}},
            {"Tools", {drop("Selection", "popSelection"), drop("Insert", "popInsert"), drop("Other", "popTools"), sep,
                       drop("W/C", "popWordCount"), sep, drop("External", "popExternalTools")}},
            {"Other", {large("actHelpAbout", "About")}},
        }},
        {"File", {
            {"File", {drop("New", "popNew"), large("actFileOpen", "Open"), large("actFileSave", "Save"),
                      large("actFileSaveAs"), large("actFileExport"), large("actFileProperties")}},
            {"Encoding", {large("actFileReopenWithEncoding", "Reopen"), large("actFileSaveWithEncoding", "Save"),
                          drop("Line Ends", "popLineEnds")}},
        }},
        {"Project", {
            {"File", {drop("Button", "popProjectNew"), large("actProjectOpen", "Open"),
                      large("actProjectSave", "Save"), large("actProjectSaveAs", "Save As...")}},
            {"Entries", {large("actProjectAdd", "Add"), large("actProjectEdit", "Edit"),
                         large("actProjectDelete", "Delete")}},
            {"Other", {large("actProjectProperties", "Properties")}},
        }},
    };
}

// Describes each tool bar as a name and a flat list of strings of three kinds: a command name from
// the table, "-" between groups of items, and '#' before a name that has no row in the command
// table, such as "#cbBG". Command names have no prefix, so a misspelled one still compiles.
std::vector<TToolBarDef> ToolBars()
{
    // tbMarkup repeats the run of tbFolio from actFolioBold to actSearchFindAndReplace, without
    // the external edit before it and the cut, copy and paste after it, so a change to that run
    // has to be made in both. tbRTF uses the actFormatting commands for bold, italic, underline
    // and alignment where those two use actFolio ones. In each list "-" stands only between items,
    // never first, last or doubled.
    return {
        {"tbProject", {"#btnProjectNew", "actProjectOpen", "-", "actProjectSave", "actProjectSaveAs", "-",
                       "#ToolButton31", "#ToolButton32", "-", "actProjectDelete", "-", "actProjectProperties"}},
        {"tbSnips", {"#ToolButton26", "-", "#btnEditSnip", "-", "#ToolButton41"}},
        {"tbFolio", {"actFolioExternalEdit", "-", "actFolioBold", "actFolioItalic", "actFolioUnderline", "-",
                     "actFolioAlignLeft", "actFolioAlignCenter", "actFolioAlignRight", "-", "actFolioTitle", "-",
                     "actFolioH1", "actFolioH2", "actFolioH3", "actFolioH4", "-", "actFolioScene", "-",
                     "actFolioSpeech", "actFolioThought", "-", "actSearchFind", "actSearchFindAgain", "-",
                     "actSearchFindAndReplace", "-", "actEditCut", "actEditCopy", "actEditPaste"}},
        {"tbRTF", {"actFormattingSetFont", "-", "actFormattingFontSizeUp", "actFormattingFontSizeDown", "-",
                   "actFormattingBold", "actFormattingItalic", "actFormattingUnderline", "-",
                   "actFormattingAlignLeft", "actFormattingAlignCenter", "actFormattingAlignRight", "-",
                   "actFormattingAlignJustify", "-", "actFormattingBullets", "actFormattingNumbers", "-",
                   "#cbBG", "#cbFG"}},
        {"tbSections", {"actCTDAddSection", "actCTDEditSection", "-", "actCTDDeleteSection"}},
        {"tbMarkup", {"actFolioBold", "actFolioItalic", "actFolioUnderline", "-", "actFolioAlignLeft",
                      "actFolioAlignCenter", "actFolioAlignRight", "-", "actFolioTitle", "-", "actFolioH1",
                      "actFolioH2", "actFolioH3", "actFolioH4", "-", "actFolioScene", "-", "actFolioSpeech",
                      "actFolioThought", "-", "actSearchFind", "actSearchFindAgain", "-",
                      "actSearchFindAndReplace"}},
        {"tbBoiler", {"actBoilerAdd", "-", "actBoilerDelete", "-", "actBoilerSave"}},
        {"tbOutput", {"#btnClearOutput", "-", "#btnSaveOutput"}},
    };
}

} // namespace penwell
