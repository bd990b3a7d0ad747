// The selection commands and the search as functions of text, without an editor.

#include "TextSearch.h"
#include "TextTransforms.h"

#include <QCollator>
#include <QtTest>

#include <bit>
#include <random>

using namespace penwell;

namespace {

// Draws from a script, by step: -1 stands for the largest value, n - 1; past its end, 0.
TDraws Scripted(QList<qsizetype> script)
{
    // The script is captured by value, so the source can be asked for the same step again and
    // answers the same, however many draws one call wants. With count 4 and step 1, a -1 gives 4 -
    // 1 - 0 - 1 = 2, the largest draw among the three left.
    return [script](qsizetype step, qsizetype count, quint32* out, qsizetype many) {
        for (qsizetype j = 0; j < many; ++j) {
            const qsizetype r = step + j < script.size() ? script[step + j] : 0;
            out[j] = quint32(r < 0 ? count - step - j - 1 : r);
        }
    };
}

QString FromDraws(const QString& text, const QList<qsizetype>& draws)
{
    return JumbleText(text, Scripted(draws));
}

// The generator comes in by reference, so each call takes its next source of draws and repeated
// calls on one text can differ.
QString Seeded(const QString& text, TJumbleGenerator& gen)
{
    return JumbleText(text, gen.Next());
}

// Splits a text at grapheme boundaries, so that tests compare what a reader sees as one character,
// whatever its number of UTF-16 units.
QStringList Characters(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    // The finder starts at 0, so the first boundary it gives is the end of the first character. It
    // answers -1 after the last one, which also ends the loop at once for an empty text.
    for (qsizetype to = finder.toNextBoundary(); to > 0; to = finder.toNextBoundary()) {
        out << text.mid(from, to - from);
        from = to;
    }
    return out;
}

// Characters made of several UTF-16 units stand here among plain ones: a letter with its combining
// mark, surrogate pairs, a joined sequence and CR LF. Code that works unit by unit would break
// them.
const QString kMixed = QString::fromUtf8("Caf\x65\xCC\x81 \xF0\x9F\x98\x80 \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"
                                         " \xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 \xED\x95\x9C x\r\ny");

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name then runs once for each row, with QFETCH reading the columns by name.
class tst_TextTransforms : public QObject {
    Q_OBJECT
private slots:
    void trims_data();
    void trims();
    void cases_data();
    void cases();
    void caseAgreesWithTheToolkitEverywhere();
    void lineLists_data();
    void lineLists();
    void sortFollowsTheCollator();
    void reverse_data();
    void reverse();
    void jumbleFollowsThePositionRule_data();
    void jumbleFollowsThePositionRule();
    void jumbleDrawsFirstTwiceAsOftenAndNeverTheLast();
    void jumbleKeepsCharactersWhole();
    void jumbleOrderMatchesTakingOneAtATime_data();
    void jumbleOrderMatchesTakingOneAtATime();
    void shiftRoundTrips_data();
    void shiftRoundTrips();
    void decryptEdges();
    void deleteBack_data();
    void deleteBack();
    void find_data();
    void find();
    void findIgnoringCaseAtEveryPlace();
    void replaceAll_data();
    void replaceAll();
};

void tst_TextTransforms::trims_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("all");
    // Only the two ends of the whole text are trimmed: the blanks around the inner line breaks
    // stay in all three results.
    QTest::newRow("three indented lines") << "  one  \n  two  \n  three \t\n" << "one  \n  two  \n  three \t\n"
                                          << "  one  \n  two  \n  three" << "one  \n  two  \n  three";
    // Codes 1 and 31 go like blanks, but 127 stays. As it stands last, it also shields the space
    // before it, and trimming the right side changes nothing.
    QTest::newRow("control characters") << QString("\x01\x1f x \x7f") << QString("x \x7f") << QString("\x01\x1f x \x7f")
                                        << QString("x \x7f");
    QTest::newRow("only blanks") << " \t\r\n" << "" << "" << "";
    // QString::trimmed would remove U+00A0, so it can't stand in for these functions.
    QTest::newRow("no-break space is no blank") << QString::fromUtf8("\xC2\xA0x ") << QString::fromUtf8("\xC2\xA0x ")
                                                << QString::fromUtf8("\xC2\xA0x") << QString::fromUtf8("\xC2\xA0x");
}

void tst_TextTransforms::trims()
{
    QFETCH(QString, text);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, all);
    QCOMPARE(TrimLeftText(text), left);
    QCOMPARE(TrimRightText(text), right);
    QCOMPARE(TrimText(text), all);
}

void tst_TextTransforms::cases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("title");
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    // Sentence case touches the first character of the text only: the word after the full stop
    // stays small. Title case starts anew after the blank.
    QTest::newRow("sentences") << "HELLO. WORLD" << "HELLO. WORLD" << "hello. world" << "Hello. world" << "Hello. World";
    // A comma starts a new word for title case even with no blank after it.
    QTest::newRow("comma joins words") << "the cat,the dog" << "THE CAT,THE DOG" << "the cat,the dog"
                                       << "The cat,the dog" << "The Cat,The Dog";
    // Neither a hyphen nor an apostrophe starts a word, hence One-two and It's rather than One-Two
    // and It'S.
    QTest::newRow("hyphen and apostrophe") << "one-two it's" << "ONE-TWO IT'S" << "one-two it's" << "One-two it's"
                                           << "One-two It's";
    // A line break starts a word for title case but no new sentence for sentence case.
    QTest::newRow("second line stays small") << "a b\nc d" << "A B\nC D" << "a b\nc d" << "A b\nc d" << "A B\nc D";
    // Sentence case looks at the very first character. Here that is a blank, so nothing gets a
    // capital, while title case still finds its words after the blanks and the semicolon.
    QTest::newRow("blank first: no capital") << " hello. X;y" << " HELLO. X;Y" << " hello. x;y" << " hello. x;y"
                                             << " Hello. X;Y";
    QTest::newRow("accents") << u("café ÉLAN;école") << u("CAFÉ ÉLAN;ÉCOLE") << u("café élan;école")
                             << u("Café élan;école") << u("Café Élan;École");
    // Upper case turns six characters into seven, so a result can't be written over its source
    // unit by unit.
    QTest::newRow("sharp s grows") << u("straße") << u("STRASSE") << u("straße") << u("Straße") << u("Straße");
    // This letter has three forms: small, capital and a title form of its own. A leading capital
    // must use the title form, not the upper-case one.
    QTest::newRow("digraph capitalises as one") << u("ǆungla") << u("ǄUNGLA") << u("ǆungla") << u("ǅungla")
                                                << u("ǅungla");
    // Title Case capitalises the small form: the dot stays a mark of its own.
    QTest::newRow("dotted capital I grows when small") << u("\xC4\xB0x") << u("\xC4\xB0X") << u("i\xCC\x87x") << u("\xC4\xB0x") << u("I\xCC\x87x");
    // These letters take two UTF-16 units each, so the case must be looked up for the whole code
    // point. Half a pair has no case.
    QTest::newRow("outside the first plane") << u("𐐨x 𐐨") << u("𐐀X 𐐀") << u("𐐨x 𐐨") << u("𐐀x 𐐨") << u("𐐀x 𐐀");
}

void tst_TextTransforms::cases()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(QString, sentence);
    QFETCH(QString, title);
    QCOMPARE(UpperCaseText(text), upper);
    QCOMPARE(LowerCaseText(text), lower);
    QCOMPARE(SentenceCase(text), sentence);
    QCOMPARE(TitleCase(text), title);
}

void tst_TextTransforms::caseAgreesWithTheToolkitEverywhere()
{
    // Every code point, side by side with others and between letters that have context rules
    // in some systems (final sigma), upper- and lower-cased as the toolkit does.
    for (char32_t from = 0; from < 0x110000; from += 256) {
        // One string holds the 256 code points of the block side by side, the other sets each of
        // them between letters.
        std::u32string plain, framed;
        for (char32_t cp = from; cp < from + 256; ++cp) {
            // Surrogates are no characters by themselves and can't stand in a UTF-32 string. Lone
            // ones are tested further down, in UTF-16.
            if (cp >= 0xD800 && cp < 0xE000)
                continue;
            plain += cp;
            // Each code point becomes "a", itself, a capital sigma and a blank, so the sigma ends
            // a word every time, the place where a context rule would show.
            framed += U"a";
            framed += cp;
            framed += U"\u03A3 ";
        }
        for (const std::u32string& u : {plain, framed}) {
            const QString text = QString::fromStdU32String(u);
            // The comparison is for a whole block, so a failure names its first code point and the
            // culprit is among the 256 from there.
            if (UpperCaseText(text) != text.toUpper() || LowerCaseText(text) != text.toLower())
                QFAIL(qPrintable(QStringLiteral("differs from U+%1 on").arg(uint(from), 4, 16, QLatin1Char('0'))));
        }
    }
    // Many letters that grow.
    const QString sharp = QString(200000, QChar(0xDF)) + "x";
    // The 200,001 units grow to 400,001, since each sharp s becomes two letters. A buffer sized
    // from the input would be far too small.
    QCOMPARE(UpperCaseText(sharp), sharp.toUpper());
    // A NUL, and lone surrogates among letters: kept as they are (the toolkit makes them
    // U+FFFD, or not, depending on the rest of the text).
    const auto text = [](std::initializer_list<char16_t> units) {
        // The length is passed because fromUtf16 without one would stop at the NUL.
        return QString::fromUtf16(units.begin(), qsizetype(units.size()));
    };
    const QString odd = text({u'a', 0, u'b', 0xD800, 0xE9, u'c', 0xDC00, 0x0130});
    // Neither surrogate has its partner beside it. Both must come through untouched while the
    // letters around them still change case.
    QCOMPARE(UpperCaseText(odd), text({u'A', 0, u'B', 0xD800, 0xC9, u'C', 0xDC00, 0x0130}));
    QCOMPARE(LowerCaseText(odd), text({u'a', 0, u'b', 0xD800, 0xE9, u'c', 0xDC00, u'i', 0x0307}));
}

void tst_TextTransforms::lineLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sorted");
    QTest::addColumn<QString>("numbered");    // with "-", from 1
    QTest::addColumn<QString>("unblanked");
    // Each line in a result ends with a break, even where the text had none after its last line.
    QTest::newRow("three lines") << "b\nA\nc" << "A\nb\nc\n" << "1-b\n2-A\n3-c\n" << "b\nA\nc\n";
    QTest::newRow("final break makes no line") << "x\ny\n" << "x\ny\n" << "1-x\n2-y\n" << "x\ny\n";
    // All three kinds of line break are understood, and the results use LF alone.
    QTest::newRow("CR LF and lone CR") << "y\r\nx\rz" << "x\ny\nz\n" << "1-y\n2-x\n3-z\n" << "y\nx\nz\n";
    // Blank lines are sorted and numbered like others. Removing them drops the line that holds
    // only spaces as well as the empty one, but the blanks inside a kept line stay, as in the last
    // one here.
    QTest::newRow("blank lines") << "a\n   \n\n\tb " << "\n\tb \n   \na\n" << "1-a\n2-   \n3-\n4-\tb \n"
                                 << "a\n\tb \n";
    // Lines that differ only in case are equal to the collator and keep the order they came in: A
    // before a, but b before B.
    QTest::newRow("case ignored both ways") << "b\nA\na\nB" << "A\na\nb\nB\n" << "1-b\n2-A\n3-a\n4-B\n"
                                            << "b\nA\na\nB\n";
    // No text means no lines, so not even a single break or a number comes out.
    QTest::newRow("empty selection") << "" << "" << "" << "";
    // A lone break is one empty line. It is sorted and numbered as such, and nothing is left once
    // blank lines go.
    QTest::newRow("only a break") << "\n" << "\n" << "1-\n" << "";
}

void tst_TextTransforms::lineLists()
{
    QFETCH(QString, text);
    QFETCH(QString, sorted);
    QFETCH(QString, numbered);
    QFETCH(QString, unblanked);
    QCollator collator;
    // The row on ignored case rests on this setting, which makes A and a compare as equal.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QCOMPARE(SortLines(text, collator, false), sorted);
    QCOMPARE(NumberLines(text, 1, QLatin1Char('-')), numbered);
    QCOMPARE(RemoveBlankLines(text), unblanked);
}

void tst_TextTransforms::sortFollowsTheCollator()
{
    // The locale is named so that the order of accented letters doesn't depend on the machine
    // running the test.
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString names = QString::fromUtf8("Fred\nzoé\nÉmile\nemile\nZoe\nbob");
    const QString asc = SortLines(names, collator, false);
    // The accented name sorts beside its plain form, not after every ASCII letter.
    const QStringList lines = asc.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.first(), QString("bob"));
    // By code unit, the capital É would come after every ASCII letter. Only its place before Fred
    // is checked, not its order against emile, which the collator decides.
    QVERIFY(lines.indexOf(QString::fromUtf8("Émile")) < lines.indexOf("Fred"));
    QVERIFY(lines.indexOf("Zoe") > lines.indexOf("Fred"));
    QVERIFY(lines.indexOf(QString::fromUtf8("zoé")) > lines.indexOf("Fred"));
    const QStringList desc = SortLines(names, collator, true).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(desc.last(), QString("bob"));
    // Either of the two zo names may come first, so just the two letters they share are compared.
    QCOMPARE(desc.first().toLower().left(2), QString("zo"));
    // A long list is keyed on two threads: the order is still the collator's, ties kept in
    // their order, both halves mixed together.
    QStringList many;
    // The three names alternate, so both halves of the list hold all of them. Since 3 and 977
    // share no factor, a line comes back after 2931 steps, which gives about ten copies of each.
    for (int i = 0; i < 30000; ++i)
        many << QString::fromUtf8(i % 3 == 0 ? "Émile %1" : i % 3 == 1 ? "emile %1" : "Zoé %1").arg(i % 977);
    QStringList expected = many;
    // The expected order comes from comparing the lines directly with the same collator, so sort
    // keys must give exactly what compare gives.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QCOMPARE(SortLines(many.join('\n'), collator, false), expected.join('\n') + '\n');
    // Numbers count on from the first, and from zero when asked.
    QCOMPARE(NumberLines("alpha\nbeta", 1, QLatin1Char('=')), QString("1=alpha\n2=beta\n"));
    QCOMPARE(NumberLines("x\ny", 0, QLatin1Char(' ')), QString("0 x\n1 y\n"));
}

void tst_TextTransforms::reverse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reversed");
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    QTest::newRow("ASCII, line breaks too") << "ab\ncd " << " dc\nba";
    // The literal is cut in two before the a, which is a hexadecimal digit and would otherwise be
    // read as part of the escape.
    QTest::newRow("combining mark stays on its letter") << u("ae\xCC\x81z") << u("ze\xCC\x81" "a");
    // Reversed by unit, the pair would end up low half first, which is not valid UTF-16.
    QTest::newRow("surrogate pair") << u("a😀b") << u("b😀a");
    // A flag is a pair of code points, matched up from the left. Reversing single code points
    // would pair them differently and show other flags, so each flag must move whole.
    QTest::newRow("family and flags") << u("👨‍👩 🇫🇷🇩🇪") << u("🇩🇪🇫🇷 👨‍👩");
    // CR LF counts as one character. Turned round to LF CR, it would make two line breaks out of
    // one.
    QTest::newRow("CR LF stays in order") << "a\r\nb" << "b\r\na";
    QTest::newRow("empty") << "" << "";
}

void tst_TextTransforms::reverse()
{
    QFETCH(QString, text);
    QFETCH(QString, reversed);
    QCOMPARE(ReverseText(text), reversed);
    // Reversing twice must restore the text, which holds only if no character is split and none
    // joins its new neighbour.
    QCOMPARE(ReverseText(ReverseText(kMixed)), kMixed);
}

void tst_TextTransforms::jumbleFollowsThePositionRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("draws");
    QTest::addColumn<QString>("jumbled");
    // r = 0 and r = 1 both take the first character; r = n - 1 the one before the last.
    QTest::newRow("always 0") << "abcd" << QList<qsizetype>{0, 0, 0, 0} << "abcd";
    QTest::newRow("always 1") << "abcd" << QList<qsizetype>{1, 1, 1, 0} << "abcd";
    // Traced: r = 3 of abcd takes c, r = 2 of abd takes b, r = 1 of ad takes a, and d is left,
    // giving cbad.
    QTest::newRow("always n - 1") << "abcd" << QList<qsizetype>{-1, -1, -1, -1} << "cbad";
    QTest::newRow("r = 2 then 0") << "abcd" << QList<qsizetype>{2, 0, 2, 0} << "bacd";
    // The ends are trimmed before the draws, so n starts at 3: r = 2 takes b, then a and c follow.
    QTest::newRow("blanks and breaks dropped") << "  abc\n" << QList<qsizetype>{2, 0, 0} << "bac";
    // The draws count whole characters: four here, though the text has six units. r = 3 takes x, r
    // = 2 then takes the emoji, and the accented letter and y follow.
    QTest::newRow("whole characters") << QString::fromUtf8("e\xCC\x81😀xy") << QList<qsizetype>{3, 2, 0, 0}
                                      << QString::fromUtf8("x😀e\xCC\x81y");
    // A text with nothing left after trimming is returned with its blanks rather than emptied.
    QTest::newRow("blank stays as it was") << " \n\t" << QList<qsizetype>{} << " \n\t";
}

void tst_TextTransforms::jumbleFollowsThePositionRule()
{
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, draws);
    QFETCH(QString, jumbled);
    QCOMPARE(FromDraws(text, draws), jumbled);
}

void tst_TextTransforms::jumbleDrawsFirstTwiceAsOftenAndNeverTheLast()
{
    // A fixed seed makes the counts below the same on each run, so the tolerance can't fail by
    // chance now and then.
    TJumbleGenerator gen(7);
    QHash<QChar, int> firsts;
    const int runs = 20000;
    for (int i = 0; i < runs; ++i) {
        const QString out = Seeded("abcde", gen);
        QCOMPARE(out.size(), 5);
        QCOMPARE(out.back(), QChar('e'));
        ++firsts[out.front()];
    }
    QCOMPARE(firsts.value('e'), 0);
    // With five characters r runs from 0 to 4. Both 0 and 1 take a, so its share is 2 in 5, or
    // 0.4, while b, c and d have 1 in 5 each. The margin of 0.02 is 400 of the 20000 runs.
    QVERIFY2(qAbs(firsts.value('a') / double(runs) - 0.4) < 0.02, qPrintable(QString::number(firsts.value('a'))));
    for (QChar c : {QChar('b'), QChar('c'), QChar('d')})
        QVERIFY(qAbs(firsts.value(c) / double(runs) - 0.2) < 0.02);
    // Two spaces, abc and a line break: c always stays last.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i)
        seen << Seeded("  abc\n", gen);
    // Of the six orders of abc only two can come up: r = 0 or 1 takes a, r = 2 takes b, and with
    // two left both possible draws take the first.
    QCOMPARE(seen, (QSet<QString>{"abc", "bac"}));
}

void tst_TextTransforms::jumbleKeepsCharactersWhole()
{
    TJumbleGenerator gen(1);
    // No flags here: two flags side by side would pair their halves anew.
    const QString pieces = QString::fromUtf8("Caf\x65\xCC\x81 \xF0\x9F\x98\x80 \xF0\x9F\x91\xA8\xE2\x80\x8D"
                                             "\xF0\x9F\x91\xA9 \xED\x95\x9C x\r\ny");
    QString big;
    // The copies come to over 50,000 characters, so a jumble of some size is tested, not just a
    // few draws.
    for (int i = 0; i < 3000; ++i)
        big += pieces + QString::number(i);
    const QString trimmed = TrimText(big);
    const QString out = Seeded(big, gen);
    // A surrogate pair torn apart would make the text invalid here.
    QVERIFY(out.isValidUtf16());
    QVERIFY(out != trimmed);
    QStringList a = Characters(trimmed), b = Characters(out);
    QCOMPARE(b.last(), a.last());
    // Once sorted, the two lists are equal only if the jumble lost, doubled and split no
    // character.
    a.sort();
    b.sort();
    QCOMPARE(b, a);
}

void tst_TextTransforms::shiftRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << "Hello, World!";
    QTest::newRow("lines and blanks at the ends") << "  one\n\ttwo  \n";
    QTest::newRow("beyond ASCII") << kMixed;
    QTest::newRow("control characters") << QString::fromLatin1("\x01\x7f\x1b[0m");
    // The 500 letters make the encrypted text long, so that it has room for line breaks of its
    // own.
    QTest::newRow("many lines of it") << QString(500, 'x') + kMixed;
}

void tst_TextTransforms::shiftRoundTrips()
{
    QFETCH(QString, text);
    const QString shifted = ShiftEncrypt(text);
    QVERIFY(shifted != text);
    // What an editor or a save could change is absent: no blank, no control character,
    // nothing beyond ASCII; only line breaks, which may come back as CR LF or not at all.
    for (QChar c : shifted)
        QVERIFY(c == u'\n' || (c.unicode() > 32 && c.unicode() < 127));
    // Decrypting must give back the blanks and breaks of the text itself, and ignore those that
    // the encrypted form was laid out with.
    QCOMPARE(ShiftDecrypt(shifted), text);
    QCOMPARE(ShiftDecrypt(QString(shifted).replace("\n", "\r\n")), text);
    QCOMPARE(ShiftDecrypt(QString(shifted).remove('\n')), text);
}

void tst_TextTransforms::decryptEdges()
{
    QCOMPARE(ShiftDecrypt(ShiftEncrypt("x")), QString("x"));
    QCOMPARE(ShiftDecrypt(ShiftEncrypt("x").left(1)), QString());   // one character: removed
    QCOMPARE(ShiftDecrypt(" \n "), QString());
    // Text that Encrypt did not write comes back as it was, never as garbage.
    const QString shifted = ShiftEncrypt(QString::fromUtf8("😀 ok"));
    // The samples are plain words, brackets put around, the first character cut off, letters made
    // small, and a character beyond ASCII in front. Each must be refused as a whole, not decrypted
    // in part.
    for (const QString& other : {QString("plain text"), "<" + shifted + ">", shifted.mid(1), shifted.toLower(),
                                 QString::fromUtf8("é") + shifted})
        QCOMPARE(ShiftDecrypt(other), other);
    // The shift is a shift: every byte moves by the same amount, so equal bytes stay equal.
    QCOMPARE(QByteArray::fromBase64(ShiftEncrypt("aaa").toLatin1()).toHex(), QByteArray("bbbbbb"));
}

void tst_TextTransforms::deleteBack_data()
{
    QTest::addColumn<QByteArray>("text");
    // The caret counts bytes of UTF-8, not characters, as the row beyond ASCII shows: its text has
    // ten characters and the caret stands at 12.
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("source");
    QTest::addColumn<QByteArray>("left");   // the text afterwards; unchanged means nothing removed
    // Deletion runs back from the caret to the nearest delimiter. In a memo the delimiter stays:
    // bytes 4 to 6 go.
    QTest::newRow("memo keeps the space") << QByteArray("foo bar") << 7 << false << QByteArray("foo ");
    QTest::newRow("source removes it") << QByteArray("foo bar") << 7 << true << QByteArray("foo");
    // The delimiter touches the caret, so nothing lies between them to remove.
    QTest::newRow("memo right after a space") << QByteArray("foo bar") << 4 << false << QByteArray("foo bar");
    // Only what stands before the caret counts. The blank after it is not a delimiter to stop at,
    // so none is found.
    QTest::newRow("source right before a space") << QByteArray("foo bar") << 3 << true << QByteArray("foo bar");
    // Without a delimiter nothing is removed, rather than everything back to the start.
    QTest::newRow("no delimiter") << QByteArray("foobar") << 6 << false << QByteArray("foobar");
    QTest::newRow("no delimiter, source") << QByteArray("foobar") << 6 << true << QByteArray("foobar");
    // A line break is no delimiter: the search passes it and stops at the blank after "one".
    QTest::newRow("crosses a line break") << QByteArray("one two\nthree") << 13 << false << QByteArray("one ");
    // The full stop is nearest to the caret, so the f alone goes and the delimiters further back
    // play no part.
    QTest::newRow("each delimiter") << QByteArray("a\"b'c-d,e.f") << 11 << false << QByteArray("a\"b'c-d,e.");
    QTest::newRow("memo, one character before") << QByteArray(" x") << 1 << false << QByteArray(" x");
    QTest::newRow("memo, one wide character") << QByteArray("\xC3\xA9-") << 2 << false << QByteArray("\xC3\xA9-");
    QTest::newRow("source at the start") << QByteArray(" x") << 0 << true << QByteArray(" x");
    // In source a delimiter right before the caret is removed by itself, where a memo would remove
    // nothing.
    QTest::newRow("source, one character before") << QByteArray(".xy") << 1 << true << QByteArray("xy");
    QTest::newRow("beyond ASCII") << QByteArray("caf\xC3\xA9 cr\xC3\xA8me") << 12 << false
                                  << QByteArray("caf\xC3\xA9 ");
}

void tst_TextTransforms::deleteBack()
{
    QFETCH(QByteArray, text);
    QFETCH(int, caret);
    QFETCH(bool, source);
    QFETCH(QByteArray, left);
    const std::optional<TTextRange> r = DeleteBackRange(text, caret, source);
    QByteArray after = text;
    if (r) {
        // A range must end exactly at the caret: text after it is never touched.
        QCOMPARE(r->Start + r->Length, qsizetype(caret));
        after.remove(r->Start, r->Length);
    }
    QCOMPARE(after, left);
}

void tst_TextTransforms::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("from");       // in characters
    QTest::addColumn<QString>("before"); // the text before the match; null when none
    QTest::addColumn<QString>("match");
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    QTest::newRow("exact") << "xxabcab" << "ab" << true << 0 << "xx" << "ab";
    QTest::newRow("exact from later") << "xxabcab" << "ab" << true << 3 << "xxabc" << "ab";
    // A null QString means that no match is expected. A match at the very start has "" instead,
    // which is empty but not null, so the two must not be swapped.
    QTest::newRow("case differs") << "xxABC" << "abc" << true << 0 << QString() << "";
    QTest::newRow("ignoring case") << "xxABC" << "aBc" << false << 0 << "xx" << "ABC";
    QTest::newRow("beyond ASCII, exact") << u("é café") << u("café") << true << 0 << u("é ") << u("café");
    // Starting at character 1 steps past the first É, so the match at 0 is out of reach and the
    // second word is found.
    QTest::newRow("beyond ASCII, ignoring case") << u("ÉCOLE école") << u("éCOLE") << false << 1 << u("ÉCOLE ")
                                                 << u("école");
    // The capital sharp s takes three bytes in UTF-8 and the small one two, so the match is longer
    // than the needle and its length must come from the text.
    QTest::newRow("capital sharp s") << u("STRAẞE") << u("straße") << false << 0 << "" << u("STRAẞE");
    QTest::newRow("longer in UTF-8 when folded") << u("xⱯy") << u("ɐ") << false << 0 << "x" << u("Ɐ");
    // Unicode case folding would make the long s an s, and the Kelvin sign a k. This search
    // deliberately keeps them apart.
    QTest::newRow("long s is no s") << u("ſ") << "s" << false << 0 << QString() << "";
    QTest::newRow("Kelvin is no k") << u("\xE2\x84\xAA") << "K" << false << 0 << QString() << "";
    QTest::newRow("empty never matches") << "abc" << "" << false << 0 << QString() << "";
    QTest::newRow("from past the end") << "abc" << "c" << true << 5 << QString() << "";
    QTest::newRow("needle longer than text") << "ab" << "abc" << false << 0 << QString() << "";
    QTest::newRow("at the very end") << "aaab" << "AB" << false << 0 << "aa" << "ab";
}

void tst_TextTransforms::find()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(int, from);
    QFETCH(QString, before);
    QFETCH(QString, match);
    const QByteArray bytes = text.toUtf8();
    // Find counts in bytes, so the start is measured as the UTF-8 size of the characters before
    // it. left() stops at the end of the text, so the excess is added: character 5 of "abc" gives
    // 3 + 2 = 5, truly past the end.
    const TMatch m = TTextFinder(needle, matchCase).Find(bytes, text.left(from).toUtf8().size() + qMax(0, from - int(text.size())));
    QCOMPARE(m.Found(), !before.isNull());
    if (m.Found()) {
        QCOMPARE(QString::fromUtf8(bytes.left(m.Start)), before);
        QCOMPARE(QString::fromUtf8(bytes.mid(m.Start, m.Length)), match);
    }
}

// The rule taken literally, one item at a time from a counting tree, for orders of any size.
std::vector<quint32> TakenOneAtATime(qsizetype count, const TDraws& draws)
{
    // The tree is 1-based: slot j counts the items still there among the j & -j items ending at j.
    // Slot 0 is not used.
    std::vector<qsizetype> tree(size_t(count) + 1, 0);
    for (qsizetype i = 1; i <= count; ++i)
        for (qsizetype j = i; j <= count; j += j & -j)
            ++tree[size_t(j)];
    std::vector<quint32> order;
    for (qsizetype n = count; n > 0; --n) {
        quint32 r = 0;
        // One draw is asked for at a time, numbered by the items already taken. The source must
        // therefore answer by step alone, whether it is asked singly or in blocks.
        draws(count - n, count, &r, 1);
        qsizetype k = r == 0 ? 1 : r, at = 0;   // 1-based rank of the item taken
        // Steps down through powers of two and skips each stretch that holds fewer than k items.
        // With four items and k = 2, steps 4 and 2 are refused and step 1 is taken, leaving at =
        // 1, the 0-based index of the second item.
        for (qsizetype step = qsizetype(std::bit_floor(size_t(count))); step; step >>= 1)
            if (at + step <= count && tree[size_t(at + step)] < k) {
                at += step;
                k -= tree[size_t(at)];
            }
        order.push_back(quint32(at));
        // Takes the item out of every slot that counts it, so that later ranks pass over it.
        for (qsizetype j = at + 1; j <= count; j += j & -j)
            --tree[size_t(j)];
    }
    return order;
}

void tst_TextTransforms::jumbleOrderMatchesTakingOneAtATime_data()
{
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<int>("draws");   // 0 random, 1 always the first, 2 always the largest
    // Around the sizes of a word, of a group of words and of the blocks of draws.
    for (qsizetype count : {1, 2, 63, 64, 65, 1000, 1023, 1024, 1025, 4096, 4097, 65536, 65537, 300001, 1200007})
        for (int draws : {0, 1, 2})
            QTest::addRow("%lld items, draws %d", qlonglong(count), draws) << count << draws;
}

void tst_TextTransforms::jumbleOrderMatchesTakingOneAtATime()
{
    QFETCH(qsizetype, count);
    QFETCH(int, draws);
    // The same draws are replayed for all three calls below. The generator is a temporary that
    // ends with this statement, so its draws must not depend on it afterwards.
    const TDraws drawing = draws == 1 ? Scripted({}) : draws == 2 ? Scripted(QList<qsizetype>(count, -1))
                                                                  : TJumbleGenerator(quint64(count)).Next();
    const std::vector<quint32> order = JumbleOrder(count, drawing);
    QVERIFY(order == TakenOneAtATime(count, drawing));
    // Units take the same way, each with its own value (as far as 16 bits tell them apart).
    const auto unitOf = [](quint32 item) { return QChar(char16_t(0x20 + item % 0xD000)); };
    const size_t size = size_t(count);
    // The values stay below the surrogates, at 0xD01F at most, and repeat after 53,248 items.
    std::vector<QChar> units(size), out(size);
    for (qsizetype i = 0; i < count; ++i)
        units[size_t(i)] = unitOf(quint32(i));
    JumbleUnits(units.data(), count, out.data(), drawing);
    // order holds the item taken at each step, so the unit at place i must be the one made for
    // that item.
    for (qsizetype i = 0; i < count; ++i)
        if (out[size_t(i)] != unitOf(order[size_t(i)]))
            QFAIL(qPrintable(QStringLiteral("unit %1 differs").arg(i)));
}

void tst_TextTransforms::findIgnoringCaseAtEveryPlace()
{
    // Long enough for the search to take the text sixteen bytes at a time, with near misses
    // (same first and last letters) before the match, wherever it stands.
    for (const QByteArray& needle : {QByteArray("NeEdLe"), QByteArray("@x"), QByteArray("Z")}) {
        // One finder serves all the places, so a search must leave nothing behind in it that would
        // change the next.
        const TTextFinder finder(QString::fromLatin1(needle), false);
        for (int at = 0; at + needle.size() <= 80; ++at) {
            QByteArray text(80, '.');
            text[79] = '`';   // the case bit of '@'
            // The near miss goes in only where it fits wholly before the match. A needle of one
            // letter has no second letter to spoil.
            if (needle.size() > 1 && at >= needle.size()) {
                QByteArray decoy = needle.toLower();
                decoy[1] = '#';
                text.replace(0, decoy.size(), decoy);
            }
            text.replace(at, needle.size(), needle.toUpper());
            const TMatch m = finder.Find(text, 0);
            QVERIFY2(m.Start == at && m.Length == needle.size(), qPrintable(text));
            // Starting one byte further on must find nothing, which shows that the match was the
            // only one.
            QVERIFY(!finder.Find(text, at + 1).Found());
        }
    }
}

void tst_TextTransforms::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("replaced");
    QTest::newRow("ignoring case") << "Aa" << "a" << "b" << false << "bb";
    QTest::newRow("matching case") << "Aa" << "a" << "b" << true << "Ab";
    // After a match the search goes on behind it: the first two letters become b and the third is
    // left alone.
    QTest::newRow("never overlapping") << "aaa" << "aa" << "b" << true << "ba";
    // Inserted text is not searched again. Otherwise each replacement would hold new matches and
    // the work would not end.
    QTest::newRow("replacement holds the text") << "a-a" << "a" << "aa" << true << "aa-aa";
    QTest::newRow("empty replacement") << "x1x2x" << "x" << "" << true << "12";
    QTest::newRow("empty text replaces nothing") << "abc" << "" << "z" << true << "abc";
    QTest::newRow("no match") << "abc" << "z" << "y" << true << "abc";
    QTest::newRow("beyond ASCII") << QString::fromUtf8("Ölé öl") << QString::fromUtf8("öl") << "oil" << false
                                  << QString::fromUtf8("oilé oil");
}

void tst_TextTransforms::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, with);
    QFETCH(bool, matchCase);
    QFETCH(QString, replaced);
    QCOMPARE(ReplaceEvery(text, find, with, matchCase), replaced);
    // From a later start, the part before it stays.
    const QByteArray bytes = ("#" + text).toUtf8();
    // The result is a stretch of the old bytes, From to To, with the text to put in its place. The
    // caller applies it, as done here.
    const TReplacedStretch r = ReplaceAllMatches(bytes, 1, TTextFinder(find, matchCase), with.toUtf8());
    QByteArray out = bytes;
    out.replace(r.From, r.To - r.From, r.Text);
    QCOMPARE(QString::fromUtf8(out), "#" + replaced);
}

// No application object is made, as nothing here needs a window or an event loop.
QTEST_APPLESS_MAIN(tst_TextTransforms)
#include "tst_TextTransforms.moc"
