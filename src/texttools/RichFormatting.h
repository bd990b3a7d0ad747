#pragma once

// Character and paragraph formatting of the rich editor: the style toggles, size steps,
// alignments, lists, the font dialog and the two colour buttons, and the tool bar brought in
// line with the caret on a mouse release.

#include <QColor>
#include <QObject>
#include <QTextCharFormat>

class QAction;
class QTextCursor;
class QToolButton;
class QWidget;

namespace penwell {

class TDocumentController;
class TEditorPages;
class TModalRunner;

enum class TStyleFlag { Bold, Italic, Underline };
enum class TAlignment { Left = 0, Right = 1, Center = 2, Justify = 3 };
enum class TNumbering { Bullet, Number };

constexpr int kFontSizeStep = 2;
constexpr int kSmallestFontSize = 1;

// The character attributes at the start of the cursor's selection (the typing format when
// nothing is selected).
QTextCharFormat AttributesAt(const QTextCursor& range);
bool HasStyle(const QTextCharFormat& format, TStyleFlag flag);
// The size in points a run shows, its own or the document's default.
qreal FontSizeOf(const QTextCharFormat& format, const QFont& documentFont);

// Flips one flag over the whole range, the direction taken from the first character; every
// other attribute of every run is kept.
void ToggleStyle(QTextCursor& range, TStyleFlag flag);
// Moves the size of every run of the range by `delta` points, no smaller than the smallest size.
void StepFontSize(QTextCursor& range, int delta);
void SetAlignment(QTextCursor& range, TAlignment alignment);
TAlignment AlignmentAt(const QTextCursor& range);
// Every paragraph the range touches becomes one list: bullets, or numbers from 1.
void SetNumbering(QTextCursor& range, TNumbering numbering);
void SetTextColor(QTextCursor& range, const QColor& color);
void SetBackgroundColor(QTextCursor& range, const QColor& color);
// Name, size, colour, weight, italic, underline and strike-out; the background is kept.
void ApplyFont(QTextCursor& range, const QFont& font, const QColor& color);

// The colour dialog's twenty custom colours: the sixteen standard ones, then the four extras.
QList<QColor> CustomDialogColors();

// The checkable commands and the colour buttons the mouse release sets.
struct TRichFormattingBar {
    QAction* actFormattingBold;
    QAction* actFormattingItalic;
    QAction* actFormattingUnderline;
    QAction* actFormattingAlignLeft;
    QAction* actFormattingAlignCenter;
    QAction* actFormattingAlignRight;
    QAction* actFormattingAlignJustify;
    QToolButton* cbFG;
    QToolButton* cbBG;
};

class TRichFormatting : public QObject {
    Q_OBJECT
public:
    TRichFormatting(TModalRunner& modal, QWidget* dialogParent, TEditorPages& pages, TDocumentController& documents,
                    const TRichFormattingBar& bar);

    // False only while the tool bar is copied from the editor, so nothing acts back on it.
    bool FFormatSync = true;

    void actFormattingBoldExecute();
    void actFormattingItalicExecute();
    void actFormattingUnderlineExecute();
    void actFormattingAlignLeftExecute();
    void actFormattingAlignCenterExecute();
    void actFormattingAlignRightExecute();
    void actFormattingAlignJustifyExecute();
    void actFormattingFontSizeUpExecute();
    void actFormattingFontSizeDownExecute();
    void actFormattingSetFontExecute();
    void actFormattingBulletsExecute();
    void actFormattingNumbersExecute();
    void cbFGClick();
    void cbBGClick();
    void rtfEditMouseUp();

    QColor FGColor() const { return m_fg; }
    QColor BGColor() const { return m_bg; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs `change` on the rich editor's selection when formatting may act, then marks the
    // document modified and the tool bar in line.
    template <typename F> void format(F change);
    void chooseColor(QColor& buttonColor, QToolButton* button, void (*apply)(QTextCursor&, const QColor&));
    void showColor(QToolButton* button, const QColor& color);

    TModalRunner& m_modal;
    QWidget* m_parent;
    TEditorPages& m_pages;
    TDocumentController& m_documents;
    TRichFormattingBar m_bar;
    QColor m_fg, m_bg;
};

} // namespace penwell
