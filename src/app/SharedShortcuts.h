#pragma once

// Keys that several commands list. A key given to two enabled actions fires neither, so at any
// moment each such key belongs to exactly one command, chosen by where the user is working.

#include "EditorPages.h"

#include <QString>
#include <vector>

namespace penwell {

struct TShortcutContext {
    TEditorPages::Page Page = TEditorPages::pgPlainText;
    bool ProjectOpen = false;
    bool FocusInProjectPane = false;
    bool FolioMarkup = false;         // Folio project current, or a sectioned document shown
    bool HasSelection = false;        // the active editor has selected text
};

struct TSharedKey {
    QString Keys;
    std::vector<QString> Commands;    // every command that lists the key
};

const std::vector<TSharedKey>& SharedKeys();

// The command that owns the key in this context.
QString SharedKeyOwner(const TSharedKey& key, const TShortcutContext& c);

} // namespace penwell
