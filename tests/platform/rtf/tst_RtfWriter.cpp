// Writing RTF: what the bytes look like, and that reading them back gives the same document.

#include <QtTest>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <random>

#include "RtfCodePages.h"
#include "RtfCodec.h"
#include "RtfDump.h"

using namespace penwell;

namespace {

// Builds a character format from short flags. Flags are applied in order, so of two that set the
// same property, such as "sup" and "sub", the last one holds; an unknown flag changes nothing and
// raises no error, so a new flag needs its own line here.
QTextCharFormat fmt(std::initializer_list<const char*> flags, QColor fg = {}, QColor bg = {})
{
    QTextCharFormat f;
    for (const char* fl : flags) {
        const QByteArray s(fl);
        if (s == "b") f.setFontWeight(QFont::Bold);
        if (s == "i") f.setFontItalic(true);
        if (s == "u") f.setFontUnderline(true);
        if (s == "s") f.setFontStrikeOut(true);
        if (s == "sup") f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        if (s == "sub") f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (s == "serif") f.setFontFamilies({"DejaVu Serif"});
        if (s == "mono") f.setFontFamilies({"Courier New"});
        if (s == "big") f.setFontPointSize(15.5);
        if (s == "small") f.setFontPointSize(8);
    }
    // An invalid colour, the default argument, leaves the property unset. That differs from
    // setting black or white: the run then has no colour of its own.
    if (fg.isValid()) f.setForeground(fg);
    if (bg.isValid()) f.setBackground(bg);
    return f;
}

QTextBlockFormat para(Qt::Alignment a = Qt::AlignLeft)
{
    QTextBlockFormat f;
    f.setAlignment(a);
    return f;
}

// Every attribute the codec carries, each at least once.
void buildRich(QTextDocument& doc)
{
    // The font name matters to bytes(), which expects DejaVu Sans as \f0. Runs inserted with an
    // empty QTextCharFormat carry no font and rely on this default.
    doc.setDefaultFont(QFont("DejaVu Sans", 10));
    QTextCursor c(&doc);
    // The empty format is passed on purpose: without one, insertText takes over the cursor's
    // current format, and a plain run after a bold one would become bold too.
    c.insertText("Plain ", QTextCharFormat());
    c.insertText("bold", fmt({"b"}));
    c.insertText(" ", QTextCharFormat());
    c.insertText("italic", fmt({"i"}));
    c.insertText("under", fmt({"u"}));
    c.insertText("strike", fmt({"s"}));
    c.insertText("all", fmt({"b", "i", "u", "s"}, Qt::red, Qt::yellow));
    c.insertText("x", QTextCharFormat());
    c.insertText("2", fmt({"sup"}));
    c.insertText("y", fmt({"sub"}));

    // Passing a block format replaces the previous one. A bare insertBlock() would copy the
    // alignment, margins and list membership of the paragraph before.
    c.insertBlock(para(Qt::AlignHCenter), QTextCharFormat());
    c.insertText("Centred serif ", fmt({"serif", "big"}));
    c.insertText("mono", fmt({"mono", "small"}, QColor(0x12, 0x34, 0x56)));
    c.insertText(" back", fmt({"serif", "big"}, {}, QColor(0, 128, 0)));

    QTextBlockFormat spaced = para(Qt::AlignRight);
    spaced.setLeftMargin(20);
    spaced.setRightMargin(10);
    spaced.setTextIndent(-5);
    spaced.setTopMargin(2);
    spaced.setBottomMargin(3);
    spaced.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    c.insertBlock(spaced, QTextCharFormat());
    c.insertText("Right and spaced");
    QTextBlockFormat justified = para(Qt::AlignJustify);
    justified.setLineHeight(20, QTextBlockFormat::FixedHeight);
    justified.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(justified, QTextCharFormat());
    c.insertText("Justified after a page break");

    // Escapes and characters beyond ASCII.
    c.insertBlock(para(), QTextCharFormat());
    // U+2028 is a line break inside the paragraph, so this stays one block. bytes() looks for the
    // exact escaped form of this text; change both together.
    c.insertText(QString::fromUtf16(u"{braces} \\back\\ tab\there line\u2028break nb\u00A0sp soft\u00ADhy nb\u2011hy"));
    c.insertBlock(para(), QTextCharFormat());
    c.insertText(QString::fromUtf16(u"caf\u00E9 \u20AC \u041F\u0440\u0438\u0432\u0435\u0442 \u4E2D\u6587 \U0001F600 \uFFFF"));

    // Lists: bullets of three shapes, numbers with a start and a suffix, letters, a nested list.
    QTextListFormat disc;
    disc.setStyle(QTextListFormat::ListDisc);
    c.insertBlock(para(), QTextCharFormat());
    c.insertText("apple");
    // createList puts the current block into a new list. The bare insertBlock() that follows
    // copies the block format, membership included, so "pear" joins the same list without a
    // further call.
    QTextList* fruit = c.createList(disc);
    c.insertBlock();
    c.insertText("pear");
    QTextListFormat nested;
    nested.setStyle(QTextListFormat::ListCircle);
    nested.setIndent(2);
    c.insertBlock();
    c.insertText("green pear");
    // Takes "green pear" out of the fruit list, which it had inherited from "pear", and puts it
    // into a list of its own at indent 2.
    c.createList(nested);
    c.insertBlock();
    c.insertText("plum");
    // The new block inherited the nested list, so it has to be moved back by hand. This makes the
    // fruit list continue after an interruption, which roundTrip() checks by comparing "apple"
    // with "plum".
    fruit->add(c.block());

    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    // The start number travels as a custom property on the list format, here 3, so "three" and
    // "four" are numbered 3 and 4.
    numbers.setProperty(RtfListStartProperty, 3);
    numbers.setNumberSuffix(")");
    c.insertBlock(para(), QTextCharFormat());
    c.insertText("three");
    QTextList* num = c.createList(numbers);
    c.insertBlock(para(), QTextCharFormat());
    c.insertText("between");
    c.insertBlock(para(Qt::AlignHCenter), QTextCharFormat());
    c.insertText("four");
    // para() carries no list membership, so "between" and "four" both begin outside the list; only
    // "four" is added again. The numbering thus has to survive a plain paragraph in the middle.
    num->add(c.block());

    // Naming std::pair in the first entry fixes the element type, and the braced entries after it
    // convert to that type.
    for (auto [style, word] : {std::pair {QTextListFormat::ListLowerAlpha, "alpha"},
                               {QTextListFormat::ListUpperAlpha, "ALPHA"},
                               {QTextListFormat::ListLowerRoman, "roman"},
                               {QTextListFormat::ListUpperRoman, "ROMAN"},
                               {QTextListFormat::ListSquare, "square"}}) {
        QTextListFormat lf;
        lf.setStyle(style);
        if (style != QTextListFormat::ListSquare)
            lf.setNumberPrefix("(");
        c.insertBlock(para(), QTextCharFormat());
        c.insertText(word);
        c.createList(lf);
    }

    // A link, an empty formatted paragraph and an empty last paragraph.
    c.insertBlock(para(), QTextCharFormat());
    c.insertText("see ");
    QTextCharFormat link = fmt({"u"}, Qt::blue);
    link.setAnchor(true);
    // The quotes are already percent-encoded, so this address must appear in the RTF unchanged, as
    // bytes() checks. A bare quote is tried there separately.
    link.setAnchorHref("https://example.org/?a=1&b=%222%22");
    c.insertText("the site", link);
    QTextCharFormat local;
    local.setAnchor(true);
    local.setAnchorHref("#top");
    c.insertText(" top", local);
    // There is no text here to carry bold and 15.5 pt, so the format exists only as the character
    // format of the empty block.
    c.insertBlock(para(), fmt({"b", "big"}));
    c.insertBlock(para(), QTextCharFormat());
}

// Many paragraphs of runs of every length in a handful of formats, characters that need care at
// every offset of a run, links, and enough lists that the list table outgrows a small header.
void buildManuscript(QTextDocument& doc)
{
    doc.setDefaultFont(QFont("DejaVu Sans", 12));
    // The seed and the order of the pick() calls determine the document, and sameBytesAsBefore()
    // compares its RTF with a stored file. One more, one fewer or a reordered call changes
    // everything drawn afterwards. The standard fixes the number sequence of mt19937, so it is the
    // same on every platform.
    std::mt19937 rng(11);
    // Gives 0 to n-1, and n must be above zero. The plain remainder is repeatable, whereas the
    // results of std::uniform_int_distribution may differ between standard libraries.
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    static const char16_t* const words[] = {u"the", u"quick", u"brown", u"fox", u"jumps", u"over",
                                            u"lazy", u"dog", u"draft", u"chapter", u"caf\u00E9",
                                            u"\u041F\u0440\u0438\u0432\u0435\u0442", u"{x}", u"a\\b",
                                            u"tab\there", u"nb\u00A0sp", u"soft\u00ADhy",
                                            u"\u4E2D\u6587", u"\U0001F600", u"\u20AC5", u"line\u2028next"};
    // Eleven formats and, below, five list styles; pick(11) and pick(5) must be kept in step with
    // these arrays.
    const QTextCharFormat formats[] = {
        QTextCharFormat(),   fmt({"b"}),           fmt({"i"}),       fmt({"u"}),
        fmt({"s"}),          fmt({}, Qt::red),     fmt({"b", "i"}, QColor(0, 90, 0), Qt::yellow),
        fmt({"serif", "big"}), fmt({"mono", "small"}), fmt({"sup"}), fmt({"sub"})};
    const QTextListFormat::Style styles[] = {QTextListFormat::ListDisc, QTextListFormat::ListDecimal,
                                             QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperRoman,
                                             QTextListFormat::ListSquare};
    QTextCursor c(&doc);
    for (int p = 0; p < 140; ++p) {
        if (p > 0)
            c.insertBlock(para(p % 9 == 0 ? Qt::AlignHCenter : Qt::AlignLeft), QTextCharFormat());
        // Each of these paragraphs gets a new list with a single item. They are 1, 4, 7 and so on
        // up to 139, which makes 47 lists.
        if (p % 3 == 1) {
            QTextListFormat lf;
            lf.setStyle(styles[pick(5)]);
            lf.setIndent(1 + pick(3));
            if (pick(4) == 0)
                lf.setNumberPrefix("[");
            c.createList(lf);
        }
        // Comes after the list step, so some empty paragraphs are list items: 22 leaves a
        // remainder of 5 by 17 and of 1 by 3.
        if (p % 17 == 5)
            continue;   // an empty paragraph
        for (int runs = 1 + pick(6); runs > 0; --runs) {
            QString run;
            // Counts down to zero inclusive, so a run has 1 to 12 words, with a space after each
            // but the last.
            for (int w = pick(12); w >= 0; --w) {
                // The condition is evaluated before the chosen branch, so the order of the two
                // draws is fixed. One word in five, on average, comes from the whole table, the
                // rest from its ASCII part.
                run += QString::fromUtf16(pick(5) == 0 ? words[pick(21)] : words[pick(10)]);
                if (w > 0)
                    run += u' ';
            }
            // Adds 0 to 39 letters without a break, which shifts the special characters of later
            // runs to varied offsets and produces long words.
            if (pick(3) == 0)
                run += QString(pick(40), u'x');
            QTextCharFormat f = formats[pick(11)];
            if (pick(25) == 0) {
                f.setAnchor(true);
                // The second address holds bare quotes, so the stored file also covers their
                // replacement inside a field.
                f.setAnchorHref(pick(2) ? QStringLiteral("#mark") : QStringLiteral("https://example.org/p?q=\"1\""));
            }
            c.insertText(run, f);
        }
    }
}

// QTextBlock::text() keeps U+2028 and U+00A0 as they are, while toPlainText() would turn them into
// a newline and a space and hide a difference.
QString rawText(const QTextDocument& doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join('\n');
}

} // namespace

// QTest runs the private slots in the order declared and takes the rows for a test from the slot
// of the same name ending in _data. Each test builds its own documents, so none depends on another
// having run.
class tst_RtfWriter : public QObject {
    Q_OBJECT

private slots:
    void roundTrip();
    void roundTripIsStable();
    void bytes();
    void sameBytesAsBefore_data();
    void sameBytesAsBefore();
    void listsInBothForms();
    void linesSurviveLineStorage();
    void emptyDocument();
    void defaultFontAndSize();
    void textOnlyDocuments_data();
    void textOnlyDocuments();
    void specialCharacterAtEveryOffset();
    void everyCharacterBeyondAscii();
    void ansiStandIns();
};

// Writes the rich document, reads it into a second one and compares text dumps of both, then
// checks list membership directly on the QTextList objects.
void tst_RtfWriter::roundTrip()
{
    QTextDocument doc;
    buildRich(doc);
    const QByteArray rtf = WriteRtf(doc);
    QTextDocument back;
    back.setDefaultFont(QFont("Liberation Mono", 7));   // nothing may depend on the reader's default
    const TRtfReadResult r = ReadRtf(rtf, back);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    const QString before = rtftest::dump(doc);
    const QString after = rtftest::dump(back);
    // Lists each differing block before QCOMPARE fails, since one comparison of two long dumps is
    // hard to read. value(i) gives an empty string past the end, so dumps of unequal length need
    // no special handling.
    if (before != after) {
        const QStringList a = before.split('\n'), b = after.split('\n');
        for (int i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                qWarning().noquote() << "block" << i << "\n  wrote:" << a.value(i) << "\n  read: " << b.value(i);
    }
    QCOMPARE(after, before);

    // The list structure itself: which items share a list.
    const auto listOf = [&](const QTextDocument& d, const char* t) { return d.find(t).block().textList(); };
    // The source document goes through the same checks, so a mistake in buildRich() shows up as
    // such and not as a reader fault. find() returns the first match, so "pear" hits the plain
    // item, which stands before "green pear".
    for (const QTextDocument* d : {&doc, &back}) {
        QCOMPARE(listOf(*d, "apple"), listOf(*d, "plum"));
        QVERIFY(listOf(*d, "green pear") != listOf(*d, "pear"));
        QCOMPARE(listOf(*d, "three"), listOf(*d, "four"));
        QCOMPARE(listOf(*d, "between"), nullptr);
    }
}

// Writes, reads and writes again; both outputs must be identical. This catches differences that
// the dump might not show, such as a changed order in the font, colour or list tables.
void tst_RtfWriter::roundTripIsStable()
{
    QTextDocument doc;
    buildRich(doc);
    const QByteArray first = WriteRtf(doc);
    QTextDocument back;
    // Unlike in roundTrip(), the default font is matched here, because the writer puts the
    // document's default font into the file as \f0.
    back.setDefaultFont(doc.defaultFont());
    QVERIFY(ReadRtf(first, back).Ok);
    const QByteArray second = WriteRtf(back);
    if (second != first) {
        const QByteArrayList a = first.split('\n'), b = second.split('\n');
        for (int i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                qWarning() << "line" << i << a.value(i) << b.value(i);
    }
    QCOMPARE(second, first);
}

// Checks chosen fragments of the output, so that a failure names the construct that changed.
// sameBytesAsBefore() covers the whole output but says less about the cause.
void tst_RtfWriter::bytes()
{
    QTextDocument doc;
    buildRich(doc);
    const QByteArray rtf = WriteRtf(doc);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    QVERIFY(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 DejaVu Sans;}"));
    QVERIFY(rtf.contains("{\\colortbl;"));
    QVERIFY(rtf.contains("\\red255\\green0\\blue0;"));
    // The cast is needed where char is signed: a byte such as 0xE9 would be negative there and
    // pass the comparison.
    for (const char c : rtf)
        QVERIFY2((unsigned char)c < 0x80, "RTF must be 7-bit");
    // Non-ASCII as signed 16-bit \uN with an ANSI stand-in, pairs beyond the BMP.
    QVERIFY(rtf.contains("caf\\u233\\'e9 \\u8364\\'80 \\u1055?"));
    QVERIFY(rtf.contains("\\u-10179?\\u-8704?"));
    // U+FFFF is 65535, and 65535 - 65536 = -1.
    QVERIFY(rtf.contains("\\u-1?"));
    // The space after \tab and \line ends the control word and is not text. Symbols such as \~ and
    // \- end by themselves, so the next letter follows at once.
    QVERIFY(rtf.contains("\\{braces\\} \\\\back\\\\ tab\\tab here line\\line break nb\\~sp soft\\-hy nb\\_hy"));
    QVERIFY(rtf.contains("{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/?a=1&b=%222%22\"}}{\\fldrslt{"));
    // The file holds two backslashes before the l, since the backslash of the field switch must
    // itself be escaped in RTF. The "#" of "#top" is dropped: the switch already marks a target
    // inside the document.
    QVERIFY(rtf.contains("HYPERLINK \\\\l \"top\""));
    QVERIFY(rtf.endsWith("}\r\n"));

    // A quote cannot stand inside the field's quoted target.
    QTextDocument quoted;
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("x\"y");
    QTextCursor(&quoted).insertText("q", link);
    QTextDocument back;
    QVERIFY(ReadRtf(WriteRtf(quoted), back).Ok);
    // The quote was written as %22 and the reader leaves it so; the address comes back equivalent
    // but not identical.
    QCOMPARE(rtftest::attrsAt(back, "q"), "href=x%22y");
}

void tst_RtfWriter::sameBytesAsBefore_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("expected");
    // QFINDTESTDATA gives an empty path when the file is not found. The test itself reports that,
    // after saving the actual output.
    QTest::newRow("every attribute") << 0 << QFINDTESTDATA("data/rich.rtf");
    QTest::newRow("manuscript") << 1 << QFINDTESTDATA("data/manuscript.rtf");
}

void tst_RtfWriter::sameBytesAsBefore()
{
    // The writer's output is pinned byte for byte: other programs and older files compare
    // against it, and any change to it must be deliberate.
    QFETCH(int, which);
    QFETCH(QString, expected);
    QTextDocument doc;
    if (which == 0)
        buildRich(doc);
    else
        buildManuscript(doc);
    const QByteArray rtf = WriteRtf(doc);
    QFile file(expected);
    const bool found = !expected.isEmpty() && file.open(QIODevice::ReadOnly);
    const QByteArray want = found ? file.readAll() : QByteArray();
    // Runs before any check can end the test, so even with no expected file the actual output
    // lands in the temporary directory, as tst_RtfWriter-0.rtf or -1.rtf, ready to be compared.
    if (rtf != want) {
        QFile actual(QDir::temp().filePath(QStringLiteral("tst_RtfWriter-%1.rtf").arg(which)));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(rtf);
        qWarning().noquote() << "the writer's output is in" << actual.fileName();
    }
    QVERIFY2(found, "expected output missing");
    // Comparing sizes first gives a short, readable message when bytes were added or lost.
    QCOMPARE(rtf.size(), want.size());
    QCOMPARE(rtf, want);
}

// The writer states each list twice, in the list tables and in the older \pn form. The test checks
// both in the bytes, then removes the first and reads the list from the second alone.
void tst_RtfWriter::listsInBothForms()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("a");
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    c.createList(bullets);
    c.insertBlock();
    c.insertText("b");
    // An empty block format drops the membership that insertBlock() would copy, so "one" starts
    // outside the bullet list and can open a second list.
    c.insertBlock(QTextBlockFormat());
    c.insertText("one");
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListUpperRoman);
    numbers.setProperty(RtfListStartProperty, 4);
    c.createList(numbers);
    c.insertBlock();
    c.insertText("two");
    const QByteArray rtf = WriteRtf(doc);

    // The list table form...
    QVERIFY(rtf.contains("{\\*\\listtable"));
    QVERIFY(rtf.contains("\\levelnfc23"));
    // Number format 1 is upper-case Roman, and the start value 4 comes from RtfListStartProperty.
    QVERIFY(rtf.contains("\\levelnfc1\\levelnfcn1\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat4"));
    QVERIFY(rtf.contains("{\\listoverride\\listid2\\listoverridecount0\\ls2}"));
    QVERIFY(rtf.contains("\\ls1\\ilvl0"));
    // ...and the older one, with the marker text for readers that know neither.
    QVERIFY(rtf.contains("{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}{\\pntext\\f1\\'b7\\tab}a\\par"));
    // The marker text is worked out by the writer: the start value 4 gives "IV." here, and the
    // next item gives "V.".
    QVERIFY(rtf.contains("{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart4\\pnucrm{\\pntxta .}}{\\pntext IV.\\tab}one"));
    QVERIFY(rtf.contains("{\\pntext V.\\tab}two"));
    // The bullet is byte b7 in the Symbol font, so this must be the entry that \f1 in the marker
    // refers to.
    QVERIFY(rtf.contains("{\\f1\\ftech\\fcharset2 Symbol;}"));

    // With the list tables taken out, the older form alone still gives the lists.
    QByteArray older = rtf;
    // Cuts from the list table up to the first \plain, which takes the override table along. The
    // \ls references must then go too, as they would point to lists no longer defined.
    const qsizetype from = older.indexOf("{\\*\\listtable");
    const qsizetype to = older.indexOf("\\plain");
    older.remove(from, to - from);
    older.replace("\\ls1", "").replace("\\ls2", "");
    QTextDocument back;
    QVERIFY(ReadRtf(older, back).Ok);
    QCOMPARE(rtftest::blockAt(back, "a"), "L list=disc/1");
    // Style and start value can now only come from \pnucrm and \pnstart4.
    QCOMPARE(rtftest::blockAt(back, "two"), "L list=ROMAN/1 start=4");
    QCOMPARE(back.find("one").block().textList(), back.find("two").block().textList());
}

void tst_RtfWriter::linesSurviveLineStorage()
{
    // Rich documents are stored one line per value, so lines are joined again with CR LF and
    // a line's outer blanks must not matter: no line may begin or end with a blank.
    QTextDocument doc;
    buildRich(doc);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    c.insertText("  leading and trailing  ");
    const QByteArray rtf = WriteRtf(doc);
    // A line feed followed by a carriage return would be an empty line.
    QVERIFY(!rtf.contains("\n\r"));
    QByteArrayList lines = rtf.split('\n');
    // The output ends in CR LF, so splitting at LF leaves an empty last piece. It is removed here
    // because the loop requires a CR at the end of each line.
    QCOMPARE(lines.takeLast(), QByteArray());
    for (QByteArray& line : lines) {
        QVERIFY(line.endsWith('\r'));
        line.chop(1);
        QVERIFY2(line.isEmpty() || (line.front() != ' ' && line.back() != ' '), line.constData());
    }
    QTextDocument a, b;
    QVERIFY(ReadRtf(rtf, a).Ok);
    // This joined form lacks the final CR LF, so the reader must also manage without it.
    QVERIFY(ReadRtf(lines.join("\r\n"), b).Ok);
    QCOMPARE(rtftest::dump(b), rtftest::dump(a));
    // The paragraph's own blanks must still be there: the rule concerns lines of RTF, not the text
    // they hold.
    QVERIFY(rawText(a).endsWith("\n  leading and trailing  "));
}

void tst_RtfWriter::emptyDocument()
{
    QTextDocument doc;
    QTextDocument back;
    // Existing text in the target shows that reading replaces the content and does not add to it.
    back.setPlainText("something");
    QVERIFY(ReadRtf(WriteRtf(doc), back).Ok);
    // An empty QTextDocument still has one block; a second would mean that a closing paragraph
    // mark was read as a new paragraph.
    QCOMPARE(back.blockCount(), 1);
    QCOMPARE(rawText(back), QString());
}

void tst_RtfWriter::defaultFontAndSize()
{
    QTextDocument doc;
    doc.setDefaultFont(QFont("DejaVu Serif", 11));
    doc.setPlainText("unformatted");
    const QByteArray rtf = WriteRtf(doc);
    QVERIFY(rtf.contains("{\\f0\\fnil\\fcharset0 DejaVu Serif;}"));
    // RTF gives font sizes in half points: 11 pt becomes 22.
    QVERIFY(rtf.contains("\\fs22"));
    QTextDocument back;
    QVERIFY(ReadRtf(rtf, back).Ok);
    // No default font was set on this document, so family and size must come from the file.
    QCOMPARE(rtftest::attrsAt(back, "unformatted", true), "DejaVu Serif 11pt");
}

void tst_RtfWriter::textOnlyDocuments_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one line") << "hello";
    // Five paragraphs, of which only the third has text. The empty ones at the start and at the
    // end must neither merge nor disappear.
    QTest::newRow("blank lines") << "\n\na\n\n";
    QTest::newRow("syntax characters") << "\\par {\\b not bold} \\u233? \\'e9 ;";
    QTest::newRow("spaces") << "  two  spaces  ";
    // A tab becomes the word \tab, and a digit straight after it would be read as its parameter:
    // \tab3 in place of a tab and the text "3". The separator after the word prevents this.
    QTest::newRow("digits after words") << "\tx1 2\t3";
}

void tst_RtfWriter::textOnlyDocuments()
{
    QFETCH(QString, text);
    QTextDocument doc;
    doc.setPlainText(text);
    QTextDocument back;
    QVERIFY(ReadRtf(WriteRtf(doc), back).Ok);
    QCOMPARE(back.toPlainText(), text);
}

void tst_RtfWriter::specialCharacterAtEveryOffset()
{
    // Text is taken in blocks of characters, which may reach past the end of a run into the
    // next; each kind of character that needs care must be caught wherever it falls in a block
    // and wherever a run ends.
    const QString special = QString::fromUtf16(u"\\{}\t\u00E9\u0416\u2014\u00A0~|\u00FF\u0100");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const QChar c : special) {
        for (int at = 0; at < 40; ++at) {
            QString text(48, u'a');
            text[at] = c;
            // A second copy moves back from the end, from offset 47 to 28, at half the speed, so
            // the distance between the two special characters varies as well.
            text[47 - at / 2] = c;
            // Moves the run boundary by 7 each time. As 7 and 48 have no common factor, the 40
            // rounds use 40 different cuts, starting at 3. At 27 the cut is 0, and the whole text
            // is one bold run.
            const int cut = (at * 7 + 3) % 48;
            QTextDocument doc;
            QTextCursor cursor(&doc);
            cursor.insertText(text.left(cut), QTextCharFormat());
            cursor.insertText(text.mid(cut), bold);
            QTextDocument back;
            QVERIFY(ReadRtf(WriteRtf(doc), back).Ok);
            // toRawText() keeps the no-break space, which toPlainText() would turn into an
            // ordinary space, so its loss would go unnoticed.
            QCOMPARE(back.toRawText(), doc.toRawText());
        }
    }
}

void tst_RtfWriter::everyCharacterBeyondAscii()
{
    // Each character of the Basic Multilingual Plane beyond ASCII, in lines of 200, comes back.
    QString text;
    // The counter must be wider than 16 bits: a char16_t would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 ||
            c == 0xFFFC)
            continue;   // halves of pairs, line and paragraph breaks, Qt's markers the reader drops
        text += QChar(char16_t(c));
        // A full line is 200 characters and a newline, 201 in all, so a remainder of 200 means
        // that the current line is full.
        if (text.size() % 201 == 200)
            text += u'\n';
    }
    QTextDocument doc;
    doc.setPlainText(text);
    QTextDocument back;
    QVERIFY(ReadRtf(WriteRtf(doc), back).Ok);
    const QString got = back.toRawText(), want = doc.toRawText();
    // Stops at the first difference and names both code points, as a comparison of two strings
    // this long would be unreadable. A text that is merely cut short passes this loop and is
    // caught by the size check.
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i])
            QFAIL(qPrintable(QStringLiteral("U+%1 came back as U+%2").arg(int(want[i].unicode()), 4, 16, QChar(u'0')).arg(int(got[i].unicode()), 4, 16, QChar(u'0'))));
    QCOMPARE(got.size(), want.size());
}

// Checks the table in both directions: each character given a byte must decode back from that
// byte, and each assigned byte from 0x80 up must be found from its character. One direction alone
// would miss either wrong entries or absent ones.
void tst_RtfWriter::ansiStandIns()
{
    // The stand-in after \uN is the character's Windows-1252 byte when there is one.
    rtf::TCodePageDecoder decoder;
    for (int c = 0; c < 0x10000; ++c) {
        const unsigned char b = rtf::Cp1252Byte(char16_t(c));
        // Zero means that the character has no Windows-1252 byte.
        if (b == 0)
            continue;
        QString back;
        const char byte = char(b);
        decoder.Append(1252, &byte, 1, back);
        QCOMPARE(int(back.at(0).unicode()), c);
    }
    // For example, 0x80 decodes to U+20AC, for which Cp1252Byte must give 0x80 again.
    for (int b = 0x80; b < 0x100; ++b) {
        QString decoded;
        const char byte = char(b);
        decoder.Append(1252, &byte, 1, decoded);
        const char16_t c = decoded.at(0).unicode();
        if (c < 0xA0)
            continue;   // the five unassigned bytes: no character of their own to stand in for
        QCOMPARE(int(rtf::Cp1252Byte(c)), b);
    }
}

// Creates a GUI application object before the tests run, which the fonts in QTextDocument need.
// The .moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(tst_RtfWriter)
#include "tst_RtfWriter.moc"
