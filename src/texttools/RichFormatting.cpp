/*
 * Reads and changes the character and paragraph formats of a text range, and ties those changes to
 * the rich-text editor's toolbar. The free functions need only a cursor. The controller's commands
 * go through format(), which runs a change on the editor's cursor, puts the cursor back, marks the
 * document modified and then has rtfEditMouseUp read the result into the buttons. FFormatSync is
 * false during that reading, which keeps commands from acting while the buttons are being set.
 */
#include "RichFormatting.h"

#include "DocumentController.h"
#include "EditorPages.h"
#include "uBigIni.h"
#include "uDLGEditorFont.h"
#include "uModal.h"

#include <QAction>
#include <QColorDialog>
#include <QEvent>
#include <QFontComboBox>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include <algorithm>

namespace penwell {

QTextCharFormat AttributesAt(const QTextCursor& range)
{
    if (!range.hasSelection())
        return range.charFormat();
    // A cursor reports the character before it; one step in, that is the first selected one.
    QTextCursor first(range.document());
    // With 5 to 9 selected the cursor goes to 6 and so reports the character at 5. At 5 it would
    // report the one before the selection.
    first.setPosition(range.selectionStart() + 1);
    return first.charFormat();
}

bool HasStyle(const QTextCharFormat& format, TStyleFlag flag)
{
    switch (flag) {
    // Weights above Medium count as bold, so a DemiBold run does too, and toggling it turns bold
    // off.
    case TStyleFlag::Bold: return format.fontWeight() > QFont::Medium;
    case TStyleFlag::Italic: return format.fontItalic();
    case TStyleFlag::Underline: return format.fontUnderline();
    }
    return false;
}

// A format without a size of its own reports 0, and the document's font decides. If that font was
// set in pixels its point size is -1, so QFontInfo supplies the size actually in use.
qreal FontSizeOf(const QTextCharFormat& format, const QFont& documentFont)
{
    if (format.fontPointSize() > 0)
        return format.fontPointSize();
    return documentFont.pointSizeF() > 0 ? documentFont.pointSizeF() : QFontInfo(documentFont).pointSizeF();
}

void ToggleStyle(QTextCursor& range, TStyleFlag flag)
{
    // The first selected character decides for the whole range: if it is bold and the rest is not,
    // everything becomes normal, and a second toggle makes everything bold.
    const bool on = !HasStyle(AttributesAt(range), flag);
    // Merging sets this one property on every run and leaves each run's other attributes.
    QTextCharFormat change;
    switch (flag) {
    case TStyleFlag::Bold: change.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case TStyleFlag::Italic: change.setFontItalic(on); break;
    case TStyleFlag::Underline: change.setFontUnderline(on); break;
    }
    range.mergeCharFormat(change);
}

// Each run steps from its own size, so mixed sizes keep their differences: with a delta of 2, runs
// of 10 and 14 points become 12 and 16. Only the lower limit can bring them together.
void StepFontSize(QTextCursor& range, int delta)
{
    const QFont documentFont = range.document()->defaultFont();
    const auto stepped = [&](const QTextCharFormat& format) {
        QTextCharFormat change;
        change.setFontPointSize(std::max<qreal>(kSmallestFontSize, FontSizeOf(format, documentFont) + delta));
        return change;
    };
    if (!range.hasSelection()) {
        // Without a selection no text changes; the new size stays in the cursor's own format, for
        // what is inserted next.
        range.mergeCharFormat(stepped(range.charFormat()));
        return;
    }
    // The runs are collected first: changing one splits or joins the fragments around it.
    struct TRun { int From, To; QTextCharFormat Change; };
    QList<TRun> runs;
    const int start = range.selectionStart(), end = range.selectionEnd();
    // The end is exclusive: a block that begins exactly where the selection ends is not visited.
    for (QTextBlock block = range.document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clips the fragment to the selection: a fragment from 0 to 10 with 4 to 7 selected
            // gives the run 4 to 7. Fragments of the first or last block that lie wholly outside
            // give from >= to and are skipped.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from < to)
                runs.append({from, to, stepped(fragment.charFormat())});
        }
    }
    // A copy does the work, so the caller's cursor keeps its selection. Formatting moves no
    // characters, so the collected positions stay right from run to run, and the edit block makes
    // all the runs one undo step.
    QTextCursor run(range);
    run.beginEditBlock();
    for (const TRun& r : std::as_const(runs)) {
        run.setPosition(r.From);
        run.setPosition(r.To, QTextCursor::KeepAnchor);
        run.mergeCharFormat(r.Change);
    }
    run.endEditBlock();
}

namespace {

constexpr struct { TAlignment Alignment; Qt::Alignment Qt; } kAlignments[] = {
    {TAlignment::Left, Qt::AlignLeft}, {TAlignment::Right, Qt::AlignRight},
    {TAlignment::Center, Qt::AlignHCenter}, {TAlignment::Justify, Qt::AlignJustify}};

// NoBrush means the format sets no colour; its brush would still return a colour, but one that
// nobody chose.
QColor brushColor(const QBrush& brush, const QColor& otherwise)
{
    return brush.style() == Qt::NoBrush ? otherwise : brush.color();
}

} // namespace

void SetAlignment(QTextCursor& range, TAlignment alignment)
{
    QTextBlockFormat change;
    for (const auto& a : kAlignments)
        if (a.Alignment == alignment)
            change.setAlignment(a.Qt);
    // Merging reaches every paragraph the range touches, even partly, and leaves their other block
    // properties, such as indents and margins, as they were.
    range.mergeBlockFormat(change);
}

TAlignment AlignmentAt(const QTextCursor& range)
{
    // A selection over several paragraphs is judged by its first one. The mask drops the vertical
    // flags, and a paragraph without an alignment of its own ends up as Left below.
    const Qt::Alignment shown = range.document()->findBlock(range.selectionStart()).blockFormat().alignment() &
                                Qt::AlignHorizontal_Mask;
    if (shown & Qt::AlignJustify)
        return TAlignment::Justify;
    if (shown & Qt::AlignHCenter)
        return TAlignment::Center;
    if (shown & (Qt::AlignRight | Qt::AlignTrailing))
        return TAlignment::Right;
    return TAlignment::Left;
}

void SetNumbering(QTextCursor& range, TNumbering numbering)
{
    QTextListFormat list;
    list.setStyle(numbering == TNumbering::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
    // Numbers count from 1, the list's default. A new list takes every touched paragraph out of the list it was in.
    range.createList(list);
}

void SetTextColor(QTextCursor& range, const QColor& color)
{
    QTextCharFormat change;
    change.setForeground(color);
    range.mergeCharFormat(change);
}

void SetBackgroundColor(QTextCursor& range, const QColor& color)
{
    QTextCharFormat change;
    change.setBackground(color);
    range.mergeCharFormat(change);
}

void ApplyFont(QTextCursor& range, const QFont& font, const QColor& color)
{
    QTextCharFormat change;
    change.setFontFamilies(QStringList{font.family()});
    // A font sized in pixels has a point size of -1; the range then keeps the sizes it has.
    if (font.pointSizeF() > 0)
        change.setFontPointSize(font.pointSizeF());
    change.setFontWeight(font.weight());
    change.setFontItalic(font.italic());
    change.setFontUnderline(font.underline());
    change.setFontStrikeOut(font.strikeOut());
    change.setForeground(color);
    range.mergeCharFormat(change);
}

QList<QColor> CustomDialogColors()
{
    QList<QColor> colors;
    for (const char* name : {"clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray",
                             "clSilver", "clRed", "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite",
                             "clMoneyGreen", "clSkyBlue", "clCream", "clMedGray"}) {
        // Red is the lowest byte, the reverse of QRgb: 0x000080FF gives red 255, green 128, blue
        // 0. A name that yields no value becomes black, so the later colours keep their places in
        // the list.
        const TColor c = StringToColor(name).value_or(0);   // stored as 0x00BBGGRR
        colors << QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
    return colors;
}

// ---- The controller ---------------------------------------------------------------------------

TRichFormatting::TRichFormatting(TModalRunner& modal, QWidget* dialogParent, TEditorPages& pages,
                                 TDocumentController& documents, const TRichFormattingBar& bar)
    : m_modal(modal), m_parent(dialogParent), m_pages(pages), m_documents(documents),
      m_bar(bar), m_fg(Qt::black), m_bg(pages.rtfEdit->palette().color(QPalette::Base))
{
    // Checkable, so that rtfEditMouseUp can show the state at the caret on them.
    for (QAction* a : {bar.actFormattingBold, bar.actFormattingItalic, bar.actFormattingUnderline,
                       bar.actFormattingAlignLeft, bar.actFormattingAlignCenter, bar.actFormattingAlignRight,
                       bar.actFormattingAlignJustify})
        a->setCheckable(true);
    m_bar.cbFG->setToolTip(tr("Text Colour"));
    m_bar.cbBG->setToolTip(tr("Background Colour"));
    showColor(m_bar.cbFG, m_fg);
    showColor(m_bar.cbBG, m_bg);
    connect(m_bar.cbFG, &QToolButton::clicked, this, &TRichFormatting::cbFGClick);
    connect(m_bar.cbBG, &QToolButton::clicked, this, &TRichFormatting::cbBGClick);
    // A text edit's mouse events arrive at its viewport, so a filter on the editor itself would
    // not see the release.
    pages.rtfEdit->viewport()->installEventFilter(this);
}

bool TRichFormatting::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == m_pages.rtfEdit->viewport())
        rtfEditMouseUp();
    // The base filter returns false, so the release still goes on to the editor.
    return QObject::eventFilter(watched, event);
}

// `change` works on a copy of the editor's cursor and returns false when nothing was done, as
// after Cancel; the document is then not marked modified. On another page `change` is not called
// at all, but the buttons are still refreshed.
template <typename F> void TRichFormatting::format(F change)
{
    if (FFormatSync && m_pages.Shown() == TEditorPages::pgRTFEditor) {
        QTextCursor range = m_pages.rtfEdit->textCursor();
        if (change(range)) {
            // Back on the editor, so that an empty range's format is the one typed next.
            m_pages.rtfEdit->setTextCursor(range);
            m_documents.FModified = true;
        }
    }
    // A checkable command flips its own check when triggered; the editor says what is true.
    if (FFormatSync)
        rtfEditMouseUp();
}

// Each use defines one command's Execute method. The `call` argument must name its cursor `range`,
// the parameter of the lambda it is pasted into, and such a command always counts as a change.
#define PENWELL_RICH_FORMAT(name, call) \
    void TRichFormatting::name##Execute() { format([](QTextCursor& range) { call; return true; }); }
PENWELL_RICH_FORMAT(actFormattingBold, ToggleStyle(range, TStyleFlag::Bold))
PENWELL_RICH_FORMAT(actFormattingItalic, ToggleStyle(range, TStyleFlag::Italic))
PENWELL_RICH_FORMAT(actFormattingUnderline, ToggleStyle(range, TStyleFlag::Underline))
PENWELL_RICH_FORMAT(actFormattingAlignLeft, SetAlignment(range, TAlignment::Left))
PENWELL_RICH_FORMAT(actFormattingAlignCenter, SetAlignment(range, TAlignment::Center))
PENWELL_RICH_FORMAT(actFormattingAlignRight, SetAlignment(range, TAlignment::Right))
PENWELL_RICH_FORMAT(actFormattingAlignJustify, SetAlignment(range, TAlignment::Justify))
PENWELL_RICH_FORMAT(actFormattingFontSizeUp, StepFontSize(range, kFontSizeStep))
PENWELL_RICH_FORMAT(actFormattingFontSizeDown, StepFontSize(range, -kFontSizeStep))
PENWELL_RICH_FORMAT(actFormattingBullets, SetNumbering(range, TNumbering::Bullet))
PENWELL_RICH_FORMAT(actFormattingNumbers, SetNumbering(range, TNumbering::Number))
#undef PENWELL_RICH_FORMAT

void TRichFormatting::actFormattingSetFontExecute()
{
    // The dialog opens with the attributes of the first selected character, filled up from the
    // document's font where the format is silent. On OK the whole range gets the chosen font, so a
    // mixed selection becomes uniform.
    format([this](QTextCursor& range) {
        const QTextCharFormat shown = AttributesAt(range);
        const QFont documentFont = range.document()->defaultFont();
        QFont font = documentFont;
        if (!shown.fontFamilies().toStringList().isEmpty())
            font.setFamily(shown.fontFamilies().toStringList().first());
        font.setPointSizeF(FontSizeOf(shown, documentFont));
        // Reduced to two weights by the same limit as HasStyle, so the dialog and the Bold button
        // agree about the text.
        font.setWeight(shown.fontWeight() > QFont::Medium ? QFont::Bold : QFont::Normal);
        font.setItalic(shown.fontItalic());
        font.setUnderline(shown.fontUnderline());
        font.setStrikeOut(shown.fontStrikeOut());

        TfrmDLGEditorFont dialog(m_modal, m_parent);
        dialog.setWindowTitle(tr("Font"));
        dialog.ShowEffects(true);
        dialog.cbFontFamily->setFontFilters(QFontComboBox::ScalableFonts);   // what prints as it shows
        dialog.Load({font, brushColor(shown.foreground(), Qt::black)});
        if (m_modal.Exec(dialog) != QDialog::Accepted)
            return false;
        const TEditorFontChoice chosen = dialog.Result();
        ApplyFont(range, chosen.Font, chosen.Color);
        return true;
    });
}

void TRichFormatting::cbFGClick() { chooseColor(m_fg, m_bar.cbFG, &SetTextColor); }
void TRichFormatting::cbBGClick() { chooseColor(m_bg, m_bar.cbBG, &SetBackgroundColor); }

// The chosen colour is the button's new colour and goes on the range at once; Cancel changes nothing.
void TRichFormatting::chooseColor(QColor& buttonColor, QToolButton* button,
                                  void (*apply)(QTextCursor&, const QColor&))
{
    // `buttonColor` is m_fg or m_bg itself, not a copy. Capturing by reference works because
    // format() runs the lambda before it returns.
    format([&](QTextCursor& range) {
        QColorDialog dialog(buttonColor, m_parent);
        dialog.setObjectName(QStringLiteral("dlgColor"));
        dialog.setOption(QColorDialog::DontUseNativeDialog, true);
        const QList<QColor> custom = CustomDialogColors();
        // The custom slots belong to QColorDialog as a whole, not to this dialog, and there may be
        // fewer of them than colours: with 16 slots, the last four of the twenty names are left
        // out.
        for (int i = 0; i < std::min<int>(int(custom.size()), QColorDialog::customCount()); ++i)
            QColorDialog::setCustomColor(i, custom[i]);
        // currentColor: the seam's answer need not go through the dialog's own accept.
        if (m_modal.Exec(dialog) != QDialog::Accepted || !dialog.currentColor().isValid())
            return false;
        // Set only after OK. The refresh at the end of format() then reads the colour back from
        // the text, so button and range agree.
        buttonColor = dialog.currentColor();
        showColor(button, buttonColor);
        apply(range, buttonColor);
        return true;
    });
}

void TRichFormatting::showColor(QToolButton* button, const QColor& color)
{
    button->setIcon(ColorSwatch(color, button->iconSize()));
}

// Runs after a mouse release in the editor and after each command, and takes everything from the
// cursor's present state, so calling it again does no harm.
void TRichFormatting::rtfEditMouseUp()
{
    // While this is false, format() neither changes the text nor calls back here, so a check set
    // below cannot start a command or a loop.
    FFormatSync = false;
    const QTextCursor caret = m_pages.rtfEdit->textCursor();
    const QTextCharFormat shown = AttributesAt(caret);
    m_bar.actFormattingBold->setChecked(HasStyle(shown, TStyleFlag::Bold));
    m_bar.actFormattingItalic->setChecked(HasStyle(shown, TStyleFlag::Italic));
    m_bar.actFormattingUnderline->setChecked(HasStyle(shown, TStyleFlag::Underline));
    // Text without a colour of its own shows the editor's palette colour on the button. This also
    // replaces a colour chosen earlier, so the buttons follow the caret.
    m_fg = brushColor(shown.foreground(), m_pages.rtfEdit->palette().color(QPalette::Text));
    m_bg = brushColor(shown.background(), m_pages.rtfEdit->palette().color(QPalette::Base));
    showColor(m_bar.cbFG, m_fg);
    showColor(m_bar.cbBG, m_bg);
    const TAlignment alignment = AlignmentAt(caret);
    // AlignmentAt gives exactly one value, so one of the four buttons is checked and the other
    // three are cleared.
    m_bar.actFormattingAlignLeft->setChecked(alignment == TAlignment::Left);
    m_bar.actFormattingAlignCenter->setChecked(alignment == TAlignment::Center);
    m_bar.actFormattingAlignRight->setChecked(alignment == TAlignment::Right);
    m_bar.actFormattingAlignJustify->setChecked(alignment == TAlignment::Justify);
    // Must be reached on every way out; left false, it would make format() ignore all later
    // commands.
    FFormatSync = true;
}

} // namespace penwell
