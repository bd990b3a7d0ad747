// The command line as main() reads it before any window exists.

#include "CommandLine.h"

#include <QtTest>

using namespace penwell;

// Feeds ParseCommandLine argument lists and checks the action, file name, output text, exit code
// and argument count it returns. parse_data() declares the columns and fills one row per case, and
// Qt Test then runs parse() once for each row. The parser takes a plain string list and returns a
// plain result, so no window or application object is needed. This macro lets the action enum
// travel through a test column.
Q_DECLARE_METATYPE(penwell::TCommandLineAction)

class tst_CommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

// A row streams its values in the order the columns are added, so a new column means a new value
// at the same place in each row.
void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TCommandLineAction>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("output");   // a line the output must hold; empty: no output at all
    QTest::addColumn<int>("exitCode");
    // How many leading arguments stay with the toolkit, the program name included. Counting stops
    // before "--": {"penwell", "a.txt", "--", "-b.txt"} gives 2.
    QTest::addColumn<int>("guiArgCount");

    const auto run = TCommandLineAction::Run;
    const auto help = TCommandLineAction::ShowHelp;
    const auto version = TCommandLineAction::ShowVersion;
    const auto fail = TCommandLineAction::Fail;
    const QString usage = "Usage: penwell [options] [file]";
    const QString tryHelp = "Try 'penwell --help' for the options.";

    QTest::newRow("nothing") << QStringList{"penwell"} << run << "" << "" << 0 << 1;
    // With an empty list there is no program name to count, so the count is 0 rather than 1.
    QTest::newRow("no program name") << QStringList{} << run << "" << "" << 0 << 0;
    QTest::newRow("a file") << QStringList{"penwell", "notes.txt"} << run << "notes.txt" << "" << 0 << 2;
    QTest::newRow("only the first file") << QStringList{"penwell", "a.txt", "b.txt"} << run << "a.txt" << ""
                                         << 0 << 3;
    QTest::newRow("path with spaces") << QStringList{"/usr/bin/penwell", "/tmp/My Book.penwell"} << run
                                      << "/tmp/My Book.penwell" << "" << 0 << 2;
    QTest::newRow("lone dash is a name") << QStringList{"penwell", "-"} << run << "-" << "" << 0 << 2;

    QTest::newRow("--help") << QStringList{"penwell", "--help"} << help << "" << usage << 0 << 2;
    QTest::newRow("-h") << QStringList{"penwell", "-h"} << help << "" << usage << 0 << 2;
    QTest::newRow("-?") << QStringList{"penwell", "-?"} << help << "" << usage << 0 << 2;
    // The usage line uses the file name of argument 0 without its folder, so "/opt/bin/pw" becomes
    // "pw".
    QTest::newRow("help names the program as started")
        << QStringList{"/opt/bin/pw", "-h"} << help << "" << "Usage: pw [options] [file]" << 0 << 2;
    QTest::newRow("help after a file") << QStringList{"penwell", "a.txt", "--help"} << help << "" << usage
                                       << 0 << 3;
    // -v comes first here, so the choice depends on rank and not on position.
    QTest::newRow("help wins over version") << QStringList{"penwell", "-v", "-h"} << help << "" << usage
                                            << 0 << 3;
    QTest::newRow("--version") << QStringList{"penwell", "--version"} << version << "" << "Penwell 1.2.3" << 0
                               << 2;
    QTest::newRow("-v") << QStringList{"penwell", "-v"} << version << "" << "Penwell 1.2.3" << 0 << 2;

    QTest::newRow("unknown long option") << QStringList{"penwell", "--frobnicate"} << fail << ""
                                         << "penwell: unknown option '--frobnicate'" << 1 << 0;
    QTest::newRow("unknown short option") << QStringList{"penwell", "-x", "a.txt"} << fail << ""
                                          << "penwell: unknown option '-x'" << 1 << 0;
    // The bad option comes after --help, so the parser has to look through the whole list before
    // it settles on an action.
    QTest::newRow("unknown option beats help") << QStringList{"penwell", "--help", "--bogus"} << fail << ""
                                               << tryHelp << 1 << 0;
    QTest::newRow("version takes no value") << QStringList{"penwell", "--version=2"} << fail << ""
                                            << "penwell: unknown option '--version=2'" << 1 << 0;

    // The count is 1 because "--" and what follows it are held back. Otherwise the toolkit would
    // see "-notes.txt" as an option.
    QTest::newRow("dash-named file after --") << QStringList{"penwell", "--", "-notes.txt"} << run
                                              << "-notes.txt" << "" << 0 << 1;
    QTest::newRow("options after -- are names") << QStringList{"penwell", "--", "--help", "b.txt"} << run
                                                << "--help" << "" << 0 << 1;
    QTest::newRow("file before --") << QStringList{"penwell", "a.txt", "--", "-b.txt"} << run << "a.txt" << ""
                                    << 0 << 2;
    QTest::newRow("nothing after --") << QStringList{"penwell", "--"} << run << "" << "" << 0 << 1;

    // The toolkit's own options are left to it, with their values.
    QTest::newRow("style and value") << QStringList{"penwell", "-style", "fusion", "a.txt"} << run << "a.txt"
                                     << "" << 0 << 4;
    // With "=" the value is part of the same argument, so the next one, a.txt, is the file. The
    // double dash is accepted as well as the single one.
    QTest::newRow("platform with =") << QStringList{"penwell", "--platform=offscreen", "a.txt"} << run
                                     << "a.txt" << "" << 0 << 3;
    // This option takes no value. If the parser took one, a.txt would be swallowed and no file
    // would be left.
    QTest::newRow("toolkit flag") << QStringList{"penwell", "-reverse", "a.txt"} << run << "a.txt" << "" << 0
                                  << 3;
    // "xcb" is consumed as the value of -platform and does not become the file. The parser then
    // goes on to find --version.
    QTest::newRow("toolkit option then version") << QStringList{"penwell", "-platform", "xcb", "--version"}
                                                 << version << "" << "Penwell 1.2.3" << 0 << 4;
    QTest::newRow("toolkit value missing") << QStringList{"penwell", "a.txt", "-style"} << fail << ""
                                           << "penwell: option '-style' needs a value" << 1 << 0;
    // "--" ends the options even where a value is due, so this fails instead of taking "--" as the
    // display name.
    QTest::newRow("toolkit value is not --") << QStringList{"penwell", "-display", "--", "a.txt"} << fail << ""
                                             << "penwell: option '-display' needs a value" << 1 << 0;
    QTest::newRow("toolkit flag takes no value") << QStringList{"penwell", "-reverse=1"} << fail << ""
                                                 << "penwell: unknown option '-reverse=1'" << 1 << 0;
}

void tst_CommandLine::parse()
{
    // QFETCH finds a value by its column name, and the type must match the one given to addColumn.
    QFETCH(QStringList, arguments);
    QFETCH(TCommandLineAction, action);
    QFETCH(QString, file);
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    QFETCH(int, guiArgCount);

    // The version is passed in, which is why the rows can expect the fixed text "Penwell 1.2.3".
    const TCommandLine result = ParseCommandLine(arguments, "1.2.3");
    QCOMPARE(result.Action, action);
    QCOMPARE(result.File, file);
    QCOMPARE(result.ExitCode, exitCode);
    // The 0 in the failing rows is a filler and is not compared.
    if (action != TCommandLineAction::Fail)
        QCOMPARE(result.GuiArgCount, guiArgCount);
    if (output.isEmpty()) {
        QVERIFY(result.Output.isEmpty());
    } else {
        // Splitting first makes this a match on a whole line: the usage line must stand alone, not
        // merely occur inside a longer one.
        QVERIFY2(result.Output.split('\n').contains(output), qPrintable(result.Output));
        QVERIFY(result.Output.endsWith('\n'));
    }
    if (action == TCommandLineAction::ShowVersion)
        QCOMPARE(result.Output, QString("Penwell 1.2.3\n"));
    // Failures also point to the help under the program's own name. Reading arguments[0] relies on
    // failing rows having a program name.
    if (action == TCommandLineAction::Fail)
        QVERIFY2(result.Output.contains(QString("Try '%1 --help'").arg(QFileInfo(arguments[0]).fileName())),
                 qPrintable(result.Output));
}

QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
