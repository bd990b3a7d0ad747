#pragma once

// What the editor layer remembers about one QsciScintilla: kept as a child object so that it
// lives and dies with the editor and needs no registry.

#include <QColor>
#include <QFont>
#include <QObject>

class QsciScintilla;

namespace penwell {

class TEditorState : public QObject {
public:
    using QObject::QObject;

    bool Memo = true;
    bool ChangeMarks = false;
    QFont Font;
    QColor TextColour;
    bool WrapWanted = false;
    bool WrapBlocked = false;    // the document holds a line too long to wrap
    bool LargeDocument = false;  // above the size where brace matching stops
    bool LongLines = false;      // the document holds a line styled as a long line
    bool Wired = false;          // the editor-layer's listeners and filters are in place
    int EdgeColumn = 0;
    int HighlighterTag = 0;

    // The editor's state, created with defaults on first use.
    static TEditorState& Of(QsciScintilla* editor);
};

} // namespace penwell
