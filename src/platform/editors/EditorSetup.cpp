/*
 * Turns a bare QsciScintilla into a plain memo or a source editor and looks after it while text,
 * font and wrap change. Both set-up paths swap in an empty document, apply the shared settings,
 * then set margins, look and wrap; the flags that they and later calls consult live in the
 * TEditorState found through Of. Edits come in through TEditFeed: one listener watches for long
 * lines and styles them, and on source editors another marks changed lines and widens the number
 * margin. Since set-up replaces the document, it has to run before text is loaded.
 */
#include "EditorSetup.h"

#include "BigText.h"
#include "EditFeed.h"
#include "EditorState.h"
#include "Highlighters.h"
#include "LongLines.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>

namespace penwell {

namespace {

using Base = QsciScintillaBase;

constexpr int kLineNumberMargin = 0;
constexpr int kMarkMargin = 1;

// An empty document, shown in place of whatever the editor held. It keeps styles, so that a
// long line typed or pasted into it can be styled.
void FreshDocument(QsciScintilla* editor)
{
    // Both flags describe the text being thrown away; left set, they would block wrap and
    // highlighting for the empty document too.
    TEditorState::Of(editor).LongLines = false;
    TEditorState::Of(editor).WrapBlocked = false;
    const long doc = editor->SendScintilla(Base::SCI_CREATEDOCUMENT, 0ul, long(Base::SC_DOCUMENTOPTION_TEXT_LARGE));
    editor->SendScintilla(Base::SCI_SETDOCPOINTER, 0ul, reinterpret_cast<void*>(doc));
    // The new document starts with one reference, ours, and SCI_SETDOCPOINTER adds the editor's.
    // Dropping ours leaves the editor as sole owner, so the document goes when the editor lets go
    // of it.
    editor->SendScintilla(Base::SCI_RELEASEDOCUMENT, 0ul, reinterpret_cast<void*>(doc));
    // Scintilla keeps the line-end mode in the document, so a new one needs it set again.
    editor->SendScintilla(Base::SCI_SETEOLMODE, static_cast<unsigned long>(Base::SC_EOL_LF));
}

// Moves a document from ordinary to long-line styling. The flag goes up first because
// SetHighlighter, called later, reads it to decide that no lexer may be attached.
void TurnOnLongLines(QsciScintilla* editor)
{
    TEditorState& state = TEditorState::Of(editor);
    state.LongLines = true;
    StyleLongLines(editor);
    // Measuring reads the whole text, so it is skipped when wrap is already blocked. WrapWanted is
    // passed back as it was, which keeps the user's wish while the block overrides it.
    if (!state.WrapBlocked) {
        TLineMeter lines;
        lines.Feed(TextBytes(editor));
        state.WrapBlocked = lines.Longest() > kLongestWrappedLine;
        ApplyWordWrap(editor, state.WrapWanted);
    }
    // The highlighter gives way once the edit is over: the lexer cannot change in its midst.
    if (!state.Memo)
        QMetaObject::invokeMethod(editor, [editor] { SetHighlighter(editor, HighlighterTag(editor)); },
                                  Qt::QueuedConnection);
}

// Alt with a letter that no action owns would type the letter; a key press reaches the editor
// only after every shortcut has declined it.
class TAltTextFilter final : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key press. Alt+K carries the text "k" and is stopped; Alt+Left
    // has no text and passes; Ctrl+Alt combinations pass because keyboards with AltGr type
    // characters that way.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier) &&
               !key->text().isEmpty() && key->text().at(0).isPrint();
    }
};

// Runs on every Configure call, so a font or colour already held in the state is kept and only
// gaps are filled. The look functions read both, which is why this comes before them.
void CommonSetup(QsciScintilla* editor, TEditorState& state)
{
    if (state.Font.family().isEmpty())
        state.Font = QFont(QStringLiteral("Courier New"), 10);
    if (!state.TextColour.isValid())
        state.TextColour = editor->palette().color(QPalette::Text);
    editor->setUtf8(true);
    editor->setEolMode(QsciScintilla::EolUnix);
    editor->setEolVisibility(false);
    editor->setIndentationsUseTabs(true);
    editor->SendScintilla(Base::SCI_SETLAYOUTCACHE, static_cast<unsigned long>(Base::SC_CACHE_PAGE));
    editor->SendScintilla(Base::SCI_SETIDLESTYLING, static_cast<unsigned long>(Base::SC_IDLESTYLING_ALL));
    // Starts the scroll range at one pixel and lets tracking widen it to the longest line
    // displayed, so short text gets no needless horizontal scroll bar.
    editor->SendScintilla(Base::SCI_SETSCROLLWIDTH, 1ul);
    editor->SendScintilla(Base::SCI_SETSCROLLWIDTHTRACKING, 1ul);
    editor->SendScintilla(Base::SCI_SETPASTECONVERTENDINGS, 1ul);
    // Long lines are measured a character at a time through this cache: room for the
    // characters of a large alphabet in both of their styles.
    editor->SendScintilla(Base::SCI_SETPOSITIONCACHE, 16384ul);
    // The filter and connections last as long as the editor, while set-up can be repeated; without
    // this guard a second call would handle each edit twice.
    if (!state.Wired) {
        state.Wired = true;
        editor->installEventFilter(new TAltTextFilter(editor));
        QObject::connect(editor, &QsciScintillaBase::SCN_STYLENEEDED, editor, [editor](int position) {
            if (TEditorState::Of(editor).LongLines)
                MarkStyled(editor, position);
        });
        // A few characters typed make short runs of one style, which cost nothing; a paste is
        // styled apart from its neighbours as it arrives. Text that makes a long line turns the
        // long-line styling on for the document.
        QObject::connect(&TEditFeed::Of(editor), &TEditFeed::Edited, editor,
                         [editor](long position, long length, long) {
                             TEditorState& state = TEditorState::Of(editor);
                             // Only insertions go on: without new text there is nothing to style
                             // here.
                             if (length <= 0)
                                 return;
                             if (!state.LongLines && MakesLongLine(editor, position, length))
                                 TurnOnLongLines(editor);
                             else if (length > kShortInsertBytes && state.LongLines)
                                 StyleInsertedText(editor, position, length);
                         });
    }
    ReleaseOwnedKeys(editor);
}


void MarkChangedLines(QsciScintilla* editor, long position, long linesAdded)
{
    if (!TEditorState::Of(editor).ChangeMarks)
        return;
    const long first = editor->SendScintilla(Base::SCI_LINEFROMPOSITION, position);
    const long last = first + std::max(0l, linesAdded);
    for (long line = first; line <= last; ++line)
        if (!(editor->SendScintilla(Base::SCI_MARKERGET, line) & (1 << kChangedLineMarker)))
            editor->SendScintilla(Base::SCI_MARKERADD, static_cast<unsigned long>(line),
                                  long(kChangedLineMarker));
}

// Decides by the modifiers first: keys with none, or with Shift alone, stay. Ctrl+Left stays as a
// navigation key and Ctrl+C as an editing key, while Ctrl+D falls through both tests and is given
// up.
bool KeepsBinding(int key)
{
    const int mods = key & int(Qt::KeyboardModifierMask);
    const int base = key & ~int(Qt::KeyboardModifierMask);
    if (!(mods & (Qt::CTRL | Qt::ALT | Qt::META)))
        return true;
    switch (base) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Insert:
        return true;
    default:
        break;
    }
    if (mods == int(Qt::CTRL))
        return base == Qt::Key_Z || base == Qt::Key_Y || base == Qt::Key_X || base == Qt::Key_C ||
               base == Qt::Key_V || base == Qt::Key_A;
    return mods == int(Qt::CTRL | Qt::SHIFT) && base == Qt::Key_Z;
}

// Only the first chord of a sequence counts. An empty sequence gives 0, which Scintilla's commands
// use for "no key" and ReleaseKeys skips.
int KeyOf(const QKeySequence& seq) { return seq.isEmpty() ? 0 : seq[0].toCombined(); }

} // namespace

TEditorState& TEditorState::Of(QsciScintilla* editor)
{
    auto* state = editor->findChild<TEditorState*>(QStringLiteral("penwellEditorState"),
                                                   Qt::FindDirectChildrenOnly);
    if (!state) {
        state = new TEditorState(editor);
        // The name is what the lookup goes by: TEditorState has no Q_OBJECT, so findChild cannot
        // tell it by type from the editor's other QObject children. Both strings must stay the
        // same, or each call would create a fresh state and lose the flags.
        state->setObjectName(QStringLiteral("penwellEditorState"));
    }
    return *state;
}

void ConfigureMemo(QsciScintilla* editor, bool wordWrap)
{
    TEditorState& state = TEditorState::Of(editor);
    state.Memo = true;
    state.ChangeMarks = false;
    state.EdgeColumn = 0;
    // The editor does not own its lexer, so it is detached first and deleted after; the tag is
    // then cleared so that the look applied below is the plain one.
    QsciLexer* old = editor->lexer();
    editor->setLexer(nullptr);
    delete old;
    state.HighlighterTag = 0;
    FreshDocument(editor);
    CommonSetup(editor, state);
    for (int margin = 0; margin < 5; ++margin)
        editor->setMarginWidth(margin, 0);
    editor->setMarginLineNumbers(kLineNumberMargin, false);
    editor->setBraceMatching(QsciScintilla::NoBraceMatch);
    editor->setAutoIndent(false);
    editor->setTabWidth(8);
    editor->setEdgeMode(QsciScintilla::EdgeNone);
    ApplyHighlighterLook(editor);
    // Comes after FreshDocument has cleared WrapBlocked, so the wish takes effect at once on the
    // empty document.
    ApplyWordWrap(editor, wordWrap);
}

void ConfigureSourceEditor(QsciScintilla* editor, int edgeColumn)
{
    TEditorState& state = TEditorState::Of(editor);
    // Has to be read before ChangeMarks is set below; a repeated call then finds it true and does
    // not connect the marking listener again.
    const bool first = !state.ChangeMarks;
    state.Memo = false;
    state.ChangeMarks = true;
    state.EdgeColumn = edgeColumn;
    FreshDocument(editor);
    CommonSetup(editor, state);
    editor->setMarginType(kLineNumberMargin, QsciScintilla::NumberMargin);
    editor->setMarginLineNumbers(kLineNumberMargin, true);
    editor->setMarginMarkerMask(kLineNumberMargin, 0);
    editor->setMarginType(kMarkMargin, QsciScintilla::SymbolMargin);
    editor->setMarginWidth(kMarkMargin, 5);
    // The mask has one bit per marker number: markers 1 and 2 give 2 | 4 = 6. The number margin
    // has mask 0, so the marks show in this narrow strip only.
    editor->setMarginMarkerMask(kMarkMargin, (1 << kChangedLineMarker) | (1 << kSavedLineMarker));
    editor->setMarginSensitivity(kMarkMargin, false);
    for (int margin = 2; margin < 5; ++margin)
        editor->setMarginWidth(margin, 0);
    // Amber for unsaved, green for saved: both stand out on light and dark paper.
    editor->SendScintilla(Base::SCI_MARKERDEFINE, static_cast<unsigned long>(kChangedLineMarker),
                          long(Base::SC_MARK_FULLRECT));
    editor->SendScintilla(Base::SCI_MARKERSETBACK, static_cast<unsigned long>(kChangedLineMarker),
                          QColor(0xE6, 0xA1, 0x00));
    editor->SendScintilla(Base::SCI_MARKERDEFINE, static_cast<unsigned long>(kSavedLineMarker),
                          long(Base::SC_MARK_FULLRECT));
    editor->SendScintilla(Base::SCI_MARKERSETBACK, static_cast<unsigned long>(kSavedLineMarker),
                          QColor(0x3C, 0xA0, 0x46));
    editor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    editor->setAutoIndent(true);
    editor->setTabWidth(4);
    if (edgeColumn > 0) {
        editor->setEdgeMode(QsciScintilla::EdgeLine);
        editor->setEdgeColumn(edgeColumn);
    } else {
        editor->setEdgeMode(QsciScintilla::EdgeNone);
    }
    if (first) {
        QObject::connect(&TEditFeed::Of(editor), &TEditFeed::Edited, editor,
                         [editor](long position, long, long linesAdded) {
                             MarkChangedLines(editor, position, linesAdded);
                             // The number of digits can change only when the line count does, so
                             // typing within a line skips the measuring.
                             if (linesAdded != 0)
                                 UpdateLineNumberWidth(editor);
                         });
    }
    // The lexer belongs to the document, and FreshDocument has just replaced that, so the
    // remembered tag is applied again. This also sets the margin font, which the width measured
    // next depends on.
    SetHighlighter(editor, state.HighlighterTag);
    UpdateLineNumberWidth(editor);
    ApplyWordWrap(editor, false);
}

bool IsMemo(QsciScintilla* editor) { return TEditorState::Of(editor).Memo; }

void UpdateLineNumberWidth(QsciScintilla* editor)
{
    if (IsMemo(editor))
        return;
    // Takes at least four digits plus one for space, so the margin does not jump at 10, 100 or
    // 1000 lines. 120 lines give "99999"; 12345 lines give six nines.
    const int digits = std::max(4, int(QString::number(editor->lines()).size()));
    editor->setMarginWidth(kLineNumberMargin, QString(digits + 1, QLatin1Char('9')));
}

// Walks from one changed mark to the next, searching again from the line after the last hit, until
// SCI_MARKERNEXT answers -1. Lines without a changed mark are not touched.
void MarkSaved(QsciScintilla* editor)
{
    long line = editor->SendScintilla(Base::SCI_MARKERNEXT, 0ul, long(1 << kChangedLineMarker));
    while (line >= 0) {
        editor->SendScintilla(Base::SCI_MARKERDELETE, static_cast<unsigned long>(line),
                              long(kChangedLineMarker));
        editor->SendScintilla(Base::SCI_MARKERADD, static_cast<unsigned long>(line),
                              long(kSavedLineMarker));
        line = editor->SendScintilla(Base::SCI_MARKERNEXT, static_cast<unsigned long>(line + 1),
                                     long(1 << kChangedLineMarker));
    }
}

void ClearChangeMarks(QsciScintilla* editor)
{
    editor->SendScintilla(Base::SCI_MARKERDELETEALL, static_cast<unsigned long>(kChangedLineMarker));
    editor->SendScintilla(Base::SCI_MARKERDELETEALL, static_cast<unsigned long>(kSavedLineMarker));
}

// The wish is stored even while wrap is blocked, so the block never overwrites what the user
// chose.
void ApplyWordWrap(QsciScintilla* editor, bool on)
{
    TEditorState& state = TEditorState::Of(editor);
    state.WrapWanted = on;
    editor->setWrapMode(on && !state.WrapBlocked ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

void ApplyEditorFont(QsciScintilla* editor, const QFont& font, const QColor& colour)
{
    TEditorState& state = TEditorState::Of(editor);
    state.Font = font;
    // An invalid colour means "leave the text colour as it is", so a caller can change the font
    // alone.
    if (colour.isValid())
        state.TextColour = colour;
    ApplyHighlighterLook(editor);
    // Measured after the new font has reached the margins; the old width would cut off numbers in
    // a larger font.
    if (state.ChangeMarks)
        UpdateLineNumberWidth(editor);
}

// A command can hold two keys, and they are tested apart: one may be dropped while the other
// stays. Setting 0 unbinds the key but leaves the command itself in place.
void ReleaseOwnedKeys(QsciScintilla* editor)
{
    for (QsciCommand* cmd : editor->standardCommands()->commands()) {
        if (cmd->key() && !KeepsBinding(cmd->key()))
            cmd->setKey(0);
        if (cmd->alternateKey() && !KeepsBinding(cmd->alternateKey()))
            cmd->setAlternateKey(0);
    }
}

// Compares exact combinations and does not ask KeepsBinding, so it can also free keys that
// ReleaseOwnedKeys leaves alone, such as Ctrl+Up.
void ReleaseKeys(QsciScintilla* editor, const QList<QKeySequence>& keys)
{
    for (const QKeySequence& seq : keys) {
        const int key = KeyOf(seq);
        if (!key)
            continue;
        for (QsciCommand* cmd : editor->standardCommands()->commands()) {
            if (cmd->key() == key)
                cmd->setKey(0);
            if (cmd->alternateKey() == key)
                cmd->setAlternateKey(0);
        }
    }
}

bool EditorBindsKey(QsciScintilla* editor, const QKeySequence& key)
{
    return editor->standardCommands()->boundTo(KeyOf(key)) != nullptr;
}

} // namespace penwell
