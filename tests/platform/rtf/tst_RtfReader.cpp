// Reading RTF: text and escapes, destinations, code pages, Unicode, formats, lists, tables and
// damaged input.

#include <QtTest>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <random>

#include "RtfCodePages.h"
#include "RtfCodec.h"
#include "RtfDump.h"

using namespace penwell;

namespace {

// Fonts \f0 to \f7 each stand for an encoding case, with \f0 as the default. Colour 0 is the
// empty, automatic entry, 1 is red and 2 is blue. The group opened here is left open for wrap(),
// and the closing line break adds no text.
const QByteArray kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0"
    "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fmodern\\fcharset0 Courier New;}"
    "{\\f2\\ftech\\fcharset2 Symbol;}{\\f3\\fnil\\fcharset204 Cyr;}{\\f4\\fnil\\fcharset128 MS Mincho;}"
    "{\\f5\\fnil\\fcharset134 SimSun;}{\\f6\\fnil\\cpg1250 EE;}{\\f7\\fnil\\fcharset161 Greek;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n";

// Supplies the brace that closes kHeader's group, so a body has to balance its own braces.
QByteArray wrap(const QByteArray& body) { return kHeader + body + "}"; }

// Blocks joined by '\n', every other character as it is in the document.
QString rawText(const QTextDocument& doc)
{
    // toPlainText() would turn U+2028 into a newline and a no-break space into a space, hiding
    // differences the tests are after.
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join('\n');
}

// An unexpected Ok value is logged as a hint; the text returned is what the callers compare.
QString read(const QByteArray& rtf, QTextDocument& doc, bool expectOk = true)
{
    const TRtfReadResult r = ReadRtf(rtf, doc);
    if (r.Ok != expectOk)
        qWarning() << "unexpected result" << r.Ok << r.Error;
    return rawText(doc);
}

} // namespace

// A slot ending in _data fills the rows for the slot of the same name, which Qt Test then runs
// once per row. The tests create their own documents, so their order does not matter.
class tst_RtfReader : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void codePages_data();
    void codePages();
    void symbolFontChart();
    void charFormat_data();
    void charFormat();
    void fontAndSize();
    void paragraphFormat_data();
    void paragraphFormat();
    void hyperlinkField();
    void textBoxes();
    void paragraphSequence();
    void listTable();
    void listLevelsRestart();
    void listTablesLaterInText();
    void olderParagraphNumbering();
    void replacesContentAndUndo();
    void badInput_data();
    void badInput();
    void deepNesting();
    void fuzz();
};

void tst_RtfReader::text_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // \par ends a paragraph, so the last one does not open an empty block: two marks give two
    // blocks.
    QTest::newRow("paragraphs") << QByteArray("A\\par B\\par") << "A\nB";
    // The second mark ends a paragraph without text, and that one has to survive.
    QTest::newRow("empty last paragraph kept") << QByteArray("A\\par\\par") << "A\n";
    QTest::newRow("text after last mark") << QByteArray("A\\par B") << "A\nB";
    // One space after a control word belongs to the word. Of the two after \b0 the first is eaten
    // and the second is text.
    QTest::newRow("delimiter space eaten once") << QByteArray("\\b1 bold\\b0  x") << "bold x";
    QTest::newRow("line breaks ignored") << QByteArray("Hel\r\nlo") << "Hello";
    // Long runs of text, bytes beyond ASCII at every offset, a line break and a brace far in.
    QTest::newRow("long text")
        << QByteArray(QByteArray(700, 'a') + "\xe9" + QByteArray(333, 'b') + "\xe8\xe9" + QByteArray(15, 'c') +
                      "\r\n" + QByteArray(290, 'd') + "{e}")
        << QString(700, u'a') + u'\u00e9' + QString(333, u'b') + u'\u00e8' + u'\u00e9' + QString(15, u'c') +
               QString(290, u'd') + u'e';
    // A backslash right before a line break means \par, unlike the bare line break above.
    QTest::newRow("backslash newline is a paragraph") << QByteArray("A\\\r\nB") << "A\nB";
    QTest::newRow("escaped braces and backslash") << QByteArray("a\\\\b\\{c\\}d") << "a\\b{c}d";
    // No spaces separate these words, as the next backslash ends each of them.
    QTest::newRow("symbols") << QByteArray("\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet")
                             << QString::fromUtf16(u"\u2014\u2013\u2018\u2019\u201C\u201D\u2022");
    // Control symbols take no delimiter, so the letter right after each one is text.
    QTest::newRow("control symbols") << QByteArray("a\\~b\\-c\\_d")
                                     << QString::fromUtf16(u"a\u00A0b\u00ADc\u2011d");
    // \line gives U+2028, which stays within the block, and a raw tab byte counts the same as
    // \tab.
    QTest::newRow("tab and line") << QByteArray("a\\tab b\\line c\td")
                                  << QString::fromUtf16(u"a\tb\u2028c\td");
    // The new block also carries a page break, which paragraphFormat() checks.
    QTest::newRow("page") << QByteArray("A\\page B") << "A\nB";
    // The number and the one space go with the unknown word, leaving just "text".
    QTest::newRow("unknown word ignored") << QByteArray("\\foo123 text") << "text";
    // The \* mark makes an unknown destination skippable as a whole, nested groups included.
    QTest::newRow("unknown starred group skipped") << QByteArray("{\\*\\foo {hidden}}shown") << "shown";
    QTest::newRow("known destinations skipped")
        << QByteArray("{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}{\\*\\generator G;}x") << "x";
    QTest::newRow("header and footnote skipped") << QByteArray("{\\header H}a{\\footnote F}b") << "ab";
    QTest::newRow("picture skipped") << QByteArray("{\\pict\\pngblip 89504e470d0a}x") << "x";
    // \bin4 takes the next four bytes as data whatever they are. Of the five braces four are data
    // and the fifth closes the group.
    QTest::newRow("bin bytes skipped in skipped group") << QByteArray("{\\*\\blob \\bin4 }}}}}after") << "after";
    // Three bytes, "x}y", are skipped, and the brace after them closes the group. Treating the
    // inner brace as syntax would let "y" into the text.
    QTest::newRow("bin bytes skipped in text") << QByteArray("a{\\bin3 x}y}b") << "ab";
    // The marker text repeats what list formatting already shows, so keeping it would number items
    // twice.
    QTest::newRow("generated list text skipped")
        << QByteArray("{\\pntext\\f2\\'B7\\tab}{\\listtext 1.\\tab}item") << "item";
    // The instruction part is dropped and the stored result shown; PAGE is not evaluated.
    QTest::newRow("field shows its result")
        << QByteArray("{\\field{\\*\\fldinst { PAGE }}{\\fldrslt {7}}} pages") << "7 pages";
    QTest::newRow("hidden text dropped") << QByteArray("a{\\v hidden}b") << "ab";
    // The group holds the same text twice, and the Unicode version wins over the plain one.
    QTest::newRow("unicode alternative of upr")
        << QByteArray("{\\upr{ansi text}{\\*\\ud{unicode text}}}") << "unicode text";
    // A tab separates cells and is not added after the last one: "A\cell B\cell" gives "A", tab,
    // "B". The empty second cell of row two still leaves its tab.
    QTest::newRow("table rows as tab-separated paragraphs")
        << QByteArray("\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
                      "\\trowd\\cellx1000\\cellx2000\\pard\\intbl C\\cell\\cell\\row\\pard D\\par")
        << "A\tB\nC\t\nD";
    // A paragraph mark within a cell becomes U+2028, because a real block break would tear the row
    // apart.
    QTest::newRow("paragraphs inside a cell stay in the row")
        << QByteArray("\\pard\\intbl A\\par A2\\cell B\\cell\\row\\pard") << QString::fromUtf16(u"A\u2028A2\tB");
    // Bytes 80 and 93 are the euro sign and an opening quote in Windows-1252, where Latin-1 has
    // control codes.
    QTest::newRow("hex cp1252") << QByteArray("caf\\'e9 \\'80\\'93") << QString::fromUtf16(u"caf\u00E9 \u20AC\u201C");
    QTest::newRow("u with fallback") << QByteArray("\\u233?x") << QString::fromUtf16(u"\u00E9x");
    // A hex escape counts as one fallback character, not as four.
    QTest::newRow("u fallback as hex byte") << QByteArray("\\u8364\\'80x") << QString::fromUtf16(u"\u20ACx");
    QTest::newRow("uc0") << QByteArray("\\uc0\\u233 x") << QString::fromUtf16(u"\u00E9x");
    QTest::newRow("uc2") << QByteArray("\\uc2\\u233\\'e9\\'e9x") << QString::fromUtf16(u"\u00E9x");
    // Inside the group two characters are skipped, "ab". After it the count is back to one, so "c"
    // goes and "d" stays.
    QTest::newRow("uc is per group") << QByteArray("{\\uc2\\u233 ab}\\u233 cd")
                                     << QString::fromUtf16(u"\u00E9\u00E9d");
    // Three fallback characters are due but the group closes after one. The remaining two are
    // forgotten, otherwise "b" would be lost.
    QTest::newRow("brace ends fallback") << QByteArray("{\\uc3\\u233 a}b") << QString::fromUtf16(u"\u00E9b");
    // The parameter is a signed 16-bit number: -3913 + 65536 = 61623, which is U+F0B7.
    QTest::newRow("negative u") << QByteArray("\\u-3913?") << QString::fromUtf16(u"\uF0B7");
    // The values become D83D and DE00, two halves that have to be joined across the fallback
    // between them into U+1F600.
    QTest::newRow("surrogate pair joined") << QByteArray("\\u-10179?\\u-8704?!")
                                           << QString::fromUtf16(u"\U0001F600!");
    // Half a pair cannot stand in a valid string, so U+FFFD takes its place.
    QTest::newRow("lone high surrogate") << QByteArray("\\u-10179?x") << QString::fromUtf16(u"\uFFFDx");
    QTest::newRow("lone low surrogate") << QByteArray("x\\u-8704?") << QString::fromUtf16(u"x\uFFFD");
    // Carriage return and line feed are dropped however they are spelled, and U+2029 arrives as
    // U+2028, so an escaped character cannot start a new block.
    QTest::newRow("control characters dropped") << QByteArray("a\\'0d\\'0a\\u13?b\\u8233?c")
                                                << QString::fromUtf16(u"ab\u2028c");
    // -257 + 65536 is 65279, or U+FEFF, which must not be dropped as a byte order mark in
    // mid-text.
    QTest::newRow("zero-width no-break space kept") << QByteArray("a\\u-257?b") << QString::fromUtf16(u"a\uFEFFb");
    // Long literal runs, with the bytes that end or change them at varying offsets.
    QTest::newRow("long runs")
        << QByteArray("abcdefghijklmnopqrstuvwxyz0123456789\\{ABCDEFGHIJKLMNOPQRST\r\nUVWXYZ0123456789abcdef"
                      "\xe9ghijklmnopqrstuvwxyz\\}0123456789ABCDEFGHIJKLMNOPQ\x80\x7f\tz")
        << QString::fromUtf16(u"abcdefghijklmnopqrstuvwxyz0123456789{ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdef"
                              u"\u00E9ghijklmnopqrstuvwxyz}0123456789ABCDEFGHIJKLMNOPQ\u20AC\u007F\tz");
    // Byte CF is a Cyrillic letter inside the group and a Latin one after it, so the code page has
    // to change back with the font.
    QTest::newRow("long run in a font of another code page")
        << QByteArray("{\\f3 0123456789abcdefghij\xcf\xf0klmnopqrstuvwxyz0123456789}0123456789abcdefghij\xcf")
        << QString::fromUtf16(u"0123456789abcdefghij\u041F\u0440klmnopqrstuvwxyz01234567890123456789abcdefghij\u00CF");
    // The pending half must be settled before the long run is added, not after it or inside it.
    QTest::newRow("long run after a lone high surrogate")
        << QByteArray("\\u-10179?0123456789abcdefghijklmnop") << QString::fromUtf16(u"\uFFFD0123456789abcdefghijklmnop");
    // The lead byte comes from an escape and the trail byte is literal; both have to reach the
    // same decoder to form one character.
    QTest::newRow("hex bytes then literal bytes") << QByteArray("{\\f4 \\'82\xa0\\'82\xa2}")
                                                  << QString::fromUtf16(u"\u3042\u3044");
    // A malformed \' takes its two digit places and gives nothing.
    QTest::newRow("escape without hex digits") << QByteArray("a\\'?? b") << "a b";
    QTest::newRow("escape with one hex digit") << QByteArray("a\\'e? b") << "a b";
    // The two places stop short of a brace. If the escape swallowed it, the group would not close.
    QTest::newRow("escape cut by a brace") << QByteArray("{a\\'}b{c\\'4}d") << "abcd";
    // A backslash is not taken as a digit place either, so \par and \tab keep their effect.
    QTest::newRow("escape cut by a control word") << QByteArray("a\\'\\par b\\'4\\tab c")
                                                  << "a\nb\tc";
    QTest::newRow("malformed escape as u fallback") << QByteArray("\\u945\\'?? b")
                                                    << QString::fromUtf16(u"\u03B1 b");
    // Text boxes: the old drawing object's and the shape's, each once, as paragraphs of their own.
    QTest::newRow("old-style text box")
        << QByteArray("before\\par{\\*\\do\\dobxcolumn\\dobypara\\dptxbx"
                      "{\\dptxbxtext\\pard box\\par}\\dpx0\\dpy0\\dpxsize100}after\\par")
        << "before\nbox\nafter";
    // The shape's text also comes in \shprslt, a second copy for older readers. Using one of them
    // keeps "inside" and "second" from appearing twice, and "tail" continues in a block after the
    // box.
    QTest::newRow("shape text box in a paragraph")
        << QByteArray("anchor {\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 202}}"
                      "{\\shptxt \\pard inside\\par second}}"
                      "{\\shprslt{\\*\\do\\dptxbx{\\dptxbxtext\\pard inside\\par second}}}}tail\\par")
        << "anchor \ninside\nsecond\ntail";
    // In a table the box's paragraph ends become U+2028, like those of the cell, so "A", the box
    // and "more" remain in one row.
    QTest::newRow("text box in a table cell stays in the row")
        << QByteArray("\\trowd\\cellx1000\\cellx2000\\pard\\intbl A{\\shp{\\*\\shpinst{\\shptxt \\pard box\\par two}}}"
                      "more\\cell{\\shp{\\*\\shpinst{\\shptxt \\pard B\\par}}}\\cell\\row\\pard D\\par")
        << QString::fromUtf16(u"A\u2028box\u2028two\u2028more\tB\u2028\nD");
    // A box inside a header stays hidden with it, and a starred \shptxt outside a shape is skipped
    // like any such group.
    QTest::newRow("text box in a skipped destination")
        << QByteArray("{\\header {\\shp{\\*\\shpinst{\\shptxt hidden}}}}{\\*\\shptxt stray}x") << "x";
}

void tst_RtfReader::text()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QTextDocument doc;
    QCOMPARE(read(wrap(body), doc), expected);
}

void tst_RtfReader::codePages_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // This row brings its own header, because wrap() fixes the document code page at 1252.
    QTest::newRow("ansicpg1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
                                 << QString::fromUtf16(u"\u041F\u0440\u0438\u0432\u0435\u0442");
    // The font's charset overrides the document's code page: 204 means Windows-1251.
    QTest::newRow("font charset 204") << wrap("\\f3 \\'cf\\'f0") << QString::fromUtf16(u"\u041F\u0440");
    QTest::newRow("font charset 161") << wrap("\\f7 \\'e1\\'e2") << QString::fromUtf16(u"\u03B1\u03B2");
    // Here the font names its code page directly with \cpg instead of a charset.
    QTest::newRow("font cpg 1250") << wrap("\\f6 \\'b9") << QString::fromUtf16(u"\u0105");
    // Charset 128 is Shift-JIS, so 82 A0 is one character, although it is written as two escapes.
    QTest::newRow("shift-jis pair") << wrap("\\f4 \\'82\\'a0\\'82\\'a2") << QString::fromUtf16(u"\u3042\u3044");
    // The same pairing for literal bytes: C4 E3 is one GBK character.
    QTest::newRow("gbk raw bytes") << wrap("\\f5 \xc4\xe3\xba\xc3") << QString::fromUtf16(u"\u4F60\u597D");
    QTest::newRow("symbol bullet") << wrap("\\f2\\'b7") << QString::fromUtf16(u"\u2022");
    // The Symbol font maps letters to its own signs, so "abpS" reads as alpha, beta, pi and
    // capital sigma.
    QTest::newRow("symbol letters") << wrap("\\f2 abpS") << QString::fromUtf16(u"\u03B1\u03B2\u03C0\u03A3");
    QTest::newRow("symbol hex bytes") << wrap("\\f2\\'b1\\'a5\\'d6\\'ae\\'22\\'7e\\'a0\\'e1\\'f1\\'d2\\'fe")
                                      << QString::fromUtf16(u"\u00B1\u221E\u221A\u2192\u2200\u223C\u20AC\u2329"
                                                            u"\u232A\u00AE\uF8FE");
    // The mapping follows the current font: "a" after the group is an ordinary letter, the "b"
    // after \f2 is a beta and the one after \f0 is a "b" again.
    QTest::newRow("symbol run ends with its group")
        << wrap("x{\\f2 0123456789abcdefghijklmnopq\\'61}a\\f2 b\\f0 b")
        << QString::fromUtf16(u"x0123456789\u03B1\u03B2\u03C7\u03B4\u03B5\u03C6\u03B3\u03B7\u03B9"
                              u"\u03D5\u03BA\u03BB\u03BC\u03BD\u03BF\u03C0\u03B8\u03B1a\u03B2b");
    // The name is matched without regard to case or a trailing space, and \fcharset0 does not
    // prevent it.
    QTest::newRow("symbol by name, whatever the charset")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fnil symbol;}{\\f1\\fcharset0 Symbol ;}}p\\f1 W}")
        << QString::fromUtf16(u"\u03C0\u03A9");
    // Charset 2 alone does not select the Symbol mapping: "J" stays a letter, while B7 still reads
    // as a bullet.
    QTest::newRow("other symbol fonts keep their bytes")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset2 Wingdings;}}\\f0 J\\'b7}") << QString::fromUtf16(u"J\u2022");
    QTest::newRow("back to ansi font") << wrap("{\\f3 \\'e9}\\'e9") << QString::fromUtf16(u"\u0439\u00E9");
    QTest::newRow("mac") << QByteArray("{\\rtf1\\mac \\'8e}") << QString::fromUtf16(u"\u00E9");
    // 77777 is no code page, so the bytes are read as Windows-1252 instead of being lost.
    QTest::newRow("unknown code page falls back to 1252")
        << QByteArray("{\\rtf1\\ansi\\ansicpg77777 \\'e9\\'80}") << QString::fromUtf16(u"\u00E9\u20AC");
}

void tst_RtfReader::codePages()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument doc;
    QCOMPARE(read(rtf, doc), expected);
}

void tst_RtfReader::symbolFontChart()
{
    // Every letter and every byte from 0xA1 up is a character of the font's own, never its
    // Latin-1 letter; only digits, some punctuation, the empty places and the two signs both
    // charts share (degree, plus-minus) keep their byte.
    QByteArray body = "\\f2 ";
    // Writes 0x20 to 0xFE as escapes, two digits each. 0xFF is left out.
    for (int b = 0x20; b < 0xFF; ++b)
        body += "\\'" + QByteArray::number(b, 16);
    QTextDocument doc;
    const QString text = read(wrap(body), doc);
    // One character per byte is what makes the index b - 0x20 valid in the loop and the checks
    // below.
    QCOMPARE(text.size(), 0xFF - 0x20);
    for (int b = 0x20; b < 0xFF; ++b) {
        const char16_t c = text.at(b - 0x20).unicode();
        const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        // These places have no sign of their own in the chart, so they are exempt from the
        // comparison.
        const bool empty = b == 0x7F || (b >= 0x80 && b < 0xA0) || b == 0xF0;
        const bool shared = b == 0xB0 || b == 0xB1;
        if (letter || (b > 0xA0 && !empty && !shared))
            QVERIFY2(c != b, qPrintable(QString::number(b, 16)));
    }
    // Spot checks of exact values, since the loop just shows that a byte was changed, not that it
    // became the right sign.
    QCOMPARE(text.at(0x57 - 0x20), QChar(0x03A9));   // W
    QCOMPARE(text.at(0x60 - 0x20), QChar(0xF8E5));
    QCOMPARE(text.at(0xA4 - 0x20), QChar(0x2044));
    QCOMPARE(text.at(0xE5 - 0x20), QChar(0x2211));
    QCOMPARE(text.at(0xF2 - 0x20), QChar(0x222B));
}

void tst_RtfReader::charFormat_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("expected");

    QTest::newRow("bold") << QByteArray("{\\b bold}") << "bold" << "b";
    // A parameter of 0 switches an attribute off; without one it is switched on.
    QTest::newRow("bold off") << QByteArray("\\b x\\b0 y") << "y" << "";
    // Closing a group brings back the character state from before it, without any "off" words.
    QTest::newRow("group restores") << QByteArray("{\\b\\i in}out") << "out" << "";
    QTest::newRow("italic") << QByteArray("{\\i it}") << "it" << "i";
    QTest::newRow("underline") << QByteArray("{\\ul u}") << "u" << "u";
    // The dump has a single letter for underline, so a double one reads "u" as well.
    QTest::newRow("double underline") << QByteArray("{\\uldb d}") << "d" << "u";
    QTest::newRow("ulnone") << QByteArray("{\\ul\\ulnone n}") << "n" << "";
    QTest::newRow("strike") << QByteArray("{\\strike s}") << "s" << "s";
    // \plain clears the colours and the highlight along with the styles.
    QTest::newRow("plain resets") << QByteArray("\\b\\i\\ul\\cf1\\highlight2\\plain p") << "p" << "";
    // The number is an index into the header's colour table, where entry 1 is red.
    QTest::newRow("colour") << QByteArray("{\\cf1 red}") << "red" << "fg=#ff0000";
    // Entry 0 is empty, so no colour is set and the text stays automatic rather than becoming
    // black.
    QTest::newRow("automatic colour") << QByteArray("{\\cf0 auto}") << "auto" << "";
    // The table ends at index 2, so 9 leaves the colour unset.
    QTest::newRow("colour out of range") << QByteArray("{\\cf9 out}") << "out" << "";
    // This row and the next two cover the three control words that end up as a background colour.
    QTest::newRow("highlight") << QByteArray("{\\highlight2 hl}") << "hl" << "bg=#0000ff";
    QTest::newRow("cb") << QByteArray("{\\cb1 cb}") << "cb" << "bg=#ff0000";
    QTest::newRow("chcbpat") << QByteArray("{\\chcbpat2 cp}") << "cp" << "bg=#0000ff";
    QTest::newRow("highlight0 clears") << QByteArray("\\highlight1 a\\highlight0 z") << "z" << "";
    QTest::newRow("superscript") << QByteArray("x{\\super 2}") << "2" << "sup";
    QTest::newRow("subscript") << QByteArray("H{\\sub 2}O") << "2" << "sub";
    // The order of the result is fixed by attrs(), not by the order of the control words.
    QTest::newRow("several") << QByteArray("{\\b\\i\\ul\\strike\\cf2\\highlight1 all}") << "all"
                             << "b i u s fg=#0000ff bg=#ff0000";
}

void tst_RtfReader::charFormat()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, needle);
    QFETCH(QString, expected);
    QTextDocument doc;
    QVERIFY(ReadRtf(wrap(body), doc).Ok);
    QCOMPARE(rtftest::attrsAt(doc, needle), expected);
}

void tst_RtfReader::fontAndSize()
{
    QTextDocument doc;
    // \fs counts half points: 31 gives 15.5 and 18 gives 9. Without \fs the size is 12, and \plain
    // returns to that and to the \deff font.
    QVERIFY(ReadRtf(wrap("default {\\f1\\fs31 mono}{\\fs18 small}\\plain plain"), doc).Ok);
    QCOMPARE(rtftest::attrsAt(doc, "default", true), "Arial 12pt");
    QCOMPARE(rtftest::attrsAt(doc, "mono", true), "Courier New 15.5pt");
    QCOMPARE(rtftest::attrsAt(doc, "small", true), "Arial 9pt");
    QCOMPARE(rtftest::attrsAt(doc, "plain", true), "Arial 12pt");

    // A font table without inner groups, and a name in the font's own code page.
    QVERIFY(ReadRtf("{\\rtf1\\deff1{\\fonttbl\\f0 Times;\\f1\\fcharset204 \\'d2\\'e5\\'ec\\'e0;}x\\f0 y}", doc).Ok);
    // The name's bytes D2 E5 EC E0 are decoded with the font's own charset 204. As \deff1 makes it
    // the default, "x" has it without any \f.
    QCOMPARE(rtftest::attrsAt(doc, "x", true), QString::fromUtf16(u"\u0422\u0435\u043C\u0430 12pt"));
    QCOMPARE(rtftest::attrsAt(doc, "y", true), "Times 12pt");
}

void tst_RtfReader::paragraphFormat_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("expected");

    QTest::newRow("centre") << QByteArray("\\qc x\\par") << "x" << "C";
    QTest::newRow("right") << QByteArray("\\qr x\\par") << "x" << "R";
    QTest::newRow("justify") << QByteArray("\\qj x\\par") << "x" << "J";
    QTest::newRow("pard resets") << QByteArray("\\qc a\\par\\pard b\\par") << "b" << "L";
    // Paragraph format persists from one \par to the next until \pard clears it.
    QTest::newRow("carries over without pard") << QByteArray("\\qr a\\par b\\par") << "b" << "R";
    // The alignment is part of the group's state too, so it ends with the brace even though \par
    // came before that.
    QTest::newRow("group restores") << QByteArray("{\\qc a\\par}b\\par") << "b" << "L";
    // At 96 dpi a pixel is 15 twips: 300 gives 20, 150 gives 10, -75 gives -5, 30 gives 2 and 45
    // gives 3.
    QTest::newRow("indents and spacing") << QByteArray("\\li300\\ri150\\fi-75\\sb30\\sa45 x\\par") << "x"
                                         << "L li=20 ri=10 fi=-5 sb=2 sa=3";
    // With \slmult1 the value counts 240ths of a line: 360 / 240 is 150 percent, Qt's type 1.
    QTest::newRow("proportional line spacing") << QByteArray("\\sl360\\slmult1 x\\par") << "x" << "L lh=150/1";
    // A negative value means exactly that height: 300 twips are 20 pixels, with type 2, fixed.
    QTest::newRow("exact line spacing") << QByteArray("\\sl-300\\slmult0 x\\par") << "x" << "L lh=20/2";
    // The positive value is a minimum, type 3, so the sign alone separates this row from the one
    // above.
    QTest::newRow("at least line spacing") << QByteArray("\\sl300\\slmult0 x\\par") << "x" << "L lh=20/3";
    QTest::newRow("page break before") << QByteArray("a\\par\\pagebb b\\par") << "b" << "L pagebb";
    // \page both splits the paragraph and puts the break on the new block, the same result as
    // \pagebb.
    QTest::newRow("page break") << QByteArray("a\\page b\\par") << "b" << "L pagebb";
}

void tst_RtfReader::paragraphFormat()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, needle);
    QFETCH(QString, expected);
    QTextDocument doc;
    QVERIFY(ReadRtf(wrap(body), doc).Ok);
    QCOMPARE(rtftest::blockAt(doc, needle), expected);
}

void tst_RtfReader::hyperlinkField()
{
    QTextDocument doc;
    // The first address contains a space, so the quotes have to delimit it. The second uses the \l
    // switch, whose backslash is doubled in RTF, and names a place within the document.
    QVERIFY(ReadRtf(wrap("see {\\field{\\*\\fldinst {HYPERLINK \"https://example.org/a b\"}}"
                         "{\\fldrslt {\\ul\\cf2 the site}}} and {\\field{\\*\\fldinst HYPERLINK \\\\l \"top\"}"
                         "{\\fldrslt back}} end"),
                    doc).Ok);
    QCOMPARE(rawText(doc), "see the site and back end");
    QCOMPARE(rtftest::attrsAt(doc, "the site"), "u fg=#0000ff href=https://example.org/a b");
    // A local target becomes a fragment address, "#top".
    QCOMPARE(rtftest::attrsAt(doc, "back"), "href=#top");
    // The link has to end with its field, or the rest of the paragraph would become clickable.
    QCOMPARE(rtftest::attrsAt(doc, " end"), "");
}

void tst_RtfReader::textBoxes()
{
    // The box keeps its own character and paragraph formats; the anchor paragraph goes on after it.
    QTextDocument doc;
    // The box is centred by its own \pard\qc while the paragraph around it is right-aligned, so a
    // format that leaks either way shows up below.
    QVERIFY(ReadRtf(wrap("\\pard\\qr anchor {\\shp{\\*\\shpinst{\\shptxt \\pard\\qc {\\b bold} box\\par last}}}"
                         "tail\\par"),
                    doc).Ok);
    QCOMPARE(rawText(doc), "anchor \nbold box\nlast\ntail");
    QCOMPARE(rtftest::attrsAt(doc, "bold"), "b");
    // The bold group ends inside the box, so the rest of that line must be plain.
    QCOMPARE(rtftest::attrsAt(doc, " box"), "");
    QCOMPARE(rtftest::blockAt(doc, "anchor"), "R");
    QCOMPARE(rtftest::blockAt(doc, "bold box"), "C");
    QCOMPARE(rtftest::blockAt(doc, "last"), "C");
    // The text after the box gets its right alignment back without a new \pard.
    QCOMPARE(rtftest::blockAt(doc, "tail"), "R");
}

namespace {

// Two lists: a bullet list and a numbered one starting at 3 with ")" whose second level is
// lower-case letters; the override table maps \ls1 and \ls2 onto them.
const QByteArray kListTables =
    "{\\*\\listtable"
    "{\\list\\listtemplateid7{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}}"
    "{\\listlevel\\levelnfc23{\\leveltext\\'01o;}{\\levelnumbers;}}\\listid10}"
    "{\\list{\\listlevel\\levelnfc0\\levelstartat3{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'03(\\'01);}{\\levelnumbers\\'02;}}{\\listname Numbers;}\\listid20}}"
    "{\\listoverridetable{\\listoverride\\listid10\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid20\\listoverridecount0\\ls2}}";

} // namespace

void tst_RtfReader::paragraphSequence()
{
    // Neighbouring paragraphs that share or differ in block format, opening format and list,
    // each block with its own character format (what typing at its start takes).
    QTextDocument doc;
    // The third paragraph has no text and the fourth switches italics off first, so both depend on
    // the format in force at the paragraph's start.
    QVERIFY(ReadRtf(wrap(kListTables +
                         "\\pard one {\\b bold} one\\par"
                         "{\\b two} plain\\par"
                         "\\i\\par"
                         "\\i0 four\\par"
                         "\\pard\\qc centred\\par"
                         "{\\cf1 also} centred\\par"
                         "\\pard\\ls1\\ilvl0 item\\par"
                         "{\\b item}\\par"
                         "\\pard after\\par "
                         "same\\page "
                         "broken\\par"
                         "\\pard\\ls1\\ilvl0 again\\par"
                         "\\pard\\qc last"),
                    doc)
                .Ok);
    QStringList blocks;
    // Reads the block's own character format, which dump() shows for empty blocks but not for
    // those with text.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << "[" + rtftest::blockDesc(b) + "]{" + rtftest::attrs(b.charFormat(), doc, false) + "}";
    // Thirteen blocks. The second is "b" because its text opens in bold, although it goes on
    // plain.
    const QStringList expected = {
        "[L]{}", "[L]{b}", "[L]{i}", "[L]{}", "[C]{}", "[C]{fg=#ff0000}", "[L list=disc/1]{}",
        "[L list=disc/1]{b}", "[L]{}", "[L]{}", "[L pagebb]{}", "[L list=disc/1]{}", "[C]{}",
    };
    QCOMPARE(blocks.join(" "), expected.join(" "));
    // The same document by its fragments: one format at the start of a block must not spread over
    // the rest of the line.
    QCOMPARE(rtftest::dump(doc, false),
             "[L]{}one {b}bold{} one\n"
             "[L]{b}two{} plain\n"
             "[L]{i}\n"
             "[L]{}four\n"
             "[C]{}centred\n"
             "[C]{fg=#ff0000}also{} centred\n"
             "[L list=disc/1]{}item\n"
             "[L list=disc/1]{b}item\n"
             "[L]{}after\n"
             "[L]{}same\n"
             "[L pagebb]{}broken\n"
             "[L list=disc/1]{}again\n"
             "[C]{}last");
    // Blocks are looked up by number, from 0, as "item" occurs twice.
    const auto listOf = [&](int n) { return doc.findBlockByNumber(n).textList(); };
    QVERIFY(listOf(6));
    QCOMPARE(listOf(7), listOf(6));
    // Block 11 returns to \ls1 after four paragraphs outside the list and must rejoin it, which
    // gives the count of 3 below.
    QCOMPARE(listOf(11), listOf(6));
    QCOMPARE(listOf(6)->count(), 3);
}

void tst_RtfReader::listTable()
{
    QTextDocument doc;
    // The first item carries marker text as well as \ls1; that text must not show in the result.
    QVERIFY(ReadRtf(wrap(kListTables +
                         "\\pard{\\listtext\\f2\\'b7\\tab}\\ls1\\ilvl0\\fi-360\\li720 a\\par"
                         "{\\listtext\\f2\\'b7\\tab}b\\par"
                         "\\pard\\ls1\\ilvl1\\fi-360\\li1440 deep\\par"
                         "\\pard plain\\par"
                         "\\pard\\ls2\\fi-360\\li1000 one\\par two\\par"
                         "\\pard\\ls2\\ilvl1\\li1440 sub\\par"
                         "\\pard\\ls2 three\\par"
                         "\\pard\\ls99 unknown\\par"),
                    doc)
                .Ok);
    QCOMPARE(rawText(doc), "a\nb\ndeep\nplain\none\ntwo\nsub\nthree\nunknown");
    QCOMPARE(rtftest::blockAt(doc, "a"), "L list=disc/1");
    // \ilvl counts from 0 and the Qt indent from 1, so level 1 gives 2. The bullet text "o"
    // selects the circle.
    QCOMPARE(rtftest::blockAt(doc, "deep"), "L list=circle/2");
    QCOMPARE(rtftest::blockAt(doc, "plain"), "L");
    // \li beyond the list's own indent stays as a margin.
    QCOMPARE(rtftest::blockAt(doc, "one"), "L li=18.6667 list=decimal/1 start=3 suf=)");
    // A list level accounts for 48 pixels. \li1440 is 96, used up by two levels, so no li is
    // shown, while \li1000 above is 66.67 and leaves 18.6667. The text around the level's
    // placeholder becomes prefix and suffix.
    QCOMPARE(rtftest::blockAt(doc, "sub"), "L list=alpha/2 pre=( suf=)");
    // An \ls without an override entry still makes a list item, with a plain bullet.
    QCOMPARE(rtftest::blockAt(doc, "unknown"), "L list=disc/1");

    // Items of one list share a QTextList even when other paragraphs come between.
    const auto listOf = [&](const char* t) { return doc.find(t).block().textList(); };
    QCOMPARE(listOf("a"), listOf("b"));
    QCOMPARE(listOf("one"), listOf("three"));
    QVERIFY(listOf("a") != listOf("one"));
    // "one", "two" and "three"; the sub-item belongs to a separate list object.
    QCOMPARE(listOf("one")->count(), 3);
    // Item numbers count from 0, so the third item is 2 although "sub" stands in between.
    QCOMPARE(listOf("one")->itemNumber(doc.find("three").block()), 2);
}

void tst_RtfReader::listLevelsRestart()
{
    QTextDocument doc;
    // Two main items, each followed by sub-items of the same \ls at level 1.
    QVERIFY(ReadRtf(wrap(kListTables + "\\pard\\ls2\\ilvl0 x1\\par\\pard\\ls2\\ilvl1 s1\\par s2\\par"
                                       "\\pard\\ls2\\ilvl0 x2\\par\\pard\\ls2\\ilvl1 t1\\par"),
                    doc)
                .Ok);
    const auto listOf = [&](const char* t) { return doc.find(t).block().textList(); };
    // Sub-items do not interrupt the level above them, so numbering goes on from x1 to x2.
    QCOMPARE(listOf("x1"), listOf("x2"));
    QCOMPARE(listOf("s1"), listOf("s2"));
    QVERIFY(listOf("t1") != listOf("s1"));   // a new run of sub-items counts from the start
}

void tst_RtfReader::listTablesLaterInText()
{
    // Tables that come after list paragraphs count for the paragraphs after them: here \ls1
    // becomes a list whose level has no numbering, which makes plain paragraphs.
    QTextDocument doc;
    // The second pair of tables gives \ls1 a new meaning between the two paragraphs that use it.
    QVERIFY(ReadRtf(wrap(kListTables + "\\pard\\ls1\\ilvl0 x\\par"
                                       "{\\*\\listtable{\\list{\\listlevel\\levelnfc255{\\leveltext\\'00;}}\\listid77}}"
                                       "{\\*\\listoverridetable{\\listoverride\\listid77\\ls1}}"
                                       "\\pard\\ls1\\ilvl0 y\\par"),
                    doc)
                .Ok);
    QCOMPARE(rawText(doc), "x\ny");
    // The paragraph already read keeps the bullet it had under the first tables.
    QCOMPARE(rtftest::blockAt(doc, "x"), "L list=disc/1");
    QCOMPARE(rtftest::blockAt(doc, "y"), "L");
}

void tst_RtfReader::olderParagraphNumbering()
{
    QTextDocument doc;
    // Here the numbering is described in a \pn group in the paragraph itself instead of a table.
    // "second" and "n2" have no such group and take over the one before, as no \pard intervenes.
    QVERIFY(ReadRtf(wrap("\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}"
                         "\\fi-720\\li720 first\\par{\\pntext\\f2\\'B7\\tab}second\\par"
                         "\\pard plain\\par"
                         "\\pard{\\pntext 4)\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart4\\pnlcltr"
                         "{\\pntxta )}}\\fi-720\\li720 n1\\par{\\pntext 5)\\tab}n2\\par"
                         "\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}d1\\par"),
                    doc)
                .Ok);
    QCOMPARE(rawText(doc), "first\nsecond\nplain\nn1\nn2\nd1");
    QCOMPARE(rtftest::blockAt(doc, "first"), "L list=disc/1");
    QCOMPARE(rtftest::blockAt(doc, "plain"), "L");
    // \pnlcltr gives lower-case letters, \pnstart4 the start and \pntxta the suffix.
    QCOMPARE(rtftest::blockAt(doc, "n1"), "L list=alpha/1 start=4 suf=)");
    // The dot is Qt's default suffix and is not reported as one that was set.
    QCOMPARE(rtftest::blockAt(doc, "d1"), "L list=decimal/1");
    const auto listOf = [&](const char* t) { return doc.find(t).block().textList(); };
    QCOMPARE(listOf("first"), listOf("second"));
    QCOMPARE(listOf("n1"), listOf("n2"));
    // A \pard followed by a new \pn group starts another list, even right after the previous one.
    QVERIFY(listOf("n2") != listOf("d1"));
}

void tst_RtfReader::replacesContentAndUndo()
{
    QTextDocument doc;
    doc.setPlainText("old text\nmore");
    // An edit through a cursor puts something on the undo stack; the next line makes sure of it,
    // or the later check would prove nothing.
    QTextCursor(&doc).insertText("typed ");
    QVERIFY(doc.isUndoAvailable());
    QVERIFY(ReadRtf(wrap("new"), doc).Ok);
    QCOMPARE(rawText(doc), "new");
    // Undo must not lead back to the text from before the read.
    QVERIFY(!doc.isUndoAvailable());
    // Undo may be switched off during the read, but has to be on again afterwards.
    QVERIFY(doc.isUndoRedoEnabled());
}

void tst_RtfReader::badInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << false << "";
    QTest::newRow("not rtf") << QByteArray("hello world") << false << "";
    // The missing braces make the read fail, yet the text up to the end is kept.
    QTest::newRow("truncated") << QByteArray("{\\rtf1 abc{\\b def") << false << "abcdef";
    // Input that stops within an escape adds nothing for the unfinished part.
    QTest::newRow("truncated in escape") << QByteArray("{\\rtf1 abc\\'") << false << "abc";
    QTest::newRow("truncated after backslash") << QByteArray("{\\rtf1 abc\\") << false << "abc";
    // The length far exceeds the data, so the skip has to stop at the end of the input.
    QTest::newRow("bin past the end") << QByteArray("{\\rtf1 a\\bin999999999 xyz}") << false << "a";
    // The brace that closes the outermost group ends the document, and what follows is not looked
    // at.
    QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}junk") << true << "a";
    QTest::newRow("leading whitespace") << QByteArray("\r\n {\\rtf1 a}") << true << "a";
    QTest::newRow("huge parameters") << QByteArray("{\\rtf1\\fs99999999999999999\\cf-99999999999\\uc-5\\u99999999999 a"
                                                   "\\li-2147483648 b\\par}")
                                     << true << QString::fromUtf16(u"\uFFFFab");
    // Font, colour, list and level all point to entries that do not exist. The text is read as
    // usual and the result is still Ok.
    QTest::newRow("missing table entries") << QByteArray("{\\rtf1\\f12\\cf7\\ls3\\ilvl20 x\\par}") << true << "x";
    // The length is passed because the constructor would otherwise stop at the NUL. The byte
    // itself is dropped from the text.
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b}", 11) << true << "ab";
}

void tst_RtfReader::badInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    QTextDocument doc;
    const TRtfReadResult r = ReadRtf(rtf, doc);
    QCOMPARE(r.Ok, ok);
    // An error message is present exactly when Ok is false.
    QCOMPARE(r.Error.isEmpty(), ok);
    QCOMPARE(rawText(doc), expected);
}

void tst_RtfReader::deepNesting()
{
    // Deep enough that a reader calling itself for each group would risk running out of stack.
    const int n = 100000;
    QTextDocument doc;

    const QByteArray balanced = "{\\rtf1 a" + QByteArray(n, '{') + "\\b deep" + QByteArray(n, '}') + " z}";
    TRtfReadResult r = ReadRtf(balanced, doc);
    // Too much nesting is reported as an error, but the text inside and after the groups is still
    // read.
    QVERIFY(!r.Ok);
    QVERIFY(r.Error.contains("nested"));
    // The " z" shows that the closing braces were matched correctly, even those beyond the limit.
    QCOMPARE(rawText(doc), "adeep z");
    QCOMPARE(rtftest::attrsAt(doc, "z"), "");   // the state came back out of the overflow

    // Both problems at once: the groups nest too deeply and are not closed before the input ends.
    r = ReadRtf("{\\rtf1 a" + QByteArray(n, '{') + "b", doc);
    QVERIFY(!r.Ok);
    QCOMPARE(rawText(doc), "ab");
}

void tst_RtfReader::fuzz()
{
    // A sample that reaches most of the reader: tables of every kind, lists, fields, \bin, \u.
    const QByteArray sample = wrap(
        kListTables +
        "{\\stylesheet{\\s0 Normal;}}{\\info{\\title x}}"
        "\\pard\\qc\\li100 {\\b\\i\\ul\\cf1\\highlight2 Bold}\\u8364?\\u-10179?\\u-8704?\\'e9\\f3\\'cf\\f4\\'82\\'a0\\par"
        "\\pard\\ls1\\ilvl0 item\\par\\pard\\ls2\\ilvl1 sub\\par"
        "\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}n\\par"
        "{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}"
        "{\\pict\\bin4 {}{}}{\\*\\x{\\y}}\\trowd\\pard\\intbl a\\cell b\\cell\\row"
        "{\\upr{a}{\\*\\ud{b}}}\\emdash\\~\\tab\\line\\page end\\par");
    // The same document is reused for the reads that follow, so each one also has to replace
    // whatever the damaged input before it left behind.
    QTextDocument doc;
    // The sample must be valid by itself, or the changes below would start from input that is
    // rejected early.
    QVERIFY(ReadRtf(sample, doc).Ok);

    // The fixed seed makes a run repeatable: a failing round comes up again with the same bytes.
    std::mt19937 rng(20240607);
    // Every truncation point.
    for (int cut = 0; cut < sample.size(); ++cut)
        ReadRtf(sample.left(cut), doc);
    // Random byte changes, biased towards RTF's own syntax characters.
    static const char syntax[] = "{}\\'*0123456789-;? abu";
    for (int round = 0; round < 1500; ++round) {
        QByteArray m = sample;
        // Between one and eight bytes are changed per round. Few edits leave most of the structure
        // intact, so damage reaches the inner parts of the reader.
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const int at = int(rng() % m.size());
            // About half of the changes pick from the syntax characters; the -1 leaves out the
            // string's terminating NUL. The rest can be any byte value.
            m[at] = (rng() % 2) ? syntax[rng() % (sizeof syntax - 1)] : char(rng() % 256);
        }
        // The result is ignored, because damaged input may be read or refused; the point is that
        // the call returns.
        ReadRtf(m, doc);
    }
    // Random bytes behind a valid header.
    for (int round = 0; round < 300; ++round) {
        QByteArray m = "{\\rtf1 ";
        // Between 0 and 1999 bytes, so a header with nothing behind it is possible as well.
        const int len = int(rng() % 2000);
        for (int i = 0; i < len; ++i)
            m += char(rng() % 256);
        ReadRtf(m, doc);
        // "{\rtf1 " is seven bytes long, so this reads the same random bytes without their header.
        ReadRtf(m.mid(7), doc);
    }
    QVERIFY(ReadRtf(sample, doc).Ok);   // still reads after all that
}

QTEST_MAIN(tst_RtfReader)
#include "tst_RtfReader.moc"
