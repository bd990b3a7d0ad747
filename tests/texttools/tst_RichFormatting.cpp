// The formatting commands' work on a rich document, without a window.

#include "RichFormatting.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

using namespace penwell;

// Runs the formatting functions on documents built in memory and reads the formats back character
// by character. Most tests start from the same three runs, which differ in font, size, colour and
// style, so a function that flattens a mixed selection shows up at once. The paragraph tests use
// three plain lines and touch the first two, leaving the third to prove that nothing spreads. The
// declaration below lets a style flag be a column in the test data table.
Q_DECLARE_METATYPE(penwell::TStyleFlag)

namespace {

// A Size of 0 means that the run carries no size of its own and shows in the document's default
// font.
struct TRunSpec { QString Text; QString Family; qreal Size; QColor Color; bool Bold; bool Italic; bool Underline; };

// Each run on its own, in one paragraph.
void fill(QTextDocument& doc, const QList<TRunSpec>& runs)
{
    // The 11 points here are the base for a run without a size, so one step up takes it to 13.
    doc.setDefaultFont(QFont(QStringLiteral("Sans"), 11));
    QTextCursor c(&doc);
    for (const TRunSpec& r : runs) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{r.Family});
        if (r.Size > 0)
            f.setFontPointSize(r.Size);
        f.setForeground(r.Color);
        f.setFontWeight(r.Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(r.Italic);
        f.setFontUnderline(r.Underline);
        c.insertText(r.Text, f);
    }
}

QTextCharFormat formatAt(QTextDocument& doc, int position)
{
    // A cursor reports the format of the character before it, so reading character 0 needs the
    // cursor at 1.
    QTextCursor c(&doc);
    c.setPosition(position + 1);
    return c.charFormat();
}

QTextCursor selectAll(QTextDocument& doc)
{
    QTextCursor c(&doc);
    c.select(QTextCursor::Document);
    return c;
}

// By position, Alpha is 0 to 4, Beta 5 to 8 and Gamma 9 to 13; the numbers in the tests below rest
// on these lengths.
const QList<TRunSpec> kMixed = {
    {"Alpha", "Serif", 12, Qt::red, false, false, false},
    {"Beta", "Monospace", 20, Qt::blue, true, true, true},
    {"Gamma", "Sans", 0, Qt::darkGreen, false, true, false},
};

} // namespace

class tst_RichFormatting : public QObject {
    Q_OBJECT
private slots:
    void toggleChangesOnlyItsFlag_data();
    void toggleChangesOnlyItsFlag();
    void emptyRangeSetsTheTypingFormat();
    void sizeStepsEveryRun();
    void alignmentCoversTouchedParagraphs();
    void bulletsThenNumbers();
    void fontAndColoursKeepTheRest();
};

void tst_RichFormatting::toggleChangesOnlyItsFlag_data()
{
    QTest::addColumn<TStyleFlag>("flag");
    QTest::addColumn<int>("from");      // selection start: the first character decides
    QTest::addColumn<bool>("expected");
    QTest::newRow("bold from plain") << TStyleFlag::Bold << 0 << true;
    // Position 5 is the B of Beta, which is bold, so the whole selection loses bold.
    QTest::newRow("bold from bold") << TStyleFlag::Bold << 5 << false;
    QTest::newRow("italic from plain") << TStyleFlag::Italic << 0 << true;
    // Position 9 starts Gamma, the second italic run; Beta before it must stay italic.
    QTest::newRow("italic from italic") << TStyleFlag::Italic << 9 << false;
    QTest::newRow("underline from plain") << TStyleFlag::Underline << 0 << true;
    QTest::newRow("underline from underlined") << TStyleFlag::Underline << 5 << false;
}

void tst_RichFormatting::toggleChangesOnlyItsFlag()
{
    QFETCH(TStyleFlag, flag);
    QFETCH(int, from);
    QFETCH(bool, expected);
    QTextDocument doc;
    fill(doc, kMixed);
    QTextCursor range(&doc);
    range.setPosition(from);
    // The selection runs from the given start to the end of the text, across the remaining runs.
    range.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    ToggleStyle(range, flag);

    const QList<TStyleFlag> flags{TStyleFlag::Bold, TStyleFlag::Italic, TStyleFlag::Underline};
    // Counts through the whole document and is not reset between runs.
    int position = 0;
    for (const TRunSpec& r : kMixed) {
        for (int i = 0; i < r.Text.size(); ++i, ++position) {
            const QTextCharFormat f = formatAt(doc, position);
            const QString where = QStringLiteral("at %1").arg(position);
            QCOMPARE(f.fontFamilies().toStringList(), QStringList{r.Family});
            // For Gamma this is 0: toggling a style must not write a size into a run that had
            // none.
            QCOMPARE(f.fontPointSize(), r.Size);
            QCOMPARE(f.foreground().color(), r.Color);
            for (TStyleFlag other : flags) {
                const bool before = other == TStyleFlag::Bold ? r.Bold : other == TStyleFlag::Italic ? r.Italic : r.Underline;
                // Just the toggled flag, and just from the selection start on, takes the new
                // value. With italic from 9, characters 5 to 8 keep italic and 9 to 13 lose it.
                const bool wanted = other == flag && position >= from ? expected : before;
                QVERIFY2(HasStyle(f, other) == wanted, qPrintable(where));
            }
        }
    }
}

void tst_RichFormatting::emptyRangeSetsTheTypingFormat()
{
    QTextDocument doc;
    fill(doc, kMixed);
    // Kept for comparison: with nothing selected, the calls below may change the cursor's typing
    // format but not the document.
    const QString html = doc.toHtml();
    QTextCursor caret(&doc);
    caret.setPosition(2);
    ToggleStyle(caret, TStyleFlag::Bold);
    StepFontSize(caret, kFontSizeStep);
    QCOMPARE(doc.toHtml(), html);
    caret.insertText(QStringLiteral("x"));
    // The typed character lands at position 2, inside Alpha: its 12 points have become 14 and its
    // red is inherited.
    const QTextCharFormat typed = formatAt(doc, 2);
    QVERIFY(HasStyle(typed, TStyleFlag::Bold));
    QCOMPARE(typed.fontPointSize(), 14.0);
    QCOMPARE(typed.foreground().color(), QColor(Qt::red));
}

void tst_RichFormatting::sizeStepsEveryRun()
{
    QTextDocument doc;
    fill(doc, kMixed);   // 12, 20 and the document's 11
    QTextCursor range = selectAll(doc);
    StepFontSize(range, kFontSizeStep);
    QCOMPARE(formatAt(doc, 0).fontPointSize(), 14.0);
    QCOMPARE(formatAt(doc, 5).fontPointSize(), 22.0);
    // Gamma has no size of its own, so the step starts from the document's 11.
    QCOMPARE(formatAt(doc, 9).fontPointSize(), 13.0);
    QVERIFY(HasStyle(formatAt(doc, 5), TStyleFlag::Bold));
    QCOMPARE(formatAt(doc, 9).fontFamilies().toStringList(), QStringList{"Sans"});
    QVERIFY(doc.isUndoAvailable());
    doc.undo();
    QCOMPARE(formatAt(doc, 5).fontPointSize(), 20.0);   // one step undoes every run
    QCOMPARE(formatAt(doc, 0).fontPointSize(), 12.0);

    // Down stops at the smallest size.
    for (int i = 0; i < 12; ++i)
        StepFontSize(range, -kFontSizeStep);
    QCOMPARE(formatAt(doc, 0).fontPointSize(), qreal(kSmallestFontSize));
    QCOMPARE(formatAt(doc, 5).fontPointSize(), qreal(kSmallestFontSize));
}

void tst_RichFormatting::alignmentCoversTouchedParagraphs()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("one\ntwo\nthree"));
    QTextCursor range(&doc);
    range.setPosition(1);
    // "one" fills 0 to 2, the paragraph break is 3 and "two" starts at 4. Neither paragraph is
    // fully selected, yet both must be aligned as a whole.
    range.setPosition(5, QTextCursor::KeepAnchor);   // from inside "one" to inside "two"
    SetAlignment(range, TAlignment::Center);
    // The mask leaves out the vertical bits that an alignment value can also hold.
    QCOMPARE(doc.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(!(doc.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHCenter));
    QCOMPARE(AlignmentAt(range), TAlignment::Center);

    for (TAlignment a : {TAlignment::Left, TAlignment::Right, TAlignment::Justify, TAlignment::Center}) {
        SetAlignment(range, a);
        QCOMPARE(AlignmentAt(range), a);
    }
    QTextCursor last(doc.findBlockByNumber(2));
    // A paragraph that was never aligned reads as left.
    QCOMPARE(AlignmentAt(last), TAlignment::Left);
}

void tst_RichFormatting::bulletsThenNumbers()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("one\ntwo\nthree"));
    QTextCursor range(&doc);
    range.setPosition(0);
    range.setPosition(5, QTextCursor::KeepAnchor);
    SetNumbering(range, TNumbering::Bullet);
    SetNumbering(range, TNumbering::Bullet);   // again: still a list
    QTextList* list = doc.findBlockByNumber(0).textList();
    QVERIFY(list);
    QCOMPARE(list->format().style(), QTextListFormat::ListDisc);
    // Both paragraphs must belong to one list object; two separate lists would each start counting
    // afresh.
    QCOMPARE(doc.findBlockByNumber(1).textList(), list);
    QVERIFY(!doc.findBlockByNumber(2).textList());

    SetNumbering(range, TNumbering::Number);
    // Fetched again, since the change of style may have put another list in place of the first.
    list = doc.findBlockByNumber(0).textList();
    QVERIFY(list);
    QCOMPARE(list->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(list->itemText(doc.findBlockByNumber(0)), QString("1."));
    QCOMPARE(doc.findBlockByNumber(1).textList(), list);
    // "2." shows that the numbering carries on from the first paragraph.
    QCOMPARE(list->itemText(doc.findBlockByNumber(1)), QString("2."));
}

void tst_RichFormatting::fontAndColoursKeepTheRest()
{
    QTextDocument doc;
    fill(doc, kMixed);
    QTextCursor range = selectAll(doc);
    SetBackgroundColor(range, Qt::yellow);
    // The background must leave each run's text colour alone, so this is checked before the text
    // colour changes.
    QCOMPARE(formatAt(doc, 5).foreground().color(), QColor(Qt::blue));
    SetTextColor(range, Qt::magenta);
    QFont font(QStringLiteral("Serif"), 30);
    // Strike-out has no style flag in these tests, so it shows that the font's other attributes
    // are applied too.
    font.setStrikeOut(true);
    range.setPosition(0);
    // Moving without keeping the anchor drops the old selection; the new one, 0 to 9, covers Alpha
    // and Beta and stops before Gamma.
    range.setPosition(9, QTextCursor::KeepAnchor);
    ApplyFont(range, font, Qt::cyan);
    const QTextCharFormat f = formatAt(doc, 5);
    QCOMPARE(f.fontFamilies().toStringList(), QStringList{"Serif"});
    QCOMPARE(f.fontPointSize(), 30.0);
    QCOMPARE(f.foreground().color(), QColor(Qt::cyan));
    QVERIFY(f.fontStrikeOut());
    // Beta was bold, but the applied font is not, so its weight replaces the run's.
    QVERIFY(!HasStyle(f, TStyleFlag::Bold));
    // The font and its colour replace the text's look, while the background set earlier stays.
    QCOMPARE(f.background().color(), QColor(Qt::yellow));
    QCOMPARE(formatAt(doc, 9).foreground().color(), QColor(Qt::magenta));   // outside the range
    // Gamma lies outside the range and still has no size of its own.
    QCOMPARE(formatAt(doc, 9).fontPointSize(), 0.0);

    const QList<QColor> custom = CustomDialogColors();
    QCOMPARE(custom.size(), 20);
    QCOMPARE(custom.value(9), QColor(Qt::red));
    QCOMPARE(custom.value(17), QColor(0xA6, 0xCA, 0xF0));   // sky blue, stored blue first
}

QTEST_MAIN(tst_RichFormatting)
#include "tst_RichFormatting.moc"
