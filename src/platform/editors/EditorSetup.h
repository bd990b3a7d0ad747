#pragma once

// Setting up QsciScintilla as one of the window's plain memos or source editors.

#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QList>

class QsciScintilla;

namespace penwell {

// Marker numbers of the change marks on source editors.
inline constexpr int kChangedLineMarker = 1;
inline constexpr int kSavedLineMarker = 2;

// Plain memo (memEdit, memWrenText, memBoiler): no lexer, no margins, no per-character
// styles, UTF-8, Tab typed as text. Replaces the editor's document with an empty one.
void ConfigureMemo(QsciScintilla* editor, bool wordWrap);

// Source editor (synEdit, synCode): line-number margin, marks of changed and saved lines,
// "Courier New", the right margin at edgeColumn when it is above 0, no word wrap.
// Replaces the editor's document with an empty one.
void ConfigureSourceEditor(QsciScintilla* editor, int edgeColumn = 0);

bool IsMemo(QsciScintilla* editor);

// The line-number margin of a source editor as wide as its last line number needs.
void UpdateLineNumberWidth(QsciScintilla* editor);

// Lines changed since the load get one mark; MarkSaved turns them into saved marks.
void MarkSaved(QsciScintilla* editor);
void ClearChangeMarks(QsciScintilla* editor);

// Word wrap as wished, unless the document holds a line too long to wrap.
void ApplyWordWrap(QsciScintilla* editor, bool on);

// Font for all text and the colour of plain text; highlighted styles keep their colours.
void ApplyEditorFont(QsciScintilla* editor, const QFont& font, const QColor& colour);

// Drops Scintilla's Ctrl/Alt bindings of letters, digits and punctuation, keeping the plain
// editing keys (Ctrl+Z/Y/X/C/V/A, Ctrl+Shift+Z and Ctrl/Shift with the navigation and
// deletion keys). Both Configure functions call it.
void ReleaseOwnedKeys(QsciScintilla* editor);

// Drops whatever binding Scintilla has for these keys, so that the window's actions with
// these shortcuts receive them (for example Ctrl+Backspace, Ctrl+Del, Ctrl+Up, Ctrl+Down).
void ReleaseKeys(QsciScintilla* editor, const QList<QKeySequence>& keys);

// True while Scintilla itself would take this key combination.
bool EditorBindsKey(QsciScintilla* editor, const QKeySequence& key);

} // namespace penwell
