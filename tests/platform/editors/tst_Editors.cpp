// The Scintilla editor layer: highlighters by tag, the keyword highlighter, HTML export,
// change marks, the page interface on both widget kinds, released key bindings and loading.

#include "BigText.h"
#include "EditFeed.h"
#include "EditorSetup.h"
#include "Highlighters.h"
#include "HtmlExport.h"
#include "KeywordLexer.h"
#include "LongLines.h"
#include "uEditorPage.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAction>
#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace penwell;
using Base = QsciScintillaBase;

namespace {

// Both arguments default to 0, so a message that takes none needs only its number. Text is passed
// as a pointer cast to long in the last argument.
long Send(QsciScintilla& e, unsigned int msg, unsigned long w = 0, long l = 0)
{
    return e.SendScintilla(msg, w, l);
}

// Searches the bytes of SaveText rather than a QString because Scintilla positions are byte
// offsets, so the index found can be passed on as it is. A needle that is not there gives -1,
// which matches no style, instead of quietly reading position 0. The styles read are only those
// set so far, so the tests send SCI_COLOURISE first.
int StyleAt(QsciScintilla& e, const QByteArray& needle, int from = 0)
{
    const QByteArray text = SaveText(&e);
    const int pos = int(text.indexOf(needle, from));
    return pos < 0 ? -1 : int(Send(e, Base::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
}

// Scintilla packs a colour as 0xBBGGRR with red in the lowest byte, the reverse of Qt's order.
// 0x0000FF therefore comes out as QColor(255, 0, 0).
QColor Fore(QsciScintilla& e, int style)
{
    const long bgr = Send(e, Base::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

// SCI_MARKERGET returns one bit for each marker number on the line, so a line with markers 1 and 3
// gives binary 1010. Testing a single bit lets a line carry other markers without disturbing the
// answer.
bool HasMarker(QsciScintilla& e, int line, int marker)
{
    return Send(e, Base::SCI_MARKERGET, static_cast<unsigned long>(line)) & (1 << marker);
}

} // namespace

// Each test builds its own widgets, so no text, highlighter or undo history passes from one to the
// next. The one thing shared is the static accessibility switch of TEditFeed, which the test that
// turns it on also turns off.
class TstEditors : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its rows by name: the function ending in _data runs first, and the
    // test then runs once for each row. Renaming one means renaming the other.
    void highlighterByTag_data();
    void highlighterByTag();
    void highlighterSurvivesLoad();
    void keywordHighlighter_data();
    void keywordHighlighter();
    void htmlExport();
    void changeMarks();
    void pageInterface_data();
    void pageInterface();
    void changedLines();
    void releasedKeys();
    void loadNormalisesAndWritesLines();
    void multiMegabyteSingleLine();
    void longLineRunsAndMeter();
    void longLinesAlternateTwoLookalikeStyles();
    void editsFarIntoABigTextAreToldAfterwards();
    void assistiveTechnologyGetsEveryEditAtOnce();
    void editsAfterALoadAreUndoableAndModify();
};

// The tag asked for and the tag reported differ in three rows: -1 clears to 0, and the unknown
// tags 42 and -7 both end at 14, HTML. An empty class name means no QsciLexer object, yet Inno
// still has Scintilla lexer 76 at work. Lexer 0 is Scintilla's container mode, in which the
// application does the styling, and 1 is its null lexer.
void TstEditors::highlighterByTag_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("expectedTag");
    QTest::addColumn<QString>("lexerClass");   // empty: no QsciLexer
    QTest::addColumn<int>("scintillaLexer");   // SCI_GETLEXER
    QTest::addColumn<QString>("language");

    QTest::newRow("none") << 0 << 0 << "" << 1 << "";
    QTest::newRow("clear -1") << -1 << 0 << "" << 1 << "";
    QTest::newRow("CTD") << 1 << 1 << "penwell::TKeywordLexer" << 0 << "CTD";
    QTest::newRow("C") << 2 << 2 << "QsciLexerCSharp" << 3 << "C#";
    QTest::newRow("C#") << 3 << 3 << "QsciLexerCSharp" << 3 << "C#";
    QTest::newRow("Inno") << 4 << 4 << "" << 76 << "";
    QTest::newRow("Lua") << 5 << 5 << "QsciLexerLua" << 15 << "Lua";
    QTest::newRow("Pascal") << 6 << 6 << "QsciLexerPascal" << 18 << "Pascal";
    QTest::newRow("Free Pascal") << 7 << 7 << "QsciLexerPascal" << 18 << "Pascal";
    QTest::newRow("batch") << 8 << 8 << "QsciLexerBatch" << 12 << "Batch";
    QTest::newRow("C++") << 9 << 9 << "QsciLexerCPP" << 3 << "C++";
    QTest::newRow("INI") << 10 << 10 << "QsciLexerProperties" << 9 << "Properties";
    QTest::newRow("wrenScript") << 11 << 11 << "penwell::TKeywordLexer" << 0 << "wrenScript";
    QTest::newRow("PascalScript") << 12 << 12 << "penwell::TKeywordLexer" << 0 << "PascalScript";
    QTest::newRow("XML") << 13 << 13 << "QsciLexerXML" << 5 << "XML";
    QTest::newRow("HTML") << 14 << 14 << "QsciLexerHTML" << 4 << "HTML";
    QTest::newRow("unknown 42 is HTML") << 42 << 14 << "QsciLexerHTML" << 4 << "HTML";
    QTest::newRow("unknown -7 is HTML") << -7 << 14 << "QsciLexerHTML" << 4 << "HTML";
}

// Runs one row on a fresh editor and looks at the result from three sides: the tag the editor
// remembers, the QsciLexer object attached to it, and the lexer number Scintilla itself reports.
// They can disagree, as Inno shows with a lexer number but no object.
void TstEditors::highlighterByTag()
{
    QFETCH(int, tag);
    QFETCH(int, expectedTag);
    QFETCH(QString, lexerClass);
    QFETCH(int, scintillaLexer);
    QFETCH(QString, language);

    QsciScintilla e;
    ConfigureSourceEditor(&e);
    SetHighlighter(&e, 9);   // something to replace
    SetHighlighter(&e, tag);
    QCOMPARE(HighlighterTag(&e), expectedTag);
    // Null is an expected result here, for no highlighter and for Inno. It is turned into an empty
    // string to match the row, and the language is compared only when there is an object to ask.
    QsciLexer* lexer = e.lexer();
    QCOMPARE(lexer ? QString::fromLatin1(lexer->metaObject()->className()) : QString(), lexerClass);
    if (lexer)
        QCOMPARE(QString::fromLatin1(lexer->language()), language);
    QCOMPARE(int(Send(e, Base::SCI_GETLEXER)), scintillaLexer);
    // only the editor's own highlighter lives on: the replaced one is gone
    QCOMPARE(e.findChildren<QsciLexer*>().size(), lexer ? 1 : 0);

    if (tag == 6 || tag == 7) {   // Free Pascal knows the ObjFPC words, Delphi mode does not
        // The cast holds because the class name was compared above and a mismatch would have ended
        // the test. The leading space in the searched words ties the match to the start of a word
        // in the space-separated list, so a longer word that merely ends in "helper" does not
        // count.
        const QByteArray words = static_cast<QsciLexerPascal*>(lexer)->keywords(1);
        QVERIFY(words.contains(" helper"));
        QCOMPARE(words.contains(" specialize"), tag == 7);
    }
}

// Covers both ways of highlighting: tag 4 works without a QsciLexer object and tag 9 with one. For
// each, the load has to leave the tag and Scintilla's lexer number in place, and the new text has
// to be styled by them.
void TstEditors::highlighterSurvivesLoad()
{
    QsciScintilla e;
    ConfigureSourceEditor(&e);
    SetHighlighter(&e, 4);
    QVERIFY(LoadText(&e, "[Setup]\nAppName=Demo\n; note\n", false));
    QCOMPARE(HighlighterTag(&e), 4);
    QCOMPARE(int(Send(e, Base::SCI_GETLEXER)), 76);
    // Scintilla styles text lazily, as it is needed for display, and this editor is never shown.
    // Colourising from 0 to -1, the end of the document, forces the styles that StyleAt is about
    // to read.
    Send(e, Base::SCI_COLOURISE, 0, -1);
    QCOMPARE(StyleAt(e, "[Setup]"), 4);   // Inno's section style
    QCOMPARE(StyleAt(e, "; note"), 1);    // and its comment style

    SetHighlighter(&e, 9);
    QVERIFY(LoadText(&e, "int x; // c\n", false));
    QCOMPARE(HighlighterTag(&e), 9);
    QCOMPARE(int(Send(e, Base::SCI_GETLEXER)), 3);
    Send(e, Base::SCI_COLOURISE, 0, -1);
    QCOMPARE(StyleAt(e, "int"), 5);        // C++ keyword
    QCOMPARE(StyleAt(e, "// c"), 2);       // C++ line comment
}

// A row names the first byte of its needle, and the style is checked at that byte alone. Where a
// needle occurs twice, "from" picks the one meant.
void TstEditors::keywordHighlighter_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("from");   // search the needle from this byte
    QTest::addColumn<int>("style");

    using L = TKeywordLanguage;
    const QByteArray ctd = "[B]Bold[/B] I said 42 times \"really\" [SPEECH]x[/SPEECH]\n";
    QTest::newRow("CTD tag word") << 1 << ctd << QByteArray("B]") << 0 << int(L::Keyword);
    // "B]" is at byte 1 in the opening tag and at byte 9 in "[/B]". Starting at 5 skips the first,
    // so this row tests the word after the slash.
    QTest::newRow("CTD closing tag word") << 1 << ctd << QByteArray("B]") << 5 << int(L::Keyword);
    QTest::newRow("CTD bracket") << 1 << ctd << QByteArray("[") << 0 << int(L::Symbol);
    QTest::newRow("CTD slash") << 1 << ctd << QByteArray("/") << 0 << int(L::Symbol);
    // The needle takes the space along so that it hits the lone "I" at byte 12, outside any
    // brackets. Only a word inside brackets may get the tag style.
    QTest::newRow("CTD prose I is no tag") << 1 << ctd << QByteArray("I ") << 0 << int(L::Default);
    QTest::newRow("CTD number") << 1 << ctd << QByteArray("42") << 0 << int(L::Number);
    QTest::newRow("CTD string") << 1 << ctd << QByteArray("\"really") << 0 << int(L::String);
    QTest::newRow("CTD string end") << 1 << ctd << QByteArray("y\"") << 0 << int(L::String);
    QTest::newRow("CTD long tag") << 1 << ctd << QByteArray("SPEECH") << 0 << int(L::Keyword);

    const QByteArray wren = "var x = nil; // note\nif Math then 'str' /* a\nb */ return 3.5\n";
    QTest::newRow("wren keyword") << 11 << wren << QByteArray("var") << 0 << int(L::Keyword);
    QTest::newRow("wren constant") << 11 << wren << QByteArray("nil") << 0 << int(L::Constant);
    QTest::newRow("wren object") << 11 << wren << QByteArray("Math") << 0 << int(L::Object);
    QTest::newRow("wren line comment") << 11 << wren << QByteArray("note") << 0 << int(L::Comment);
    QTest::newRow("wren block comment 2nd line") << 11 << wren << QByteArray("b */") << 0 << int(L::Comment);
    QTest::newRow("wren after block") << 11 << wren << QByteArray("return") << 0 << int(L::Keyword);
    QTest::newRow("wren decimal") << 11 << wren << QByteArray("3.5") << 0 << int(L::Number);
    // Upper case "VAR" must stay default text here, while the PascalScript rows expect "BEGIN" to
    // be a keyword. Case sensitivity belongs to the language and not to the highlighter as a
    // whole.
    QTest::newRow("wren case sensitive") << 11 << QByteArray("VAR") << QByteArray("VAR") << 0 << int(L::Default);

    // Two things open with a brace in this text: "{$" starts a preprocessor directive and a plain
    // "{" a comment that runs on to the next line. The rows keep them apart, and "#define" checks
    // the other spelling of a preprocessor line.
    const QByteArray ps = "{$IFDEF X}\nBEGIN { a\nstill } x := $FF; (* c *) Integer\n#define Y\nend.\n";
    QTest::newRow("PS preprocessor brace") << 12 << ps << QByteArray("IFDEF") << 0 << int(L::Preprocessor);
    QTest::newRow("PS keyword any case") << 12 << ps << QByteArray("BEGIN") << 0 << int(L::Keyword);
    QTest::newRow("PS brace comment over lines") << 12 << ps << QByteArray("still") << 0 << int(L::Comment);
    QTest::newRow("PS hex number") << 12 << ps << QByteArray("$FF") << 0 << int(L::Number);
    QTest::newRow("PS paren comment") << 12 << ps << QByteArray("c *)") << 0 << int(L::Comment);
    QTest::newRow("PS type") << 12 << ps << QByteArray("Integer") << 0 << int(L::Object);
    QTest::newRow("PS hash line") << 12 << ps << QByteArray("define") << 0 << int(L::Preprocessor);
    QTest::newRow("PS symbol") << 12 << ps << QByteArray(":=") << 0 << int(L::Symbol);
}

// The highlighter is set before the text is loaded, so the load also has to keep it. The whole
// text is then styled in one go, which lets constructs that span lines build up their state from
// the top.
void TstEditors::keywordHighlighter()
{
    QFETCH(int, tag);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, needle);
    QFETCH(int, from);
    QFETCH(int, style);

    QsciScintilla e;
    ConfigureSourceEditor(&e, 120);
    SetHighlighter(&e, tag);
    QVERIFY(LoadText(&e, text, false));
    Send(e, Base::SCI_COLOURISE, 0, -1);
    QCOMPARE(StyleAt(e, needle, from), style);
}

// Checks the export in two steps: first by searching the bytes for particular markup, then by
// having Python's HTML parser read the file back and comparing the visible text with the source.
void TstEditors::htmlExport()
{
    QsciScintilla e;
    e.setPalette(QPalette(Qt::black, Qt::white));   // light paper: colours as configured
    ConfigureSourceEditor(&e);
    SetHighlighter(&e, 1);
    // The configured look of the CTD highlighter reaches the styles.
    using L = TKeywordLanguage;
    const L ctd = L::Ctd();
    // Compares what Scintilla holds for each style with the language's own table. Bold is judged
    // by a threshold, so a weight of 400 counts as plain and 700 as bold, whichever sign it comes
    // with.
    for (int s : {int(L::Keyword), int(L::Number), int(L::String), int(L::Symbol)}) {
        QCOMPARE(Fore(e, s), ctd.Styles[s].Colour);
        const long weight = Send(e, Base::SCI_STYLEGETWEIGHT, s);   // Qt weights come negative
        QCOMPARE((weight < 0 ? -weight : weight) >= 600, ctd.Styles[s].Bold);
        QCOMPARE(Send(e, Base::SCI_STYLEGETITALIC, s) != 0, ctd.Styles[s].Italic);
    }

    SetHighlighter(&e, 9);
    // The text packs in what an export can get wrong: a tab, the characters < and & that need
    // escaping, a quoted string, two-byte UTF-8 letters, and a lone 0xFF, which is never valid in
    // UTF-8.
    QVERIFY(LoadText(&e, "int main() {\n\treturn a < b && s == \"x\"; // \xC3\xA9t\xC3\xA9 \xFF\n}\n", false));
    QByteArray html;
    QVERIFY(ExportHtml(&e, QStringLiteral("demo <1> & co"), html));
    QVERIFY(html.contains("<meta charset=\"utf-8\">"));
    QVERIFY(html.contains("<title>demo &lt;1&gt; &amp; co</title>"));
    // Differently styled parts sit in separate spans, so the expression is not contiguous in the
    // raw HTML. Removing the tags first joins it again while the entities stay as written. The
    // match stops before the quote, so it does not depend on how quotes are escaped.
    QVERIFY(QString::fromUtf8(html).remove(QRegularExpression("<[^>]*>")).contains("a &lt; b &amp;&amp; s == "));
    QVERIFY(html.contains("size=\"3\""));
    QVERIFY(html.contains("font-size: 13px"));
    QVERIFY(html.contains("Courier New"));
    QVERIFY(!html.contains("background"));
    QVERIFY(html.contains("\xC3\xA9t\xC3\xA9"));
    QVERIFY(!html.contains('\xFF'));                 // a stray byte becomes U+FFFD
    QVERIFY(html.contains("\xEF\xBF\xBD"));
    // "int" is in a span whose class has the keyword colour of the editor
    const int keyword = StyleAt(e, "int");
    // The class name is "s" followed by the Scintilla style number, so the style sheet and the
    // spans must agree on it. With the C++ keyword style 5 this looks for class "s5" and a rule
    // that starts with ".s5 { color: ".
    QVERIFY(html.contains("<span class=\"s" + QByteArray::number(keyword) + "\">int</span>"));
    QVERIFY(html.contains(".s" + QByteArray::number(keyword) + " { color: " +
                          Fore(e, keyword).name().toLatin1()));

    QByteArray untitled;
    QVERIFY(ExportHtml(&e, QString(), untitled));
    QVERIFY(untitled.contains("<title>Untitled</title>"));

    // A real HTML parser reads it, as strict UTF-8, and finds the title and the text.
    QTemporaryDir dir;
    QFile file(dir.filePath("out.html"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(html);
    file.close();
    // The parser keeps a stack of open tags, leaving out meta and br because they have no end tag.
    // Each end tag must match the top of the stack, and the stack must be empty at the end, which
    // proves the nesting. Text inside title and pre is collected with its entities decoded.
    const char* script =
        "import sys, html.parser\n"
        "class P(html.parser.HTMLParser):\n"
        "    def __init__(self):\n"
        "        super().__init__(); self.stack=[]; self.title=''; self.text=''\n"
        "    def handle_starttag(self, t, a):\n"
        "        if t not in ('meta', 'br'): self.stack.append(t)\n"
        "    def handle_endtag(self, t):\n"
        "        assert self.stack and self.stack[-1]==t, (t, self.stack)\n"
        "        self.stack.pop()\n"
        "    def handle_data(self, d):\n"
        "        if self.stack and self.stack[-1]=='title': self.title+=d\n"
        "        elif 'pre' in self.stack: self.text+=d\n"
        "p=P(); p.feed(open(sys.argv[1], encoding='utf-8', errors='strict').read()); p.close()\n"
        "assert p.stack == [], p.stack\n"
        "print(p.title); print(p.text.split('\\n')[1])\n";
    // Needs python3 on the path. A failed assertion or a byte that is not UTF-8 makes the script
    // exit with a non-zero code, and its error output becomes the failure message of the test.
    QProcess py;
    py.start("python3", {"-c", QString::fromLatin1(script), file.fileName()});
    QVERIFY(py.waitForFinished(30000));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    // The script prints the title and then the second line of the code, the one with all the
    // special characters. QStringList::value gives an empty string for a missing entry, so short
    // output fails the comparison instead of reading past the list.
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split('\n');
    QCOMPARE(out.value(0), QStringLiteral("demo <1> & co"));
    QCOMPARE(out.value(1), QString::fromUtf8("\treturn a < b && s == \"x\"; // été \xEF\xBF\xBD"));
}

// Follows the marks of single lines through an edit, a save, a second edit and a new load. The
// four lines end in a break, so Scintilla counts five, and the loop includes the empty last one.
void TstEditors::changeMarks()
{
    QsciScintilla e;
    ConfigureSourceEditor(&e);
    QVERIFY(LoadText(&e, "one\ntwo\nthree\nfour\n", false));
    for (int line = 0; line < 5; ++line)
        QVERIFY(!HasMarker(e, line, kChangedLineMarker));

    auto page = MakeScintillaPage(&e);
    page->Select(4, 3);           // "two"
    page->SetSelText("TWO\nand a half");
    QVERIFY(!HasMarker(e, 0, kChangedLineMarker));
    QVERIFY(HasMarker(e, 1, kChangedLineMarker));
    QVERIFY(HasMarker(e, 2, kChangedLineMarker));   // the inserted line
    QVERIFY(!HasMarker(e, 3, kChangedLineMarker));

    MarkSaved(&e);
    QVERIFY(!HasMarker(e, 1, kChangedLineMarker));
    QVERIFY(HasMarker(e, 1, kSavedLineMarker));
    QVERIFY(HasMarker(e, 2, kSavedLineMarker));
    QVERIFY(!HasMarker(e, 0, kSavedLineMarker));

    page->SetSelStart(page->Text().indexOf("four"));
    page->SetSelText("x");
    QVERIFY(HasMarker(e, 4, kChangedLineMarker));
    QVERIFY(HasMarker(e, 1, kSavedLineMarker));

    QVERIFY(LoadText(&e, "fresh\n", false));        // a load starts clean
    QCOMPARE(Send(e, Base::SCI_MARKERNEXT, 0, -1), -1L);

    // memos carry no marks
    QsciScintilla memo;
    ConfigureMemo(&memo, false);
    auto memoPage = MakeScintillaPage(&memo);
    memoPage->SetText("a\nb");
    QCOMPARE(Send(memo, Base::SCI_MARKERNEXT, 0, -1), -1L);
    QCOMPARE(memo.marginWidth(0), 0);
    QCOMPARE(memo.marginWidth(1), 0);
    QVERIFY(e.marginWidth(0) > 0);
}

void TstEditors::pageInterface_data()
{
    QTest::addColumn<bool>("rich");
    QTest::newRow("Scintilla") << false;
    QTest::newRow("QTextEdit") << true;
}

// Runs the same steps against both widget kinds, so callers can rely on one meaning of a position:
// an index into the QString that Text() returns. Scintilla itself counts UTF-8 bytes, so its page
// has to convert in both directions.
void TstEditors::pageInterface()
{
    QFETCH(bool, rich);
    QsciScintilla sci;
    QTextEdit textEdit;
    ConfigureMemo(&sci, true);
    auto page = rich ? MakeRichPage(&textEdit) : MakeScintillaPage(&sci);
    QCOMPARE(page->Widget(), rich ? static_cast<QWidget*>(&textEdit) : static_cast<QWidget*>(&sci));

    const QString text = QString::fromUtf8("h\xC3\xA9llo w\xC3\xB6rld \xF0\x9F\x98\x80 x\nzweite Zeile\n\xE2\x82\xAC!");
    page->SetText(QString(text).replace("\n", "\r\n"));   // any line break arrives as "\n"
    QCOMPARE(page->Text(), text);
    QCOMPARE(page->LineCount(), 3);
    QCOMPARE(page->LineText(1), QStringLiteral("zweite Zeile"));
    QCOMPARE(page->LineText(2), QString::fromUtf8("\xE2\x82\xAC!"));
    QCOMPARE(page->LineText(9), QString());

    struct Case { int start, length; const char* sel; };
    // The offsets count UTF-16 units. "zweite" starts at 17 here but at byte 21 in Scintilla,
    // since the é and the ö each add one byte and the emoji takes four bytes for its two units.
    const Case cases[] = {
        {6, 5, "w\xC3\xB6rld"},          // after a two-byte character
        {12, 2, "\xF0\x9F\x98\x80"},     // a surrogate pair is two positions
        {17, 6, "zweite"},               // second line
        {30, 2, "\xE2\x82\xAC!"},        // last line, to the end
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        page->Select(c.start, c.length);
        QCOMPARE(page->SelText(), QString::fromUtf8(c.sel));
        QCOMPARE(page->SelStart(), c.start);
        QCOMPARE(page->SelLength(), c.length);
        // Whatever the page reports must also cut the same piece out of Text(). This ties
        // SelStart, SelLength, SelText and Text together.
        QCOMPARE(page->Text().mid(page->SelStart(), page->SelLength()), page->SelText());
    }

    page->Select(6, 5);
    page->SetSelText(QString::fromUtf8("W\xC3\xA9lt\r\nneu"));
    QCOMPARE(page->SelLength(), 0);
    QCOMPARE(page->SelStart(), 6 + 8);
    QVERIFY(page->Text().startsWith(QString::fromUtf8("h\xC3\xA9llo W\xC3\xA9lt\nneu \xF0\x9F\x98\x80")));
    int line = -1, col = -1;
    page->CaretLineCol(line, col);
    QCOMPARE(line, 1);
    QCOMPARE(col, 3);

    page->SetSelStart(1000);               // past the end: the caret goes to the end
    QCOMPARE(page->SelStart(), int(page->Text().size()));
    QCOMPARE(page->SelLength(), 0);
    // Column 2 lies behind "hé", which is three bytes in UTF-8. The expected 2 shows that columns
    // count characters of the string as well, not bytes.
    page->SetSelStart(2);
    page->CaretLineCol(line, col);
    QCOMPARE(line, 0);
    QCOMPARE(col, 2);
    page->SelectAll();
    QCOMPARE(page->SelText(), page->Text());

    page->SetModified(false);
    QVERIFY(!page->Modified());
    page->SetModified(true);
    QVERIFY(page->Modified());
    page->SetModified(false);
    page->SetSelText("typed");
    QVERIFY(page->Modified());

    page->Clear();
    QCOMPARE(page->Text(), QString());
    QVERIFY(!page->Modified());
    QCOMPARE(page->SelStart(), 0);
}

// TakeChangedLines hands over the range of lines touched since the previous call together with the
// change in line count, and then starts afresh. A second call with no edit in between returns
// false.
void TstEditors::changedLines()
{
    QsciScintilla e;
    ConfigureMemo(&e, false);
    auto page = MakeScintillaPage(&e);
    QVERIFY(LoadText(&e, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9", true));
    int first = -1, last = -1, delta = 99;
    QVERIFY(page->TakeChangedLines(first, last, delta));   // first call: everything
    QCOMPARE(first, 0);
    QCOMPARE(last, 9);
    QVERIFY(!page->TakeChangedLines(first, last, delta));

    page->Select(page->Text().indexOf('5'), 1);
    page->SetSelText("five");
    QVERIFY(page->TakeChangedLines(first, last, delta));
    QCOMPARE(first, 5);
    QCOMPARE(last, 5);
    QCOMPARE(delta, 0);

    page->SetSelStart(page->Text().indexOf('7'));
    page->SetSelText("a\nb\n");             // two lines more at line 7
    page->Select(page->Text().indexOf("1\n"), 4);   // joins lines 1..3 into one
    page->SetSelText("x");
    QVERIFY(page->TakeChangedLines(first, last, delta));
    QCOMPARE(delta, 0);
    QCOMPARE(first, 1);
    QVERIFY(last >= 7);                     // the moved insertion is inside the range
    QCOMPARE(page->LineCount(), 10);

    QVERIFY(LoadText(&e, "a\nb\nc", true));  // a load replaces everything
    QVERIFY(page->TakeChangedLines(first, last, delta));
    QCOMPARE(first, 0);
    QCOMPARE(last, 2);
    QCOMPARE(delta, 3 - 10);
}

// A key bound in the editor is claimed there before a shortcut of the window can see it. The test
// therefore checks both sides: released keys do nothing in the editor, and Ctrl+U triggers the
// window's action.
void TstEditors::releasedKeys()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new QsciScintilla;
    layout->addWidget(editor);
    ConfigureSourceEditor(editor, 120);
    auto* lower = new QAction(&window);
    lower->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    window.addAction(lower);
    QSignalSpy fired(lower, &QAction::triggered);
    window.show();
    window.activateWindow();
    editor->setFocus();
    // Shortcuts and key events depend on an active window, so the keys may only be sent after this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto page = MakeScintillaPage(editor);
    page->SetText("Hello World\nsecond line");
    page->SetSelStart(3);
    const QString before = page->Text();
    const QKeyCombination keys[] = {
        Qt::CTRL | Qt::Key_U, Qt::CTRL | Qt::SHIFT | Qt::Key_U, Qt::CTRL | Qt::Key_L,
        Qt::CTRL | Qt::SHIFT | Qt::Key_L, Qt::CTRL | Qt::Key_T, Qt::CTRL | Qt::Key_D,
        Qt::CTRL | Qt::SHIFT | Qt::Key_T, Qt::CTRL | Qt::Key_BracketLeft,
        Qt::CTRL | Qt::Key_Slash};
    // Asking for the binding alone is not enough, so each key is also pressed and the text
    // compared. By Scintilla's defaults Ctrl+D, for example, would duplicate the line.
    for (QKeyCombination k : keys) {
        QVERIFY2(!EditorBindsKey(editor, QKeySequence(k)), qPrintable(QKeySequence(k).toString()));
        QTest::keyClick(editor, k.key(), k.keyboardModifiers());
        QCOMPARE(page->Text(), before);
    }
    QCOMPARE(fired.count(), 1);   // Ctrl+U reached the window's action

    // the plain editing keys stay with the editor
    for (QKeyCombination k : {Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_A,
                              Qt::CTRL | Qt::Key_Home, Qt::CTRL | Qt::Key_Left,
                              Qt::CTRL | Qt::Key_Backspace})
        QVERIFY2(EditorBindsKey(editor, QKeySequence(k)), qPrintable(QKeySequence(k).toString()));
    page->SetSelStart(5);
    QTest::keyClicks(editor, "!");
    QCOMPARE(page->Text(), QStringLiteral("Hello! World\nsecond line"));
    // One undo takes back exactly the typed "!", which shows that the editor still handles Ctrl+Z
    // and brings the text back to its starting state for the next steps.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(page->Text(), before);

    // keys of the window's commands can be taken from the editor one by one
    ReleaseKeys(editor, {QKeySequence(Qt::CTRL | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Up)});
    QVERIFY(!EditorBindsKey(editor, QKeySequence(Qt::CTRL | Qt::Key_Backspace)));
    QVERIFY(!EditorBindsKey(editor, QKeySequence(Qt::CTRL | Qt::Key_Up)));
    // With the caret behind "Hello", a bound Ctrl+Backspace would delete that word. The loop above
    // found the key bound, so the unchanged text shows that the release took effect on a live
    // editor.
    page->SetSelStart(5);
    QTest::keyClick(editor, Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(page->Text(), before);

    // Alt with a letter nobody owns types nothing; Alt+Backspace still undoes
    QTest::keyClick(editor, Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(editor, Qt::Key_7, Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(page->Text(), before);
    QTest::keyClicks(editor, "x");
    // Alt+Backspace has to remove the "x" typed just before. That keeps the rule against typing
    // with Alt from swallowing a real command.
    QTest::keyClick(editor, Qt::Key_Backspace, Qt::AltModifier);
    QCOMPARE(page->Text(), before);
}

void TstEditors::loadNormalisesAndWritesLines()
{
    QsciScintilla e;
    ConfigureMemo(&e, false);
    // The BOM is a literal of its own because "a" is a hex digit and would otherwise be read as
    // part of the escape \xBF. The load drops the BOM and turns CRLF, a lone CR and a lone LF each
    // into one "\n".
    QVERIFY(LoadText(&e, "\xEF\xBB\xBF" "a\r\nb\rc\n\r\n", true));
    QCOMPARE(SaveText(&e), QByteArray("a\nb\nc\n\n"));
    QVERIFY(!e.isModified());

    // CR and LF of one pair arriving in two blocks of a stream
    QByteArray big(4 * 1024 * 1024 - 1, 'x');
    // The CR is the last byte of the first 4 MiB and the LF the first byte after it. Taken as two
    // breaks they would give four lines instead of three. The lone CR at the very end has to
    // become a break too, although no byte follows to settle what it is.
    big += "\r\nend\r";
    QBuffer source(&big);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QVERIFY(LoadText(&e, source, true));
    QCOMPARE(e.lines(), 3);
    QCOMPARE(SaveText(&e).right(5), QByteArray("\nend\n"));

    struct Case { const char* text; const char* written; };
    // WriteLines ends each line with CRLF and adds the break that a last line lacks, so "a\nb" and
    // "a\nb\n" are written alike. An empty document writes nothing at all, while "a\n\n" keeps its
    // empty second line.
    for (const Case& c : {Case{"", ""}, Case{"x", "x\r\n"}, Case{"a\nb", "a\r\nb\r\n"},
                          Case{"a\nb\n", "a\r\nb\r\n"}, Case{"\n", "\r\n"}, Case{"a\n\n", "a\r\n\r\n"}}) {
        QVERIFY(LoadText(&e, QByteArray(c.text), true));
        QByteArray out;
        QBuffer sink(&out);
        QVERIFY(sink.open(QIODevice::WriteOnly));
        QVERIFY(WriteLines(&e, sink));
        QCOMPARE(out, QByteArray(c.written));
    }

    // a failing device leaves the editor as it was
    QVERIFY(LoadText(&e, "kept", true));
    // This file was never opened, so it cannot be read. LoadText has to report that and leave the
    // earlier text in place.
    QFile closed;
    QVERIFY(!LoadText(&e, closed, true));
    QCOMPARE(SaveText(&e), QByteArray("kept"));
}

// Wrapping and brace matching are switched off by the size of the loaded text and come back with
// the next small one. The user's choice thus has to be remembered apart from what the widget
// currently does.
void TstEditors::multiMegabyteSingleLine()
{
    QsciScintilla e;
    ConfigureMemo(&e, true);
    QCOMPARE(e.wrapMode(), QsciScintilla::WrapWord);
    QByteArray line;
    while (line.size() < 6 * 1024 * 1024)
        line += "lorem ipsum dolor sit amet ";
    QVERIFY(LoadText(&e, line, true));
    QCOMPARE(e.lines(), 1);
    QCOMPARE(Send(e, Base::SCI_GETLENGTH), long(line.size()));
    QCOMPARE(e.wrapMode(), QsciScintilla::WrapNone);   // too long to wrap
    auto page = MakeScintillaPage(&e);
    // Asking for word wrap while the long line is loaded must not turn it on in the widget.
    page->SetWordWrap(true);
    QCOMPARE(e.wrapMode(), QsciScintilla::WrapNone);
    // The filling text ends in a space, so the four characters from size - 5 are the last "amet".
    // This shows that positions still hold at the end of a line of 6 MiB.
    page->Select(int(line.size()) - 5, 4);
    QCOMPARE(page->SelText(), QStringLiteral("amet"));

    QVERIFY(LoadText(&e, "short\nlines\n", true));   // wrap comes back with a normal text
    QCOMPARE(e.wrapMode(), QsciScintilla::WrapWord);

    QsciScintilla source;
    ConfigureSourceEditor(&source);
    QVERIFY(LoadText(&source, QByteArray(kLargeDocumentBytes + 10, 'a'), false));
    QCOMPARE(source.braceMatching(), QsciScintilla::NoBraceMatch);
    QVERIFY(LoadText(&source, "int x;", false));
    QCOMPARE(source.braceMatching(), QsciScintilla::SloppyBraceMatch);
}

// A line is long when it has more than k bytes without its break, and a run's length includes the
// breaks. With k = 4, "abcd" is short and "abcde" long, so the third text splits into 5 short, 6
// long and 4 short bytes.
void TstEditors::longLineRunsAndMeter()
{
    const qsizetype k = 4;
    struct Case { const char* text; std::vector<TStyleRun> runs; };
    const Case cases[] = {
        {"", {}},
        {"ab\ncd\nef", {{8, false}}},                    // short lines make one run
        {"abcd\nabcde\nab\nx", {{5, false}, {6, true}, {4, false}}},
        {"abcde", {{5, true}}},                             // a last line without a break
        {"abcdef\nabcdefg\n", {{7, true}, {8, true}}},     // long lines stay apart
    };
    for (const Case& c : cases)
        QCOMPARE(LongLineRuns(QByteArrayView(c.text), k), c.runs);

    // The arguments are a length and the styles on either side, and no two neighbours may come out
    // equal. Styles 0 and 1 take turns, and 2 steps in where neither fits: two bytes between 1 and
    // 1 give 0 and then 2, since a 1 would equal the right side. Strings with a zero byte need an
    // explicit length, or they would end at it.
    struct Fill { qsizetype n; int left, right; QByteArray styles; };
    for (const Fill& f : {Fill{1, 0, 1, "\2"}, Fill{1, 0, 0, "\1"}, Fill{1, -1, -1, QByteArray(1, 0)},
                          Fill{3, 0, 0, QByteArray("\1\0\1", 3)}, Fill{2, 1, 1, QByteArray("\0\2", 2)},
                          Fill{4, 1, 0, QByteArray("\0\1\0\1", 4)}, Fill{0, 0, 1, ""}})
        QCOMPARE(AlternatingStyles(f.n, f.left, f.right), f.styles);

    // The blocks join into lines of 5, 3 and 16 bytes. The CR in the third block ends "xyz", and
    // "longer-than" runs on into the last block to make 16. Breaks are not counted, and the
    // unfinished last line is.
    TLineMeter meter;
    for (const char* block : {"abc", "de\r\nxy", "z\rlonger-than", "-that"})
        meter.Feed(QByteArrayView(block));
    QCOMPARE(meter.Longest(), qint64(16));   // a line split over blocks counts whole
    TLineMeter crs;
    crs.Feed("ab\rcd\re");
    QCOMPARE(crs.Longest(), qint64(2));
}

void TstEditors::longLinesAlternateTwoLookalikeStyles()
{
    const QByteArray longLine(kLongLineBytes + 1000, 'a');
    const QByteArray text = "short\n" + longLine + "\nshort again\n";
    // True when neighbouring bytes differ in style between from and to, with to excluded. Reading
    // each style of a long line would be slow, so it samples a pair every 7 bytes and looks at
    // each pair only near the end, where a second style change is likeliest to go wrong.
    const auto alternates = [](QsciScintilla& e, long from, long to) {
        for (long p = from; p + 1 < to; p += p + 16 < to ? 7 : 1)
            if (Send(e, Base::SCI_GETSTYLEAT, p) == Send(e, Base::SCI_GETSTYLEAT, p + 1))
                return false;
        return true;
    };

    QsciScintilla memo;
    ConfigureMemo(&memo, false);
    QVERIFY(LoadText(&memo, QByteArray(kLargeDocumentBytes + 2, '\n'), true));
    QCOMPARE(Send(memo, Base::SCI_GETDOCUMENTOPTIONS) & Base::SC_DOCUMENTOPTION_STYLES_NONE,
             long(Base::SC_DOCUMENTOPTION_STYLES_NONE));   // big, short lines: no styles kept
    QVERIFY(LoadText(&memo, text, true));
    QCOMPARE(Send(memo, Base::SCI_GETDOCUMENTOPTIONS) & Base::SC_DOCUMENTOPTION_STYLES_NONE, 0l);
    Send(memo, Base::SCI_COLOURISE, 0, -1);
    // The long line starts at byte 6, behind "short\n". The short lines before and after it must
    // stay in style 0.
    QVERIFY(alternates(memo, 6, 6 + longLine.size()));
    QCOMPARE(Send(memo, Base::SCI_GETSTYLEAT, 1), 0l);
    QCOMPARE(Send(memo, Base::SCI_GETSTYLEAT, long(text.size()) - 3), 0l);
    // The alternation must not be visible, so style 1 has to match style 0 in colour and weight.
    QCOMPARE(Fore(memo, 1), Fore(memo, 0));
    QCOMPARE(Send(memo, Base::SCI_STYLEGETBOLD, 1), Send(memo, Base::SCI_STYLEGETBOLD, 0));

    // a few characters typed keep their style, and the rest of the line its styles; a large
    // paste with line breaks alternates where its lines are long
    const long aStyle = Send(memo, Base::SCI_GETSTYLEAT, 5000);
    Send(memo, Base::SCI_INSERTTEXT, 300, reinterpret_cast<long>("typed"));
    // The five bytes typed at 300 take positions 300 to 304 and stay in style 0. The byte that was
    // at 5000 is now at 5005 with its old style, so the rest of the line was not styled again.
    QCOMPARE(Send(memo, Base::SCI_GETSTYLEAT, 302), 0l);
    QCOMPARE(Send(memo, Base::SCI_GETSTYLEAT, 5005), aStyle);
    const QByteArray pasted = QByteArray(200000, 'p') + "\nshort\n" + QByteArray(200000, 'q');
    Send(memo, Base::SCI_INSERTTEXT, 100, reinterpret_cast<long>(pasted.constData()));
    Send(memo, Base::SCI_COLOURISE, 0, -1);
    // The check starts at 99, one byte before the paste, so it includes the seam with the existing
    // text. Offset 200002 of the paste is inside its "short" line, and the second long part begins
    // at 200007, after the 7 bytes of "\nshort\n".
    QVERIFY(alternates(memo, 99, 100 + 200000));
    QCOMPARE(Send(memo, Base::SCI_GETSTYLEAT, 100 + 200000 + 2), 0l);
    QVERIFY(alternates(memo, 100 + 200007, 100 + pasted.size()));

    // a source editor keeps its highlighter's tag, shows none while the long line is there,
    // and highlights again with the next document
    QsciScintilla code;
    ConfigureSourceEditor(&code);
    SetHighlighter(&code, 9);
    QVERIFY(LoadText(&code, "int x;\n" + longLine, false));
    // The tag and the lexer object part ways here: the editor still reports tag 9 but has no
    // QsciLexer attached, so a null lexer does not mean that no highlighter was chosen.
    QCOMPARE(HighlighterTag(&code), 9);
    QVERIFY(!code.lexer());
    SetHighlighter(&code, 4);   // Inno colours its styles 0 and 1 apart: not here
    QCOMPARE(Fore(code, 1), Fore(code, 0));
    Send(code, Base::SCI_COLOURISE, 0, -1);
    QVERIFY(alternates(code, 7, 7 + longLine.size()));
    SetHighlighter(&code, 9);
    QVERIFY(LoadText(&code, "int x;\n", false));
    QVERIFY(code.lexer());
    Send(code, Base::SCI_COLOURISE, 0, -1);
    QCOMPARE(StyleAt(code, "int"), 5);   // keyword

    // a long line pasted into a document that had none turns the long-line styling on; the
    // highlighter gives way once the paste is over
    Send(code, Base::SCI_INSERTTEXT, 7, reinterpret_cast<long>(longLine.constData()));
    QVERIFY(alternates(code, 7, 7 + longLine.size()));
    // The lexer is taken away in a later event and not during the insertion, so the event queue
    // has to run before the next check.
    QCoreApplication::processEvents();
    QVERIFY(!code.lexer());
    QCOMPARE(HighlighterTag(&code), 9);
    QVERIFY(LoadText(&memo, "a fresh text\n", true));
    Send(memo, Base::SCI_INSERTTEXT, 2, reinterpret_cast<long>(longLine.constData()));
    QVERIFY(alternates(memo, 2, 2 + longLine.size()));
    Send(memo, Base::SCI_COLOURISE, 0, -1);
    QVERIFY(alternates(memo, 2, 2 + longLine.size()));
}

// Edits far into a big text are held back and told later through TEditFeed, either when the next
// edit comes or when someone asks. Scintilla's own insert notice is masked out meanwhile, so the
// feed is what change marks and changed lines have to rely on.
void TstEditors::editsFarIntoABigTextAreToldAfterwards()
{
    QsciScintilla e;
    ConfigureSourceEditor(&e);
    auto page = MakeScintillaPage(&e);
    QByteArray text;
    for (int i = 0; text.size() < 400 * 1024; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    const long narrow = Send(e, Base::SCI_GETMARGINWIDTHN, 0);
    QVERIFY(LoadText(&e, text, false));
    QVERIFY(Send(e, Base::SCI_GETMARGINWIDTHN, 0) > narrow);   // room for 50,000 lines
    QCOMPARE(Send(e, Base::SCI_GETMODEVENTMASK) & Base::SC_MOD_INSERTTEXT, 0l);
    int first = 0, last = 0, delta = 0;
    // Takes the "everything changed" left by the load, so that the following calls report only the
    // edits made here.
    page->TakeChangedLines(first, last, delta);

    TEditFeed& feed = TEditFeed::Of(&e);
    QSignalSpy edits(&feed, &TEditFeed::Edited);
    const long far = 350 * 1024;
    const long farLine = Send(e, Base::SCI_LINEFROMPOSITION, far);
    Send(e, Base::SCI_INSERTTEXT, far, reinterpret_cast<long>("a\nb"));
    QCOMPARE(edits.size(), 0);                     // waits for the editor's next notice
    Send(e, Base::SCI_INSERTTEXT, far, reinterpret_cast<long>("c"));
    QCOMPARE(edits.size(), 1);                     // which the next edit is
    // The signal carries the position, the number of bytes and the number of lines added: "a\nb"
    // is 3 bytes with one break.
    QCOMPARE(edits.at(0), (QVariantList{qlonglong(far), qlonglong(3), qlonglong(1)}));
    // The "c" is still waiting at this point. Asking for the changed lines first tells it, which
    // raises the count to 2, so the answer already includes both edits.
    QVERIFY(page->TakeChangedLines(first, last, delta));   // asking tells of the rest
    QCOMPARE(edits.size(), 2);
    QCOMPARE(first, int(farLine));
    QCOMPARE(last, int(farLine) + 1);
    QCOMPARE(delta, 1);
    QVERIFY(HasMarker(e, int(farLine), kChangedLineMarker));
    QVERIFY(HasMarker(e, int(farLine) + 1, kChangedLineMarker));

    // a deletion of two line breaks, far in
    const long from = Send(e, Base::SCI_POSITIONFROMLINE, static_cast<unsigned long>(farLine + 10));
    const long to = Send(e, Base::SCI_POSITIONFROMLINE, static_cast<unsigned long>(farLine + 12));
    // Deletes from the start of one line to the start of the line two further on, which removes
    // exactly two breaks and gives a delta of -2.
    Send(e, Base::SCI_DELETERANGE, from, to - from);
    QVERIFY(page->TakeChangedLines(first, last, delta));
    QCOMPARE(delta, -2);
    QCOMPARE(first, int(farLine) + 10);
    QCOMPARE(e.lines(), int(Send(e, Base::SCI_GETLINECOUNT)));

    // near the start, and large edits, are told at once
    edits.clear();
    Send(e, Base::SCI_INSERTTEXT, 10, reinterpret_cast<long>("x\n"));
    QCOMPARE(edits.size(), 1);
    // At 70 KiB this edit is told at once although it lies as far in as the ones that had to wait,
    // so size and position each count in the choice.
    const QByteArray large(70 * 1024, 'z');
    Send(e, Base::SCI_INSERTTEXT, far, reinterpret_cast<long>(large.constData()));
    QCOMPARE(edits.size(), 2);
    QCOMPARE(Send(e, Base::SCI_GETMODEVENTMASK) & Base::SC_MOD_INSERTTEXT, 0l);

    // an edit of a document since replaced is dropped
    Send(e, Base::SCI_INSERTTEXT, far, reinterpret_cast<long>("gone"));
    QVERIFY(LoadText(&e, "fresh\n", false));
    // The pending "gone" refers to a position in the old document. The flush has to drop it, since
    // the new text is only a few bytes long, and the count of 2 shows that the load emitted
    // nothing either.
    feed.Flush();
    QCOMPARE(edits.size(), 2);
}

// Without a listener the editor offers an accessible interface but no text interface. Once one
// listens, the insert notice is back in the mask, a fresh query gives the text interface, and
// edits are no longer held back.
void TstEditors::assistiveTechnologyGetsEveryEditAtOnce()
{
    QsciScintilla e;
    ConfigureMemo(&e, false);
    e.show();
    QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(&e);
    QVERIFY(plain);
    QVERIFY(!plain->textInterface());   // no counting on each caret move

    TEditFeed::AccessibilityListening(true);
    QCOMPARE(Send(e, Base::SCI_GETMODEVENTMASK) & Base::SC_MOD_INSERTTEXT, long(Base::SC_MOD_INSERTTEXT));
    QAccessibleInterface* full = QAccessible::queryAccessibleInterface(&e);
    QVERIFY(full && full->textInterface());
    QSignalSpy edits(&TEditFeed::Of(&e), &TEditFeed::Edited);
    QVERIFY(LoadText(&e, QByteArray(400 * 1024, 'a'), true));
    // An edit this far into a text of this size would otherwise wait for the next one. Here the
    // single signal has to be there right after the insertion.
    Send(e, Base::SCI_INSERTTEXT, 300 * 1024, reinterpret_cast<long>("b"));
    QCOMPARE(edits.size(), 1);

    // The switch is static and reaches editors that already exist, so it is turned off again for
    // the tests that follow.
    TEditFeed::AccessibilityListening(false);
    QCOMPARE(Send(e, Base::SCI_GETMODEVENTMASK) & Base::SC_MOD_INSERTTEXT, 0l);
}

// The load sets the point that counts as unmodified. One insertion leaves it and one undo returns
// to it, without undoing the load itself.
void TstEditors::editsAfterALoadAreUndoableAndModify()
{
    QsciScintilla e;
    ConfigureMemo(&e, true);
    QSignalSpy modified(&e, &QsciScintilla::modificationChanged);
    QVERIFY(LoadText(&e, "loaded\n", true));
    QVERIFY(!e.isModified());
    e.insertAt("x", 0, 0);
    QVERIFY(e.isModified());
    // The spy was created before the load, so it may hold earlier signals. Only the last one is
    // looked at, after making sure that there is one.
    QVERIFY(!modified.isEmpty() && modified.last().at(0).toBool());
    e.undo();
    QCOMPARE(e.text(), QString("loaded\n"));
    QVERIFY(!e.isModified());
}

// Starts the QApplication that the widgets in these tests need and runs the private slots as
// tests.
QTEST_MAIN(TstEditors)
#include "tst_Editors.moc"
