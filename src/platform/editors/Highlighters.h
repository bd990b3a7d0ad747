#pragma once

// The fourteen highlighters of the source editors, chosen by tag:
//  0 or -1 none, 1 CTD markup, 2 C (with the C# rules), 3 C#, 4 Inno Setup, 5 Lua,
//  6 Pascal (Delphi), 7 Free Pascal (ObjFPC, extended keywords), 8 batch, 9 C++, 10 INI,
//  11 wrenScript, 12 PascalScript, 13 XML, 14 HTML; every other tag gives HTML.

#include <QString>

class QsciScintilla;

namespace penwell {

// Replaces the editor's highlighter (and restyles the text). Also right after a load,
// since Scintilla keeps the lexer with the document.
void SetHighlighter(QsciScintilla* editor, int tag);

// The tag of the current highlighter, 0 when there is none (unknown tags read back as 14).
int HighlighterTag(QsciScintilla* editor);

// The name the highlighter goes by ("C++", "Inno Script", ...), empty for tag 0.
QString HighlighterName(int tag);

// Fonts and colours again, after the editor font or the palette changed.
void ApplyHighlighterLook(QsciScintilla* editor);

} // namespace penwell
