// A tool's parameter line: split into words first, macros expanded inside each word after.

#include "ExternalTools.h"
#include "uBigIni.h"

#include <QtTest>

using namespace penwell;

class tst_ExternalTools : public QObject {
    Q_OBJECT
private slots:
    void arguments_data();
    void arguments();
    void macrosNeverExpandWhatTheyInsert();
    void cappedOutput();
    void definitionRoundTrip();
};

void tst_ExternalTools::arguments_data()
{
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("editorFile");
    QTest::addColumn<QString>("projectFile");
    QTest::addColumn<QStringList>("expected");

    const QString blank = "/home/me/my docs/first draft.txt";
    // The name holds what a shell would act on. It must arrive as one argument with each character
    // unchanged.
    const QString nasty = "/tmp/a \"b\" 'c';rm -rf ~ $(x) `y`.txt";
    QTest::newRow("path with blanks stays one") << "#EditorFile#" << blank << "" << QStringList{blank};
    QTest::newRow("quotes and ; stay in the argument") << "-o #EditorFile# --fast" << nasty << ""
                                                       << QStringList{"-o", nasty, "--fast"};
    QTest::newRow("quoted macro") << "\"#EditorFile#\"" << blank << "" << QStringList{blank};
    // Macro names match in any case, and a directory keeps its final slash, so a file name can
    // follow it directly.
    QTest::newRow("lower-case macros") << "#editorfile# #EDITORDIR#" << blank << ""
                                       << QStringList{blank, "/home/me/my docs/"};
    QTest::newRow("macro inside a word") << "--in=#EditorDir#out.txt" << blank << ""
                                         << QStringList{"--in=/home/me/my docs/out.txt"};
    QTest::newRow("project macros") << "#ProjectFile# #ProjectDir#" << "" << "/p/q r/book.penwell"
                                    << QStringList{"/p/q r/book.penwell", "/p/q r/"};
    // A word that is empty once its macros are expanded is dropped, so the program gets no stray
    // empty arguments.
    QTest::newRow("no project: bare macros go") << "#ProjectFile# #ProjectDir# x" << blank << ""
                                                << QStringList{"x"};
    // Quotes mark the word as wanted, so it stays as an empty argument and those after it keep
    // their places.
    QTest::newRow("no project: quoted macro stays empty") << "'#ProjectFile#' x" << blank << ""
                                                          << QStringList{"", "x"};
    // Both macros stand in one word and both are empty, so the whole word goes.
    QTest::newRow("untitled document") << "#EditorFile##EditorDir#" << "" << "" << QStringList{};
    // Quotes may begin inside a word and join what touches them: g"h i"j is one word. Blanks
    // within quotes are kept as they are, and a backslash keeps the blank after it.
    QTest::newRow("quotes group words") << "\"a b\" 'c  d' e\\ f g\"h i\"j" << "" << ""
                                        << QStringList{"a b", "c  d", "e f", "gh ij"};
    // Outside quotes a backslash makes the next quote a plain character. Inside single quotes it
    // is itself a plain character and stays.
    QTest::newRow("escaped quote") << "say \\\"hi\\\" 'it\\s'" << "" << "" << QStringList{"say", "\"hi\"", "it\\s"};
    QTest::newRow("blanks only") << "  \t " << "" << "" << QStringList{};
    // A name that is no macro stays with its signs. In the second word the first # begins none, so
    // it is kept and the macro is found from the next one.
    QTest::newRow("unknown macro kept") << "#Editor# ##EditorFile#" << "/x" << "" << QStringList{"#Editor#", "#/x"};
}

void tst_ExternalTools::arguments()
{
    QFETCH(QString, params);
    QFETCH(QString, editorFile);
    QFETCH(QString, projectFile);
    QFETCH(QStringList, expected);
    QCOMPARE(ToolArguments(params, {editorFile, projectFile}), expected);
}

void tst_ExternalTools::macrosNeverExpandWhatTheyInsert()
{
    // A file named like a macro is inserted as it is, not expanded a second time.
    const TMacroValues v{"/w/#ProjectFile#/#EditorDir#.txt", "/p/#EditorFile#.penwell"};
    QCOMPARE(ExpandMacros("#EditorFile#|#ProjectFile#", v),
             QString("/w/#ProjectFile#/#EditorDir#.txt|/p/#EditorFile#.penwell"));
    // A directory is the path up to its last slash, and macro names inside it stay as text.
    QCOMPARE(ExpandMacros("#ProjectDir##EditorDir#", v), QString("/p//w/#ProjectFile#/"));
}

void tst_ExternalTools::cappedOutput()
{
    TCappedOutput two;
    two.Append("line one\r\n");
    two.Append("line two\n\n");
    // CR LF becomes LF, and the breaks at the very end are dropped.
    QCOMPARE(two.Text(), QString("line one\nline two"));

    TCappedOutput big(10);
    big.Append("0123456");
    // This piece crosses the limit: three of its nine bytes still fit after the first seven, and
    // the rest is only counted.
    big.Append("789abcdef");
    big.Append(QByteArray(1000, 'x'));
    // All bytes count, kept or not: 7 + 9 + 1000 = 1016, of which 10 are shown and 1006 reported.
    QCOMPARE(big.Total(), 1016);
    QCOMPARE(big.Text(), QString("0123456789\n[... 1006 more bytes of output not shown]"));
}

void tst_ExternalTools::definitionRoundTrip()
{
    TBigIniFile ini{QString()};
    TToolDefinition t{"Count Words", "/usr/bin/wc", "-w #EditorFile#", "/tmp/", true, false, true, false, true};
    WriteTool(ini, ToolSection(t.Title), t);
    WriteToolTitles(ini, {"Count Words", "Other"});
    QCOMPARE(ReadTool(ini, "tool_count words"), t);   // sections compare without regard to case
    QCOMPARE(ReadToolTitles(ini), (QStringList{"Count Words", "Other"}));
    // A flag that is set is stored as 1.
    QCOMPARE(ini.ReadString("Tool_Count Words", "Wait", ""), QByteArray("1"));
    // Other is in the list of titles but has no section. Reading it gives a default definition,
    // not an error.
    QCOMPARE(ReadTool(ini, "Tool_Other"), TToolDefinition{});
    QCOMPARE(FindToolTitle({"Count Words", "Other"}, "OTHER"), 1);
    // The whole title must match, not just its beginning, and -1 means that there is none.
    QCOMPARE(FindToolTitle({"Count Words"}, "Count"), -1);
}

QTEST_APPLESS_MAIN(tst_ExternalTools)
#include "tst_ExternalTools.moc"
