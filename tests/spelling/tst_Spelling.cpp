// Spelling as you type on the editor pages themselves: the word splitting and the lines to
// check, the dictionary choice, the marks on each page kind, the personal list, the context
// menu's suggestions, switching it off and a missing dictionary.

#include "Waits.h"
#include "BigText.h"
#include "FakeDesktop.h"
#include "OutputLog.h"
#include "SpellingController.h"
#include "TestFiles.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace penwell;

namespace {
// Runs the spelling controller on real editor pages, Scintilla and QTextEdit alike, and checks the
// word, line and dictionary helpers on plain values. For each test and data row, init builds new
// pages, a log and a controller. A page test then puts text up with show, has the lines in view
// checked and compares the marked words as one joined string. Where the controller has to act by
// itself, the test reads the marks without asking for a check. Some tests replace the controller
// midway to stand for a new session, which knows the personal list file but not the ignored words.
const QString kSystemDictionaries = QStringLiteral("/usr/share/hunspell");
}

class tst_Spelling : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Members are destroyed from the last one up, so the controller goes before the pages and the
    // log it was given, and the log before its list widget.
    std::unique_ptr<TFakeDesktop> m_desk;
    std::unique_ptr<QListWidget> m_output;
    std::unique_ptr<TOutputLog> m_log;
    std::unique_ptr<TEditorPages> m_pages;
    std::unique_ptr<QMenu> m_usual;
    std::unique_ptr<TSpellingController> m_spelling;

    // Lies in the temporary home and is handed to each controller, so the list of the user running
    // the tests is not touched.
    QString personalList() const { return m_home.filePath("Penwell/PersonalWords.txt"); }
    // The default source needs an en_US dictionary installed on the system. The expected marks and
    // suggestions rest on its words.
    void makeController(const TSpellingSource& source = {kSystemDictionaries, QStringLiteral("en_US")})
    {
        // The old controller goes first. Assignment alone would build the new one while the old
        // one still stood on the same pages.
        m_spelling.reset();
        m_spelling = std::make_unique<TSpellingController>(*m_pages, *m_log, personalList(), source);
    }
    TEditorPage& editor(TEditorPages::Page p) { return m_pages->Editor(p); }
    void show(TEditorPages::Page p, const QString& text)
    {
        m_pages->Show(p);
        editor(p).SetText(text);
        // Lets events left by the page switch and the new text run before a test measures or
        // checks the view.
        QCoreApplication::processEvents();
    }
    // The marked words, joined by "|".
    QString marksAfterCheck(TEditorPages::Page p)
    {
        // Checks at once instead of waiting for the typing delay.
        m_spelling->CheckVisible(p);
        return marks(p);
    }
    // Asks for no check, so it shows just what the controller has done so far. Tests of the
    // delayed check and of immediate updates depend on that.
    QString marks(TEditorPages::Page p) { return m_spelling->MarkedWords(p).join('|'); }
    // The point of the character position `pos` in the page's editor.
    QPoint pointOf(TEditorPages::Page p, int pos)
    {
        if (auto* sci = qobject_cast<QsciScintilla*>(editor(p).Widget())) {
            // Scintilla positions count bytes. In "Über the quick", Ü takes two bytes in UTF-8, so
            // character 17 of such a text is byte 18.
            const long byte = long(editor(p).ByteFromChar(pos));
            // Scintilla gives the top left corner of the character; the few pixels added move the
            // point inside it.
            return QPoint(int(sci->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, byte)) + 2,
                          int(sci->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, byte)) + 4);
        }
        auto* rich = qobject_cast<QTextEdit*>(editor(p).Widget());
        QTextCursor c(rich->document());
        c.setPosition(pos);
        // The cursor rectangle lies in the gap before the character, so two pixels to the right
        // land on the character itself.
        return rich->cursorRect(c).center() + QPoint(2, 0);
    }
    void undo(TEditorPages::Page p)
    {
        if (auto* sci = qobject_cast<QsciScintilla*>(editor(p).Widget()))
            sci->undo();
        else
            qobject_cast<QTextEdit*>(editor(p).Widget())->undo();
    }

private slots:
    void init()
    {
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        // The temporary home is shared by all tests, and words left by an earlier one would change
        // what is marked.
        QFile::remove(personalList());
        m_desk = std::make_unique<TFakeDesktop>();
        m_output = std::make_unique<QListWidget>();
        m_log = std::make_unique<TOutputLog>(m_desk->Platform, nullptr, m_output.get());
        // The pages ask for toolbars by name through this function. Empty bars will do here, owned
        // by the parent passed in.
        m_pages = std::make_unique<TEditorPages>([](const QString& name, QWidget* parent) {
            auto* bar = new QToolBar(parent);
            bar->setObjectName(name);
            return bar;
        });
        // The size matters: checks cover the lines in view, and points of characters need a page
        // that is laid out.
        m_pages->nbEditors->resize(640, 400);
        m_pages->nbEditors->show();
        m_usual = std::make_unique<QMenu>();
        m_usual->addAction(QStringLiteral("Cut"));
        m_usual->addAction(QStringLiteral("Copy"));
        makeController();
    }
    void cleanup()
    {
        // Without this order the next init would replace the pages while the old controller still
        // referred to them.
        m_spelling.reset();
        m_pages.reset();
    }

    void splitWords_data();
    void splitWords();
    void wordSpansInUtf8();
    void linesToCheck();
    void dictionaryFollowsLocale();

    void marksOnlyMisspeltWords_data();
    void marksOnlyMisspeltWords();
    void sourcePagesNeverMarked();
    void textLoadedWholeIsMarked();
    void onlyLinesInViewAreChecked();
    void longLineCheckedAroundTheView();
    void personalListHonouredAndWritten();
    void ignoreLastsTheSessionOnly();
    void suggestionReplacesWordAsOneUndo_data();
    void suggestionReplacesWordAsOneUndo();
    void correctWordGetsTheUsualMenu();
    void switchedOffClearsEveryMark();
    void missingDictionaryTurnsSpellingOff();
};

void tst_Spelling::splitWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("clippedStart");
    QTest::addColumn<bool>("clippedEnd");
    QTest::addColumn<QString>("words");
    QTest::newRow("plain") << "The quick  brown\tfox." << false << false << "The|quick|brown|fox";
    // An apostrophe belongs to a word only between letters, so the quotes around quoted and the
    // one after dogs fall away.
    QTest::newRow("apostrophes inside") << "don't 'quoted' rock'n'roll dogs'" << false << false
                                        << "don't|quoted|rock'n'roll|dogs";
    QTest::newRow("typographic apostrophe") << QString::fromUtf8("it\u2019s") << false << false
                                            << QString::fromUtf8("it\u2019s");
    QTest::newRow("hyphen splits") << "well-known" << false << false << "well|known";
    // A run with a digit or an underscore is dropped whole, not cut down to abc or snake.
    QTest::newRow("digits, underscores, capitals, single letters")
        << "abc123 2nd snake_case NASA I a Ok" << false << false << "Ok";
    QTest::newRow("addresses") << "see https://exmaple.com/pth and www.teh.org or me@hoem.net (www.x.io) now"
                               << false << false << "see|and|or|now";
    // The combining accent U+0301 stays with its letter. Splitting there would leave cafe and a
    // stray mark.
    QTest::newRow("accents and marks") << QString::fromUtf8("naïve cafe\u0301 über") << false << false
                                       << QString::fromUtf8("naïve|cafe\u0301|über");
    QTest::newRow("unspaced scripts") << QString::fromUtf8("日本語 text カタカナ") << false << false << "text";
    // Clipped means the text was cut out of a longer line. A word touching that edge may be a
    // fragment, so abc and ghi are left out.
    QTest::newRow("clipped edges") << "abc def ghi" << true << true << "def";
    // The spaces at the edges prove abc and def whole, so both are kept despite the clipping.
    QTest::newRow("clipped at a space") << " abc def " << true << true << "abc|def";
    QTest::newRow("nothing") << " \n\t ... " << false << false << "";
}

void tst_Spelling::splitWords()
{
    QFETCH(QString, text);
    QFETCH(bool, clippedStart);
    QFETCH(bool, clippedEnd);
    QFETCH(QString, words);
    QStringList found;
    for (const TWordSpan& span : SplitWords(text, clippedStart, clippedEnd))
        found << text.mid(span.Start, span.Length);
    QCOMPARE(found.join('|'), words);
}

void tst_Spelling::wordSpansInUtf8()
{
    const QString text = QString::fromUtf8("é wörd 😀 xy");
    QList<TWordSpan> spans = SplitWords(text);
    // The é is a single letter and the emoji is no letter, which leaves two words.
    QCOMPARE(spans.size(), 2);
    // Converts the spans in place from UTF-16 units to bytes. The first goes from start 2, length
    // 4 to start 3, length 5. The second moves from start 10 to 14, since the emoji before it is
    // two units but four bytes.
    SpansToUtf8(text, spans);
    const QByteArray bytes = text.toUtf8();
    QCOMPARE(bytes.mid(spans[0].Start, spans[0].Length), QByteArray("wörd"));
    QCOMPARE(bytes.mid(spans[1].Start, spans[1].Length), QByteArray("xy"));
}

void tst_Spelling::linesToCheck()
{
    // Both ends are inclusive and lines count from 0.
    const auto window = [](int first, int last, int count, int margin) {
        const TLineWindow w = LinesToCheck(first, last, count, margin);
        return QString("%1-%2").arg(w.First).arg(w.Last);
    };
    QCOMPARE(window(10, 40, 1000, 3), QString("7-43"));
    // The view can reach past the text: 0 - 3 is held at 0, and 40 + 3 at the last line, 19.
    QCOMPARE(window(0, 40, 20, 3), QString("0-19"));
    QCOMPARE(window(990, 1030, 1000, 3), QString("987-999"));
    // With no lines at all the window comes back with Last below First, so a loop from one to the
    // other does nothing.
    QVERIFY(LinesToCheck(0, 10, 0, 3).Last < LinesToCheck(0, 10, 0, 3).First);
}

void tst_Spelling::dictionaryFollowsLocale()
{
    QTemporaryDir dir;
    for (const char* name : {"de_DE.aff", "de_DE.dic", "en_US.aff", "en_US.dic", "fr_FR.dic"})
        testfiles::write(dir.filePath(name), "x");
    // The result is the path without an extension, as the .aff and .dic files share it.
    QCOMPARE(ChooseDictionary(dir.path(), "de_DE"), dir.filePath("de_DE"));
    QCOMPARE(ChooseDictionary(dir.path(), "de_AT"), dir.filePath("de_DE"));    // the same language
    QCOMPARE(ChooseDictionary(dir.path(), "fr_FR"), dir.filePath("en_US"));    // no .aff: not usable
    QCOMPARE(ChooseDictionary(dir.path(), "C"), dir.filePath("en_US"));
    QFile::remove(dir.filePath("en_US.aff"));
    // With en_US incomplete the fallback is gone too. The complete de_DE pair is not taken for a
    // French locale; the answer is empty.
    QCOMPARE(ChooseDictionary(dir.path(), "fr_FR"), QString());
    QCOMPARE(ChooseDictionary(dir.path() + "/none", "en_US"), QString());
}

// suggestionReplacesWordAsOneUndo takes its rows from here as well, so a page added here is tested
// for both.
void tst_Spelling::marksOnlyMisspeltWords_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("plain memo") << int(TEditorPages::pgPlainText);
    QTest::newRow("rich editor") << int(TEditorPages::pgRTFEditor);
    QTest::newRow("Penwell text") << int(TEditorPages::pgWrenText);
    QTest::newRow("boilerplate memo") << int(TEditorPages::pgBoiler);
}

void tst_Spelling::marksOnlyMisspeltWords()
{
    QFETCH(int, page);
    const auto p = TEditorPages::Page(page);
    show(p, QString::fromUtf8("The quick brwon fox didn't jump.\nNaïve über wörds, NASA and teh end.\n"));
    // Marks come in the order of the text. Naïve, über and wörds are wrong by the en_US
    // dictionary, while didn't and the capitals of NASA pass.
    QCOMPARE(marksAfterCheck(p), QString::fromUtf8("brwon|Naïve|über|wörds|teh"));
    // Corrected in place, the mark goes at the next check.
    editor(p).Select(10, 5);
    // The selection covers characters 10 to 14, the word brwon after the ten characters of "The
    // quick ".
    editor(p).SetSelText("brown");
    QCOMPARE(marksAfterCheck(p), QString::fromUtf8("Naïve|über|wörds|teh"));
    show(p, "All words here are right.");
    QCOMPARE(marksAfterCheck(p), QString());
}

void tst_Spelling::sourcePagesNeverMarked()
{
    for (const TEditorPages::Page p : {TEditorPages::pgCodeEditor, TEditorPages::pgCTDEditor}) {
        QVERIFY(!TSpellingController::IsCheckedPage(p));
        show(p, "int mian() { retrun wrng; }\n");
        // Waits beyond the typing delay, so a check started by the new text would have run by now.
        // The next line then asks for one outright.
        QTest::qWait(TSpellingController::kTypingDelayMs + 100);
        QCOMPARE(marksAfterCheck(p), QString());
        auto* sci = qobject_cast<QsciScintilla*>(editor(p).Widget());
        QCOMPARE(m_spelling->ContextMenu(p, pointOf(p, 14), m_usual.get()), m_usual.get());
        // Looks at the indicator in Scintilla itself, not at the controller's answer. The
        // positions are the starts of mian, retrun and wrng.
        for (long pos : {4L, 13L, 20L})
            QCOMPARE(sci->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kSpellingIndicator, pos), 0L);
    }
}

void tst_Spelling::textLoadedWholeIsMarked()
{
    // The loaders hand Scintilla a new document, which reports no change of text.
    for (const TEditorPages::Page p : {TEditorPages::pgPlainText, TEditorPages::pgBoiler}) {
        show(p, "right words");
        // Lets the check due after show pass first, so the mark awaited below can only come from
        // the load.
        QTest::qWait(TSpellingController::kTypingDelayMs + 50);
        QVERIFY(LoadText(qobject_cast<QsciScintilla*>(editor(p).Widget()), "loaded wrng text", true));
        QTRY_COMPARE_WITH_TIMEOUT(marks(p), QString("wrng"), testwaits::kEventMs);
    }
    // And on the rich page, read into its document.
    show(TEditorPages::pgRTFEditor, "");
    qobject_cast<QTextEdit*>(editor(TEditorPages::pgRTFEditor).Widget())->setHtml("<p>some <b>wrng</b> text</p>");
    QTRY_COMPARE_WITH_TIMEOUT(marks(TEditorPages::pgRTFEditor), QString("wrng"), testwaits::kEventMs);
}

void tst_Spelling::onlyLinesInViewAreChecked()
{
    for (const TEditorPages::Page p : {TEditorPages::pgPlainText, TEditorPages::pgRTFEditor}) {
        QStringList lines;
        // Line i holds one wrong word, ending in a to z by turns, so the number of marks is the
        // number of lines checked.
        for (int i = 0; i < 3000; ++i)
            lines << QStringLiteral("line wrng%1").arg(QChar(u'a' + i % 26));
        show(p, lines.join('\n'));
        m_spelling->CheckVisible(p);
        const int top = int(m_spelling->MarkedWords(p).size());
        // A range instead of an exact count, because the lines in view depend on the font.
        // Checking the whole text would give 3000.
        QVERIFY2(top > 5 && top < 200, qPrintable(QString::number(top)));
        // The end of the text in view: its last line marked, the first lines no longer checked
        // on the rich page (its marks are the lines in view), kept on the memo.
        editor(p).SetCaretLineCol(2999, 0);
        // Brings the last line into view whether or not moving the caret has scrolled there.
        if (auto* sci = qobject_cast<QsciScintilla*>(editor(p).Widget()))
            sci->ensureLineVisible(2999);
        else
            qobject_cast<QTextEdit*>(editor(p).Widget())->ensureCursorVisible();
        QCoreApplication::processEvents();
        m_spelling->CheckVisible(p);
        const QStringList marks = m_spelling->MarkedWords(p);
        // 2999 % 26 is 9, so the last word is wrngj.
        QCOMPARE(marks.last(), QStringLiteral("wrng%1").arg(QChar(u'a' + 2999 % 26)));
        // Twice the limit above, as the memo still holds the marks from the top besides those at
        // the end.
        QVERIFY(marks.size() < 400);
    }
}

void tst_Spelling::longLineCheckedAroundTheView()
{
    // One line of 200,000 characters, wrapped (plain memo), unwrapped (boilerplate memo) and
    // as one paragraph of the rich page: only the part in view and some slack is read.
    QString line;
    for (int i = 0; i < 20000; ++i)
        line += QStringLiteral("wrng%1 ").arg(QChar(u'a' + i % 26));
    for (const TEditorPages::Page p : {TEditorPages::pgPlainText, TEditorPages::pgBoiler, TEditorPages::pgRTFEditor}) {
        show(p, line + "\nteh end");
        m_spelling->CheckVisible(p);
        const QStringList marks = m_spelling->MarkedWords(p);
        // The long line has 20,000 wrong words, so fewer than 1000 marks show that most of it was
        // not read.
        QVERIFY2(marks.size() > 10 && marks.size() < 1000, qPrintable(QString::number(marks.size())));
        // Whole words only, the first of the line among them, and the next line's.
        QCOMPARE(marks.first(), QString("wrnga"));
        QCOMPARE(marks.last(), QString("teh"));
        // The part read may end in the middle of a word. A fragment such as wrn must not be
        // marked, so each word has to have all five letters; teh, the last one, is left out.
        for (const QString& word : marks.mid(0, marks.size() - 1))
            QVERIFY2(word.size() == 5 && word.startsWith("wrng"), qPrintable(word));
    }
}

void tst_Spelling::personalListHonouredAndWritten()
{
    QDir().mkpath(m_home.filePath("Penwell"));
    // Indented and blank lines as a hand-edited list may have them: words count without their
    // spaces, and blank lines count for nothing.
    testfiles::write(personalList(), QString::fromUtf8("brwon\n  zörblax \n\n").toUtf8());
    makeController();
    show(TEditorPages::pgPlainText, QString::fromUtf8("brwon zörblax quux flibber"));
    QCOMPARE(marksAfterCheck(TEditorPages::pgPlainText), QStringList({"quux", "flibber"}).join('|'));

    m_spelling->AddToDictionary("quux");
    // Read without a new check: adding a word takes its marks away at once.
    QCOMPARE(marks(TEditorPages::pgPlainText), QStringList({"flibber"}).join('|'));
    // The file comes back in regular form, with spaces and blank lines gone and the new word at
    // the end.
    QCOMPARE(testfiles::read(personalList()), QString::fromUtf8("brwon\nzörblax\nquux\n").toUtf8());
    // Added again: the list keeps it once.
    m_spelling->AddToDictionary("quux");
    QCOMPARE(testfiles::read(personalList()), QString::fromUtf8("brwon\nzörblax\nquux\n").toUtf8());

    // A later session reads it back; without a list at all the folder is made on the first word.
    makeController();
    QCOMPARE(marksAfterCheck(TEditorPages::pgPlainText), QStringList({"flibber"}).join('|'));
    // Removes the folder too. The next controller starts with no words, so the file ends up with
    // flibber alone.
    QVERIFY(QDir(m_home.filePath("Penwell")).removeRecursively());
    makeController();
    m_spelling->AddToDictionary("flibber");
    QCOMPARE(testfiles::read(personalList()), QByteArray("flibber\n"));
}

void tst_Spelling::ignoreLastsTheSessionOnly()
{
    show(TEditorPages::pgWrenText, "flibber and quux");
    QCOMPARE(marksAfterCheck(TEditorPages::pgWrenText), QStringList({"flibber", "quux"}).join('|'));
    m_spelling->Ignore("flibber");
    QCOMPARE(marks(TEditorPages::pgWrenText), QStringList({"quux"}).join('|'));
    // An ignored word lives in the controller only; nothing is written, which is why the new
    // controller marks it again.
    QVERIFY(!QFile::exists(personalList()));
    makeController();
    QCOMPARE(marksAfterCheck(TEditorPages::pgWrenText), QStringList({"flibber", "quux"}).join('|'));
}

void tst_Spelling::suggestionReplacesWordAsOneUndo_data()
{
    marksOnlyMisspeltWords_data();
}

void tst_Spelling::suggestionReplacesWordAsOneUndo()
{
    QFETCH(int, page);
    const auto p = TEditorPages::Page(page);
    const QString before = QString::fromUtf8("Über the quick brwon fox");
    show(p, before);
    // Character 17 is the w of brwon, which covers 15 to 19. No check was asked for, so the menu
    // may not depend on one.
    QMenu* menu = m_spelling->ContextMenu(p, pointOf(p, 17), m_usual.get());
    QVERIFY(menu != m_usual.get());
    QStringList suggestions;
    QAction* brown = nullptr;
    for (QAction* a : menu->actions()) {
        // Suggestions are told apart by object name, since their text is just the offered word.
        if (a->objectName() == "mnuSpellingSuggestion") {
            suggestions << a->text();
            if (a->text() == "brown")
                brown = a;
        }
    }
    QVERIFY2(brown, qPrintable(suggestions.join(',')));
    QVERIFY(suggestions.size() <= TSpellingController::kMaxSuggestions);
    QVERIFY(menu->findChild<QAction*>("mnuSpellingAdd") && menu->findChild<QAction*>("mnuSpellingIgnore"));
    // The usual items stay below.
    QCOMPARE(menu->actions().mid(menu->actions().size() - 2), m_usual->actions());
    brown->trigger();
    // The test deletes the spelling menu itself, and only after the trigger, because actions owned
    // by the menu go with it. The usual menu stays with the fixture.
    delete menu;
    QCOMPARE(editor(p).Text(), QString::fromUtf8("Über the quick brown fox"));
    // No check is asked for here, so the replacement has to bring the marks up to date itself.
    QCOMPARE(marks(p), QString::fromUtf8("Über"));
    // A single undo must restore the whole word. Deleting and inserting as two steps would leave a
    // gap after the first undo.
    undo(p);
    QCOMPARE(editor(p).Text(), before);
}

void tst_Spelling::correctWordGetsTheUsualMenu()
{
    show(TEditorPages::pgPlainText, "quick brwon");
    QCOMPARE(m_spelling->ContextMenu(TEditorPages::pgPlainText, pointOf(TEditorPages::pgPlainText, 2), m_usual.get()),
             m_usual.get());
    QMenu* menu = m_spelling->ContextMenu(TEditorPages::pgPlainText, pointOf(TEditorPages::pgPlainText, 8), m_usual.get());
    QVERIFY(menu != m_usual.get());
    // Ignoring through the menu has the same effect as calling Ignore: the word now counts as
    // right, and the same point gets the usual menu.
    menu->findChild<QAction*>("mnuSpellingIgnore")->trigger();
    delete menu;
    QCOMPARE(m_spelling->ContextMenu(TEditorPages::pgPlainText, pointOf(TEditorPages::pgPlainText, 8), m_usual.get()),
             m_usual.get());
}

void tst_Spelling::switchedOffClearsEveryMark()
{
    show(TEditorPages::pgRTFEditor, "teh rich");
    QCOMPARE(marksAfterCheck(TEditorPages::pgRTFEditor), QStringList({"teh"}).join('|'));
    show(TEditorPages::pgPlainText, "teh plain");
    QCOMPARE(marksAfterCheck(TEditorPages::pgPlainText), QStringList({"teh"}).join('|'));
    // Both pages carry marks and just one of them is shown, so switching off has to reach the
    // hidden page as well.
    m_spelling->SetEnabled(false);
    // marksAfterCheck asks for a check each time, so this also shows that a direct check marks
    // nothing while spelling is off.
    for (const TEditorPages::Page p : {TEditorPages::pgPlainText, TEditorPages::pgRTFEditor})
        QCOMPARE(marksAfterCheck(p), QString());
    QCOMPARE(m_spelling->ContextMenu(TEditorPages::pgPlainText, pointOf(TEditorPages::pgPlainText, 1), m_usual.get()),
             m_usual.get());
    // On again: the shown page is marked after a moment, typing is checked after a pause.
    m_spelling->SetEnabled(true);
    QTRY_COMPARE_WITH_TIMEOUT(marks(TEditorPages::pgPlainText), QStringList({"teh"}).join('|'), testwaits::kEventMs);
    // "teh plain" has nine characters, so position 9 is the end and the new word is appended.
    editor(TEditorPages::pgPlainText).SetSelStart(9);
    editor(TEditorPages::pgPlainText).SetSelText(" wrng");
    QTRY_COMPARE_WITH_TIMEOUT(marks(TEditorPages::pgPlainText), QStringList({"teh", "wrng"}).join('|'), testwaits::kEventMs);
}

void tst_Spelling::missingDictionaryTurnsSpellingOff()
{
    QTemporaryDir empty;
    makeController({empty.path(), QStringLiteral("en_US")});
    show(TEditorPages::pgPlainText, "teh wrng");
    QCOMPARE(marksAfterCheck(TEditorPages::pgPlainText), QString());
    // Checked a second time so that a message repeated at each check would show up in the count of
    // log lines below.
    QCOMPARE(marksAfterCheck(TEditorPages::pgPlainText), QString());
    QCOMPARE(m_spelling->ContextMenu(TEditorPages::pgPlainText, pointOf(TEditorPages::pgPlainText, 1), m_usual.get()),
             m_usual.get());
    // With spelling off, a word added is not written to the list either.
    m_spelling->AddToDictionary("teh");
    QVERIFY(!QFile::exists(personalList()));
    QCOMPARE(m_log->Lines().size(), 1);
    QVERIFY2(m_log->Lines().first().contains("Spelling as you type is off: no Hunspell dictionary in " + empty.path()),
             qPrintable(m_log->Lines().first()));

    // Files that are there but not a dictionary Hunspell can use: off as well, said once.
    testfiles::write(empty.filePath("en_US.aff"), "SET KOI8-R\n");
    // The pair has the right names, so the choice of dictionary accepts it. It is the encoding
    // named in the .aff file that rules it out.
    testfiles::write(empty.filePath("en_US.dic"), "1\nword\n");
    makeController({empty.path(), QStringLiteral("en_US")});
    QCOMPARE(marksAfterCheck(TEditorPages::pgPlainText), QString());
    // The log outlives the controllers, so one new message makes two lines.
    QCOMPARE(m_log->Lines().size(), 2);
    // The newest line comes first, so the message about the missing dictionary has moved down.
    QVERIFY2(m_log->Lines().first().contains("KOI8-R"), qPrintable(m_log->Lines().first()));
}

// Makes a full QApplication, which the editor pages and menus need as widgets.
QTEST_MAIN(tst_Spelling)
#include "tst_Spelling.moc"
