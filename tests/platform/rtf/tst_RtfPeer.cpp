// Checked against a real word processor: LibreOffice converts the RTF we write to HTML (which
// QTextDocument then reads), and converts an HTML page of ours to RTF, which our reader reads.
// Each conversion takes seconds, so both directions are done once, in initTestCase.

#include <QtTest>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "RtfCodec.h"
#include "RtfDump.h"
#include "TestFiles.h"

using namespace penwell;

namespace {

// A false flag or an invalid colour leaves the property unset rather than setting it to "off", so
// the run keeps the document's defaults.
QTextCharFormat charFmt(bool b, bool i, bool u, bool s, QColor fg = {}, QColor bg = {})
{
    QTextCharFormat f;
    if (b) f.setFontWeight(QFont::Bold);
    if (i) f.setFontItalic(true);
    if (u) f.setFontUnderline(true);
    if (s) f.setFontStrikeOut(true);
    if (fg.isValid()) f.setForeground(fg);
    if (bg.isValid()) f.setBackground(bg);
    return f;
}

// The fresh format carries no list membership, which is why inserting a block with it also ends a
// list.
QTextBlockFormat aligned(Qt::Alignment a)
{
    QTextBlockFormat f;
    f.setAlignment(a);
    return f;
}

// What we write for LibreOffice to read.
void buildOurs(QTextDocument& doc)
{
    doc.setDefaultFont(QFont("DejaVu Sans", 11));
    QTextCursor c(&doc);
    c.insertText("Plain ", charFmt(false, false, false, false));
    c.insertText("boldword", charFmt(true, false, false, false));
    // The spaces between the words get an empty format, so that no attribute of the word before
    // spreads into the gap.
    c.insertText(" ", QTextCharFormat());
    c.insertText("italicword", charFmt(false, true, false, false));
    c.insertText(" ", QTextCharFormat());
    c.insertText("underword", charFmt(false, false, true, false));
    c.insertText(" ", QTextCharFormat());
    c.insertText("strikeword", charFmt(false, false, false, true));
    c.insertText(" ", QTextCharFormat());
    c.insertText("redword", charFmt(false, false, false, false, QColor(0xff, 0, 0)));
    c.insertText(" ", QTextCharFormat());
    c.insertText("markedword", charFmt(false, false, false, false, {}, QColor(0xff, 0xff, 0)));
    // The empty character format matters: the insertText() calls without a format take the
    // cursor's current one, which would still hold the yellow background of "markedword".
    c.insertBlock(aligned(Qt::AlignHCenter), QTextCharFormat());
    c.insertText("Centred line");
    c.insertBlock(aligned(Qt::AlignRight), QTextCharFormat());
    c.insertText("Right line");
    c.insertBlock(aligned(Qt::AlignLeft), QTextCharFormat());
    // One line mixes an accented Latin letter, the euro sign, Cyrillic and Chinese, so no single
    // 8-bit code page could carry it.
    c.insertText(QString::fromUtf16(u"Unicode caf\u00E9 \u20AC \u041F\u0440\u0438\u0432\u0435\u0442 \u4E2D\u6587"));
    c.insertBlock(aligned(Qt::AlignLeft), QTextCharFormat());
    c.insertText("apple");
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    // createList() makes the current block, "apple", the first item. The insertBlock() without
    // arguments that follows copies the block format and with it the membership, so "pear" becomes
    // the second.
    c.createList(bullets);
    c.insertBlock();
    c.insertText("pear");
    c.insertBlock(aligned(Qt::AlignLeft), QTextCharFormat());
    c.insertText("first");
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    c.createList(numbers);
    c.insertBlock();
    c.insertText("second");
    // Leaves the numbered list again, so that "The end" can be checked as a paragraph outside any
    // list.
    c.insertBlock(aligned(Qt::AlignLeft), QTextCharFormat());
    c.insertText("The end");
}

// What LibreOffice reads as HTML and writes as RTF for us to read.
const char* const kPeerHtml =
    "<!DOCTYPE html>\n"
    "<html><head><meta charset=\"utf-8\"></head><body>\n"
    "<p>Plain <b>boldword</b> <i>italicword</i> <u>underword</u> <s>strikeword</s>\n"
    "<span style=\"color:#ff0000\">redword</span> <span style=\"background:#ffff00\">markedword</span>\n"
    "<span style=\"font-size:16pt\">bigword</span> <a href=\"https://example.org/x\">linkword</a></p>\n"
    "<p align=\"center\">Centred line</p>\n"
    "<p align=\"right\">Right line</p>\n"
    "<p align=\"justify\">Justified line</p>\n"
    "<ul><li>apple</li><li>pear</li></ul>\n"
    "<ol><li>first</li><li>second</li></ol>\n"
    "<p>Unicode café € Привет 中文</p>\n"
    "<p>The end</p>\n"
    "</body></html>\n";

} // namespace

// Qt Test runs initTestCase() before the two test slots. It fills the members once, and the slots
// then just inspect them, so neither slot depends on the other having run.
class tst_RtfPeer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void peerReadsOurs();
    void weReadPeers();

private:
    // Runs one soffice conversion and returns true when it exits normally with code 0. The result
    // lands in the "out" folder of m_dir under the input's base name: ours.rtf becomes
    // out/ours.html.
    bool convert(const QStringList& extra, const QString& to, const QString& file);

    // Holds the two input files, the LibreOffice profile and the output folder, and is removed
    // together with the test object.
    QTemporaryDir m_dir;
    QString m_soffice;
    QTextDocument m_ours;
    // The HTML is kept as text as well, because the strike-out check has to look at the tags.
    QString m_peerHtml;
    QTextDocument m_peerView;   // our RTF as LibreOffice understood it
    QTextDocument m_peerRtf;    // LibreOffice's RTF as we read it
    // Stored in initTestCase() and judged in weReadPeers(), so a failed read is reported by the
    // test that concerns reading.
    TRtfReadResult m_peerResult;
};

bool tst_RtfPeer::convert(const QStringList& extra, const QString& to, const QString& file)
{
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    // With both channels merged, the readAll() in the warning below also shows what soffice wrote
    // to its error output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList args = QStringList {"--headless", "--norestore", "--nologo",
                                          "-env:UserInstallation=file://" + m_dir.filePath("profile")} +
                             extra + QStringList {"--convert-to", to, "--outdir", m_dir.filePath("out"), file};
    p.start(m_soffice, args);
    // The limit is four minutes. A program that could not be started ends up in this branch too,
    // as waitForFinished() then returns false.
    if (!p.waitForFinished(240000)) {
        p.kill();
        // Waits for the killed process to be gone before p is destroyed.
        p.waitForFinished();
        qWarning() << "soffice did not finish";
        return false;
    }
    if (p.exitCode() != 0)
        qWarning() << "soffice:" << p.readAll();
    // The exit code means something only after a normal exit, so both are required; a crash counts
    // as failure whatever the code says.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void tst_RtfPeer::initTestCase()
{
    m_soffice = QStandardPaths::findExecutable("soffice");
    // A missing LibreOffice fails the test rather than skipping it, so the comparison cannot drop
    // out unnoticed.
    QVERIFY2(!m_soffice.isEmpty(), "LibreOffice (soffice) is missing; scripts/install-deps installs it");
    QVERIFY(m_dir.isValid());

    buildOurs(m_ours);
    // Both inputs must be on disk before the conversions below start.
    QVERIFY(testfiles::write(m_dir.filePath("ours.rtf"), WriteRtf(m_ours)));
    QVERIFY(testfiles::write(m_dir.filePath("peer.html"), kPeerHtml));

    QVERIFY(convert({}, "html", m_dir.filePath("ours.rtf")));
    // The import filter is named explicitly instead of leaving soffice to choose one for an HTML
    // file.
    QVERIFY(convert({"--infilter=HTML (StarWriter)"}, "rtf", m_dir.filePath("peer.html")));

    const QByteArray html = testfiles::read(m_dir.filePath("out/ours.html"));
    // An exit code of 0 does not prove that a file was written, so the output is checked as well.
    QVERIFY2(!html.isEmpty(), "LibreOffice wrote no HTML");
    m_peerHtml = QString::fromUtf8(html);
    m_peerView.setHtml(m_peerHtml);

    const QByteArray rtf = testfiles::read(m_dir.filePath("out/peer.rtf"));
    QVERIFY2(rtf.startsWith("{\\rtf"), "LibreOffice wrote no RTF");
    // The result is not tested here; see weReadPeers().
    m_peerResult = ReadRtf(rtf, m_peerRtf);
}

void tst_RtfPeer::peerReadsOurs()
{
    const QTextDocument& doc = m_peerView;
    const QString text = doc.toPlainText();
    // Each paragraph we wrote has to turn up somewhere in the text LibreOffice produced. This is a
    // substring test, so it does not check the order or extra text.
    for (QTextBlock b = m_ours.begin(); b.isValid(); b = b.next())
        QVERIFY2(text.contains(b.text()), qPrintable("LibreOffice lost: " + b.text()));

    QCOMPARE(rtftest::attrsAt(doc, "Plain"), "");
    // The whole attribute string is compared, so this also fails when italics or a colour appear
    // beside the bold.
    QCOMPARE(rtftest::attrsAt(doc, "boldword"), "b");
    QCOMPARE(rtftest::attrsAt(doc, "italicword"), "i");
    QCOMPARE(rtftest::attrsAt(doc, "underword"), "u");
    // LibreOffice marks strike-out with <strike> around spans whose "text-decoration: none"
    // (our explicit underline off) Qt's HTML reader lets clear it, so look at the HTML itself.
    QVERIFY(QRegularExpression("<strike>((?!</strike>).)*strikeword", QRegularExpression::DotMatchesEverythingOption)
                .match(m_peerHtml)
                .hasMatch());
    QCOMPARE(rtftest::attrsAt(doc, "redword"), "fg=#ff0000");
    // Automatic colour after the red word comes back as explicit black.
    QVERIFY(QStringList({"bg=#ffff00", "fg=#000000 bg=#ffff00"}).contains(rtftest::attrsAt(doc, "markedword")));
    // Just the alignment letter is compared, since margins and line spacing that LibreOffice adds
    // would follow it in the description.
    QCOMPARE(rtftest::blockAt(doc, "Centred line").left(1), "C");
    QCOMPARE(rtftest::blockAt(doc, "Right line").left(1), "R");
    QCOMPARE(rtftest::blockAt(doc, "Plain").left(1), "L");

    const QTextList* fruit = doc.find("apple").block().textList();
    const QTextList* count = doc.find("first").block().textList();
    // Checked before the pointers are used below.
    QVERIFY2(fruit && count, "LibreOffice saw no lists");
    // Equal pointers mean that both paragraphs belong to one list object, not to two lists that
    // look alike.
    QCOMPARE(doc.find("pear").block().textList(), fruit);
    QCOMPARE(doc.find("second").block().textList(), count);
    // The counts catch stray items, such as a neighbouring paragraph pulled into the list.
    QCOMPARE(fruit->count(), 2);
    QCOMPARE(count->count(), 2);
    QCOMPARE(fruit->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(count->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(doc.find("The end").block().textList(), nullptr);
    // The marker text for old readers must not turn up as text of its own.
    QVERIFY(!text.contains(QChar(0x2022)));
    QVERIFY(!text.contains("1.\t"));
}

void tst_RtfPeer::weReadPeers()
{
    QVERIFY2(m_peerResult.Ok, qPrintable(m_peerResult.Error));
    const QTextDocument& doc = m_peerRtf;
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    // Comparing the complete list of blocks also checks their order and that no empty paragraphs
    // were added. The line breaks inside the first HTML paragraph come back as single spaces.
    QCOMPARE(blocks, QStringList({"Plain boldword italicword underword strikeword redword markedword bigword linkword",
                                  "Centred line", "Right line", "Justified line", "apple", "pear", "first",
                                  "second", QString::fromUtf16(u"Unicode caf\u00E9 \u20AC \u041F\u0440\u0438\u0432\u0435\u0442 \u4E2D\u6587"),
                                  "The end"}));

    QCOMPARE(rtftest::attrsAt(doc, "Plain"), "");
    QCOMPARE(rtftest::attrsAt(doc, "boldword"), "b");
    QCOMPARE(rtftest::attrsAt(doc, "italicword"), "i");
    QCOMPARE(rtftest::attrsAt(doc, "underword"), "u");
    QCOMPARE(rtftest::attrsAt(doc, "strikeword"), "s");
    QCOMPARE(rtftest::attrsAt(doc, "redword"), "fg=#ff0000");
    QCOMPARE(rtftest::attrsAt(doc, "markedword"), "bg=#ffff00");
    // Size is part of the description only with the font included; the family in front of it is
    // left open.
    QVERIFY(rtftest::attrsAt(doc, "bigword", true).endsWith(" 16pt"));
    // A partial match, so a colour or underline that comes with the link does not matter.
    QVERIFY(rtftest::attrsAt(doc, "linkword").contains("href=https://example.org/x"));

    QCOMPARE(rtftest::blockAt(doc, "Centred line").left(1), "C");
    QCOMPARE(rtftest::blockAt(doc, "Right line").left(1), "R");
    QCOMPARE(rtftest::blockAt(doc, "Justified line").left(1), "J");
    QCOMPARE(rtftest::blockAt(doc, "The end").left(1), "L");

    const auto listOf = [&](const char* t) { return doc.find(t).block().textList(); };
    // Two missing lists would compare equal below, and the style checks would dereference null, so
    // both must exist first.
    QVERIFY2(listOf("apple") && listOf("first"), "no lists read");
    QCOMPARE(listOf("pear"), listOf("apple"));
    QCOMPARE(listOf("second"), listOf("first"));
    // The bullets and the numbers must not have been merged into one list.
    QVERIFY(listOf("apple") != listOf("first"));
    QCOMPARE(listOf("apple")->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(listOf("first")->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(listOf("The end"), nullptr);
}

// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(tst_RtfPeer)
#include "tst_RtfPeer.moc"
