/*
 * Holds the commands once, as a macro that applies X to each row, so that code needing something
 * per command expands the same list with its own X. CommandTable.cpp does so to fill kCommands,
 * and PENWELL_HANDLER_DECL is the X for declaring handlers, which keeps data and handlers on one
 * set of names. An X must take all five arguments even if it uses one. Every row but the last ends
 * in a backslash. A // comment among the rows would swallow those after it, because lines are
 * joined before comments are removed.
 */
#pragma once

// The command table: every action of the main window as data. Menus, pop-ups, the ribbon and
// the tool bars only list action names; TfrmMain builds the actions from this table.
// X(name, caption, shortcut, category, icon); the handler of each is name + "Execute".

#define PENWELL_COMMANDS(X) \
    X(actApplicationExit, "Exit", "Alt+F4", "Application", "application-exit") \
    X(actApplicationSettings, "Settings", "F10", "Application", "configure") \
    X(actFileNewTextDocument, "New - Text Document", "Ctrl+N", "File", "document-new") \
    X(actFileNewRTFDocument, "New - RTF Document", "Ctrl+Shift+N", "File", "x-office-document") \
    X(actFileNewPenwellDocument, "New - Penwell Document", "Ctrl+Alt+N", "File", "text-x-generic") \
    X(actFileNewPenwellRichDocument, "New - Penwell Document - RTF", "Alt+N", "File", "text-richtext") \
    X(actFileNewCTDDocument, "New - CTD File", "Ctrl+Alt+Shift+N", "File", "folder-documents") \
    X(actFileNewSourceCodeDocument, "New - Source Code", "Ctrl+Alt+Shift+S", "File", "text-x-script") \
    X(actFileOpen, "Open", "Ctrl+O", "File", "document-open") \
    X(actFileSave, "Save", "Ctrl+S", "File", "document-save") \
    X(actFileSaveAs, "Save As...", "F12", "File", "document-save-as") \
    X(actFileExport, "Export", "Ctrl+F12", "File", "document-export") \
    X(actFileProperties, "Properties", "Ctrl+F10", "File", "document-properties") \
    X(actFileNewBoilerPlate, "New - Boiler Plate Document", "Ctrl+Alt+Shift+B", "File", "view-list-text") \
    X(actFileReopenWithEncoding, "Reopen with Encoding...", "", "File", "view-refresh") \
    X(actFileSaveWithEncoding, "Save with Encoding...", "", "File", "document-save-as") \
    X(actFileLineEndsLF, "LF (Linux, macOS)", "", "File", "format-break-node") \
    X(actFileLineEndsCRLF, "CR LF (Windows)", "", "File", "format-break-node") \
    X(actFileLineEndsCR, "CR (classic Mac)", "", "File", "format-break-node") \
    X(actEditCut, "Cut", "Ctrl+X", "Edit", "edit-cut") \
    X(actEditCopy, "Copy", "Ctrl+C", "Edit", "edit-copy") \
    X(actEditPaste, "Paste", "Ctrl+V", "Edit", "edit-paste") \
    X(actSearchFind, "Find", "Ctrl+F", "Search", "edit-find") \
    X(actSearchFindAndReplace, "Replace", "Ctrl+H", "Search", "edit-find-replace") \
    X(actSearchFindAgain, "Find Again", "F3", "Search", "go-down-search") \
    X(actSearchWikipedia, "Lookup on Wikipedia", "Ctrl+Alt+W", "Search", "internet-web-browser") \
    X(actSearchGoogle, "Look Up on Google", "Ctrl+Alt+G", "Search", "system-search") \
    X(actSearchGoogleImages, "Lookup on Google Images", "Ctrl+Alt+Shift+G", "Search", "image-x-generic") \
    X(actSearchReplaceInSelection, "Find and Replace in Sel&ection", "Ctrl+Shift+H", "Search", "edit-select-text") \
    X(actHelpAbout, "About", "Ctrl+F1", "Help", "help-about") \
    X(actHelpAboutWren, "About Wren", "Ctrl+Shift+F1", "Help", "help-about") \
    X(actWordCountSetTarget, "Set Target", "Ctrl+W", "Word Count", "flag") \
    X(actWordCountViewProgress, "View Progress", "Ctrl+Alt+W", "Word Count", "view-statistics") \
    X(actWordCountAlertOptions, "Alert Options", "Ctrl+Alt+Shift+W", "Word Count", "preferences-desktop-notification") \
    X(actWordCountAdd1000, "Add 1,000 to Goal", "", "Word Count", "list-add") \
    X(actWordCountSubtract1000, "Subtract 1,000 from Goal", "", "Word Count", "list-remove") \
    X(actSettingsFont, "Set Editor Font", "Alt+F10", "Settings", "preferences-desktop-font") \
    X(actSettingsWordWrap, "Toggle Word Wrap", "Alt+Shift+F10", "Settings", "format-text-wrap") \
    X(actSettingsAutoSaveToggle, "Toggle Auto Save", "Ctrl+Alt+Shift+S", "Settings", "document-save-all") \
    X(actSettingsAutoSaveInterval, "Auto Save Interval", "Ctrl+Alt+F9", "Settings", "chronometer") \
    X(actSettingsProofEXE, "Set External &Proofing Tool", "", "Settings", "tools-check-spelling") \
    X(actSettingsThemeSystem, "&Desktop Colours", "", "Settings", "preferences-desktop-theme") \
    X(actSettingsThemeLight, "&Light", "", "Settings", "weather-clear") \
    X(actSettingsThemeDark, "D&ark", "", "Settings", "weather-clear-night") \
    X(actSettingsSpelling, "Check &Spelling as You Type", "", "Settings", "tools-check-spelling") \
    X(actToolsCalculator, "Calculator", "", "Tools", "accessories-calculator") \
    X(actToolsCalender, "Calender", "", "Tools", "view-calendar") \
    X(actToolsGoto, "Goto Line", "Ctrl+Shift+F5", "Tools", "go-jump") \
    X(actToolsCustomize, "Customize External Tools", "Alt+F10", "Tools", "configure-toolbars") \
    X(actSelectionRemoveBlankLines, "Remove Blank Lines", "", "Selection", "format-remove-node") \
    X(actSelectionTrimLeft, "Trim - Left", "", "Selection", "format-justify-left") \
    X(actSelectionTrimAll, "Trim - All", "", "Selection", "format-justify-fill") \
    X(actSelectionTrimRight, "Trim - Right", "", "Selection", "format-justify-right") \
    X(actSelectAll, "Select All", "Ctrl+A", "Selection", "edit-select-all") \
    X(actSelectNone, "Select None", "Ctrl+Alt+A", "Selection", "edit-select-none") \
    X(actSelectionDelete, "Delete Selection", "Ctrl+Del", "Selection", "edit-delete") \
    X(actSelectionUppercase, "Uppercase", "Ctrl+Shift+U", "Selection", "format-text-uppercase") \
    X(actSelectionLowercase, "Lowercase", "Ctrl+Shift+L", "Selection", "format-text-lowercase") \
    X(actSelectionSentenceCase, "Sentence Case", "Ctrl+Alt+S", "Selection", "format-text-capitalize") \
    X(actSelectionTitleCase, "Title Case", "Ctrl+Alt+T", "Selection", "format-text-capitalize") \
    X(actSelectionCheckWord, "Check Word", "F7", "Selection", "tools-check-spelling") \
    X(actDeleteBackwards, "Delete Back a Word", "Ctrl+Backspace", "Selection", "edit-clear") \
    X(actSelectionReverse, "Reverse", "", "Selection", "object-flip-horizontal") \
    X(actSelectionEncrypt, "Encrypt", "", "Selection", "document-encrypt") \
    X(actSelectionDecrypt, "Decrypt", "", "Selection", "document-decrypt") \
    X(actSelectionJumble, "&Jumble", "", "Selection", "roll") \
    X(actSelectionSortAsc, "Sort - &Ascending", "", "Selection", "view-sort-ascending") \
    X(actSelectionSortDesc, "Sort - &Descending", "", "Selection", "view-sort-descending") \
    X(actSelectionNumberEqu, "Number Lines - '&='", "", "Selection", "format-list-ordered") \
    X(actSelectionNumberMinus, "Number Lines - '&-'", "", "Selection", "format-list-ordered") \
    X(actSelectionNumberNone, "Number L&ines - ' '", "", "Selection", "format-list-ordered") \
    X(actInsertCurrentUser, "Current User", "", "Insert", "user-identity") \
    X(actInsertComputerName, "Computer Name", "", "Insert", "computer") \
    X(actInsertDateTime, "Current Date/Time", "", "Insert", "view-calendar-day") \
    X(actInsertDate, "Curent Date", "", "Insert", "view-calendar") \
    X(actInsertTime, "Current Time", "", "Insert", "chronometer") \
    X(actInsertFolder, "&Folder Name", "Ctrl+Alt+F", "Insert", "folder") \
    X(actInsertFilename, "F&ilename", "Ctrl+Alt+I", "Insert", "text-x-generic") \
    X(actInsertFromFile, "From Fil&e", "Ctrl+Alt+E", "Insert", "document-import") \
    X(actCTDAddSection, "Add Section", "", "CTD File", "list-add") \
    X(actCTDEditSection, "Edit Section", "", "CTD File", "document-edit") \
    X(actCTDDeleteSection, "Delete Section", "", "CTD File", "list-remove") \
    X(actSectionMoveUp, "Move Section Up", "Ctrl+Up", "CTD File", "go-up") \
    X(actSectionMoveDown, "Move Section Down", "Ctrl+Down", "CTD File", "go-down") \
    X(actFormattingBold, "&Bold", "Ctrl+B", "Formatting", "format-text-bold") \
    X(actFormattingItalic, "&Italic", "Ctrl+I", "Formatting", "format-text-italic") \
    X(actFormattingUnderline, "&Underline", "Ctrl+U", "Formatting", "format-text-underline") \
    X(actFormattingAlignLeft, "Align - Left", "Ctrl+Shift+L", "Formatting", "format-justify-left") \
    X(actFormattingAlignCenter, "Align - Center", "Ctrl+Shift+E", "Formatting", "format-justify-center") \
    X(actFormattingAlignRight, "Align - Right", "Ctrl+Shift+R", "Formatting", "format-justify-right") \
    X(actFormattingAlignJustify, "Align - Justify", "Ctrl+Shift+J", "Formatting", "format-justify-fill") \
    X(actFormattingFontSizeUp, "Font Size &Up", "", "Formatting", "format-font-size-more") \
    X(actFormattingFontSizeDown, "Font Size &Down", "", "Formatting", "format-font-size-less") \
    X(actFormattingSetFont, "Set &Font", "", "Formatting", "preferences-desktop-font") \
    X(actFormattingBullets, "Bullets", "", "Formatting", "format-list-unordered") \
    X(actFormattingNumbers, "Numbers", "", "Formatting", "format-list-ordered") \
    X(actBoilerAdd, "Boilerplate &Add", "", "Boiler", "list-add") \
    X(actBoilerDelete, "Boilerplate &Delete", "", "Boiler", "list-remove") \
    X(actBoilerSave, "Boilerplate &Save", "", "Boiler", "document-save") \
    X(actViewProjectPane, "Project Pane", "", "View", "view-split-left-right") \
    X(actViewSearchPane, "View Global Search Pane", "", "View", "view-split-top-bottom") \
    X(actViewRibbon, "Toggle &Ribbon", "Ctrl+Alt+F11", "View", "configure-toolbars") \
    X(actProjectNew, "&New Project File", "", "Project", "project-development-new-template") \
    X(actProjectOpen, "&Open Project File", "Ctrl+Alt+O", "Project", "project-open") \
    X(actProjectSave, "&Save Project File", "Ctrl+Alt+S", "Project", "document-save") \
    X(actProjectSaveAs, "Save &As Project File", "Ctrl+Alt+F12", "Project", "document-save-as") \
    X(actProjectAdd, "&Add to Project", "Ctrl+Alt+A", "Project", "list-add") \
    X(actProjectEdit, "Edit Entry", "Ctrl+Alt+Return", "Project", "document-edit") \
    X(actProjectDelete, "&Delete Entry(s)", "Ctrl+Alt+Del", "Project", "list-remove") \
    X(actProjectProperties, "Project P&roperties", "Ctrl+Alt+F11", "Project", "document-properties") \
    X(actProjectNewFolio, "New &Folio Project", "Ctrl+Alt+Shift+C", "Project", "folder-new") \
    X(actProjectFolioProperties, "Folio Document Properites", "", "Project", "document-properties") \
    X(actFolioBold, "&Bold", "Ctrl+B", "Folio", "format-text-bold") \
    X(actFolioItalic, "&Italic", "Ctrl+I", "Folio", "format-text-italic") \
    X(actFolioUnderline, "Underline", "Ctrl+U", "Folio", "format-text-underline") \
    X(actFolioAlignLeft, "Align - &Left", "Ctrl+L", "Folio", "format-justify-left") \
    X(actFolioAlignCenter, "Align - &Center", "Ctrl+E", "Folio", "format-justify-center") \
    X(actFolioAlignRight, "Align - &Right", "Ctrl+R", "Folio", "format-justify-right") \
    X(actFolioTitle, "Heading - &Title", "Ctrl+T", "Folio", "format-text-heading") \
    X(actFolioScene, "Heading - &Scene", "Ctrl+Alt+V", "Folio", "insert-horizontal-rule") \
    X(actFolioH1, "Heading - H&1", "Ctrl+1", "Folio", "format-text-heading") \
    X(actFolioH2, "Heading - H&2", "Ctrl+2", "Folio", "format-text-heading") \
    X(actFolioH3, "Heading - H&3", "Ctrl+3", "Folio", "format-text-heading") \
    X(actFolioH4, "Heading - H&4", "Ctrl+4", "Folio", "format-text-heading") \
    X(actFolioSpeech, "Spe&ech", "Ctrl+Alt+Shift+S", "Folio", "format-text-blockquote") \
    X(actFolioThought, "Thou&ght", "Ctrl+Alt+T", "Folio", "mail-thread-watch") \
    X(actFolioExternalEdit, "&Exteral Edit", "Alt+F12", "Folio", "document-edit-sign") \
    X(actHighlighterClear, "Clear Highlighter", "", "Highlighter", "edit-clear") \
    X(actHighCTD, "CTD", "", "Highlighter", "text-x-generic") \
    X(actHighC, "C", "", "Highlighter", "text-x-csrc") \
    X(actHighCS, "C#", "", "Highlighter", "text-x-csharp") \
    X(actHighInno, "Inno Script", "", "Highlighter", "text-x-script") \
    X(actHighLUA, "LUA Script", "", "Highlighter", "text-x-lua") \
    X(actHighPas, "Pascal", "", "Highlighter", "text-x-pascal") \
    X(actHighFreePas, "Free Pascal", "", "Highlighter", "text-x-pascal") \
    X(actHighBat, "CMD/Bat Script", "", "Highlighter", "application-x-shellscript") \
    X(actHighCPP, "C++", "", "Highlighter", "text-x-c++src") \
    X(actHighINI, "INI/Config Files", "", "Highlighter", "text-x-generic") \
    X(actHighWren, "wrenScript", "", "Highlighter", "text-x-script") \
    X(actHighPasScript, "PascalScript", "", "Highlighter", "text-x-script") \
    X(actHighXML, "XML", "", "Highlighter", "text-xml") \
    X(actHighHTML, "HTML", "", "Highlighter", "text-html")

// Given as X inside a class body, this turns the row of actFileOpen into 'void
// actFileOpenExecute();': ## joins the name to the suffix, and the other four arguments are
// dropped. The semicolon belongs to the macro because the list puts nothing between its rows. A
// name used by two rows would declare the same member twice, which does not compile, and a member
// handler defined for a name without a row has no declaration to match. The macro stays defined
// for files that include this header, unlike PENWELL_DEF, which is undefined right after its one
// use.
#define PENWELL_HANDLER_DECL(name, caption, keys, category, icon) void name##Execute();

namespace penwell {

// One row of the table. It has no constructor, so the braces in PENWELL_DEF fill the fields by
// position, and the order of the fields has to stay the order used there. All five have the same
// type, so two swapped fields would still compile and put, say, an icon name where a caption
// belongs. In kCommands each pointer refers to a string literal, which lives as long as the
// program: nothing has to free it, and copying a row copies pointers, not text.
class TCommandDef {
public:
    // The row's identifier turned into text by #name, so it always equals the handler's name
    // without "Execute". It is the key that MenuLayout.cpp uses: its menus, ribbon and tool bars
    // spell this string out. The compiler does not compare those strings with the table, so
    // renaming a row means changing each of them by hand as well.
    const char* Name;
    // Text for the user, not a key: "&Bold" stands on both actFormattingBold and actFolioBold. By
    // Qt's convention '&' marks the next character as the mnemonic, so "D&ark" answers to A, and
    // an ampersand meant to be seen has to be doubled.
    const char* Caption;
    // Key names joined by '+', as in "Ctrl+Alt+Return". A command without a shortcut has an empty
    // string, not a null pointer, as actFileLineEndsLF shows. The text does not identify a row:
    // "Ctrl+B" belongs to both actFormattingBold and actFolioBold, so a search by shortcut can
    // meet more than one command.
    const char* Shortcut;
    // Group the command belongs to, written out in full on each row. It can't be derived from the
    // name: actSelectAll and actDeleteBackwards are in "Selection", and actSectionMoveUp is in
    // "CTD File". Rows of one category stand next to each other in the table, so a new row belongs
    // beside its group, spelled exactly alike.
    const char* Category;
    // Icon name in the style of desktop icon themes, such as "document-open", with no path or file
    // extension. Several commands may share one: the three line-end rows all use
    // "format-break-node". No row leaves it empty.
    const char* Icon;
};

// The table in command-list order.
extern const TCommandDef kCommands[];
// Other files see kCommands as an array of unknown size, so sizeof does not work on it there and
// loops have to run from 0 to this count. The extern matters too: a const at namespace scope is
// otherwise private to its file, and the definitions in CommandTable.cpp get external linkage
// because that file includes this header first.
extern const int kCommandCount;

} // namespace penwell
