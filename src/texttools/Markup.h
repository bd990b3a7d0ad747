#pragma once

// The bracket markup of chapters and sections: a tag pair around the selection.

#include <QString>

namespace penwell {

class TEditorPages;
class TTextTools;

enum class TMarkupGroup { Character, Heading };
struct TMarkupTag {
    const char* Action;   // the command
    const char* Open;
    const char* Close;
    TMarkupGroup Group;
};
// The fourteen tags; nullptr for an action that has none.
const TMarkupTag* MarkupTagOf(const QString& action);

// The text without the characters a file name must not hold here (and a few more the
// proofing round trip avoids): * ? " < > / | { } ~ ! # $ % & ' ( ) + [ ] : ; \ tab, LF, CR.
QString RemoveIllegalChars(const QString& text);

// The tag pair around the selection of the plain or section page: a trailing blank of the
// selection stays outside the closing tag. Elsewhere nothing happens and false is returned
// (the caller runs the rich-text command of a character tag there).
bool ApplyMarkup(TEditorPages& pages, TTextTools& tools, const TMarkupTag& tag);

} // namespace penwell
