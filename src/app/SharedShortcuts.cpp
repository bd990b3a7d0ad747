/*
 * Holds the table of keys that more than one command lists and picks the one command that may use
 * a key now. SharedKeyOwner tests the key's text against fixed rules and the caller's context; it
 * changes no action itself. The window walks SharedKeys, asks for the owner and gives the key to
 * that command alone.
 */
#include "SharedShortcuts.h"

namespace penwell {

const std::vector<TSharedKey>& SharedKeys()
{
    // Each name must belong to a real command, since the window looks it up through Action, which
    // ends the program on an unknown one. A command may stand in one row only, or a later row
    // would overwrite the shortcut an earlier one gave it.
    static const std::vector<TSharedKey> keys = {
        {"Ctrl+B", {"actFolioBold", "actFormattingBold"}},
        {"Ctrl+I", {"actFolioItalic", "actFormattingItalic"}},
        {"Ctrl+U", {"actFolioUnderline", "actFormattingUnderline"}},
        {"Ctrl+Shift+L", {"actSelectionLowercase", "actFormattingAlignLeft"}},
        {"Ctrl+Alt+A", {"actSelectNone", "actProjectAdd"}},
        {"Ctrl+Alt+S", {"actSelectionSentenceCase", "actProjectSave"}},
        {"Ctrl+Alt+T", {"actSelectionTitleCase", "actFolioThought"}},
        {"Ctrl+Alt+W", {"actWordCountViewProgress", "actSearchWikipedia"}},
        {"Ctrl+Alt+F11", {"actViewRibbon", "actProjectProperties"}},
        {"Alt+F10", {"actSettingsFont", "actToolsCustomize"}},
        {"Ctrl+Alt+Shift+S", {"actFileNewSourceCodeDocument", "actSettingsAutoSaveToggle", "actFolioSpeech"}},
    };
    return keys;
}

QString SharedKeyOwner(const TSharedKey& key, const TShortcutContext& c)
{
    const QString& k = key.Keys;
    // Focus alone is not enough: with no project open, Ctrl+Alt+A stays with actSelectNone even
    // inside the pane.
    const bool projectFocus = c.ProjectOpen && c.FocusInProjectPane;
    // The Folio character commands run the formatting command themselves off the markup pages.
    if (k == QLatin1String("Ctrl+B") || k == QLatin1String("Ctrl+I") || k == QLatin1String("Ctrl+U"))
        return key.Commands[0];
    if (k == QLatin1String("Ctrl+Shift+L"))
        return c.Page == TEditorPages::pgRTFEditor ? QStringLiteral("actFormattingAlignLeft") : QStringLiteral("actSelectionLowercase");
    if (k == QLatin1String("Ctrl+Alt+A"))
        return projectFocus ? QStringLiteral("actProjectAdd") : QStringLiteral("actSelectNone");
    if (k == QLatin1String("Ctrl+Alt+S"))
        return projectFocus ? QStringLiteral("actProjectSave") : QStringLiteral("actSelectionSentenceCase");
    if (k == QLatin1String("Ctrl+Alt+T"))
        return c.FolioMarkup ? QStringLiteral("actFolioThought") : QStringLiteral("actSelectionTitleCase");
    if (k == QLatin1String("Ctrl+Alt+W"))
        return c.HasSelection ? QStringLiteral("actSearchWikipedia") : QStringLiteral("actWordCountViewProgress");
    if (k == QLatin1String("Ctrl+Alt+F11"))
        return projectFocus ? QStringLiteral("actProjectProperties") : QStringLiteral("actViewRibbon");
    if (k == QLatin1String("Alt+F10"))
        return QStringLiteral("actSettingsFont");
    if (k == QLatin1String("Ctrl+Alt+Shift+S"))
        return c.FolioMarkup ? QStringLiteral("actFolioSpeech") : QStringLiteral("actFileNewSourceCodeDocument");
    // A table key without a rule above goes to its first command.
    return key.Commands[0];
}

} // namespace penwell
