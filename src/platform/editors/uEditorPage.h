#pragma once

// The one interface through which the text commands reach an editor page, whatever widget
// shows it. Positions and lengths count QString characters (UTF-16 code units), so that
// Text().mid(SelStart(), SelLength()) == SelText() on every page.

#include <QColor>
#include <QFont>
#include <QString>

#include <memory>

class QWidget;
class QTextEdit;
class QsciScintilla;

namespace penwell {

class TEditorPage {
public:
    virtual ~TEditorPage() = default;
    virtual QWidget* Widget() const = 0;
    virtual QString SelText() const = 0;
    virtual void SetSelText(const QString& text) = 0;     // replaces the selection, selects nothing
    virtual int SelStart() const = 0;                     // character position (0-based)
    virtual int SelLength() const = 0;                    // in characters
    virtual void SetSelStart(int pos) = 0;                // caret there, empty selection
    virtual void Select(int start, int length) = 0;
    virtual void SelectAll() = 0;
    // The clipboard on the selection.
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual QString Text() const = 0;                     // line breaks as "\n"
    virtual QByteArray Utf8Text() const = 0;              // the same in UTF-8, one copy
    // The same without a copy where the widget holds UTF-8; valid until the text changes.
    virtual QByteArrayView Utf8View() const = 0;
    // Between a character position and the byte offset of Utf8View().
    virtual int CharFromByte(qsizetype byte) const = 0;
    virtual qsizetype ByteFromChar(int pos) const = 0;
    virtual void SetText(const QString& text) = 0;
    virtual int LineCount() const = 0;
    virtual QString LineText(int line) const = 0;         // without its line break
    virtual void CaretLineCol(int& line, int& col) const = 0;  // 0-based
    // Caret there, nothing selected; a line past the last means the last, a column past the
    // line's end means its end.
    virtual void SetCaretLineCol(int line, int col) = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void SetWordWrap(bool on) = 0;
    virtual void SetEditorFont(const QFont& font, const QColor& color) = 0;
    // Empties the page as for a new document: no text, no undo history, not modified.
    virtual void Clear() = 0;

    // Which lines changed since the previous call: lines firstLine..lastLine of the current
    // text replace the old lines firstLine..lastLine - lineDelta; lines before firstLine are
    // untouched and lines after it moved by lineDelta. False when nothing changed. The first
    // call, and any call after the whole text was replaced, reports every line.
    virtual bool TakeChangedLines(int& firstLine, int& lastLine, int& lineDelta) = 0;
};

std::unique_ptr<TEditorPage> MakeScintillaPage(QsciScintilla* editor);
std::unique_ptr<TEditorPage> MakeRichPage(QTextEdit* editor);

} // namespace penwell
