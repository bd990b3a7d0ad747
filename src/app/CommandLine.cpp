/*
 * Reads the command line in one left-to-right pass and turns it into a result to act on: run with
 * a file, print help or version text, or fail with a message. Options meant for the GUI toolkit
 * are recognised only so that they are skipped and their values are not taken for file names. The
 * pass touches nothing but its arguments, and the first bad option ends it at once.
 */
#include "CommandLine.h"

#include <QFileInfo>

namespace penwell {

namespace {

// Options QGuiApplication and QApplication take out of argv themselves, with or without a value.
const char* const kToolkitValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "display", "geometry", "name", "style", "stylesheet",
};
const char* const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Taking the array by reference lets N follow the list, so a new option needs no count changed.
// The match is case-sensitive.
template <size_t N>
bool listed(const char* const (&names)[N], const QString& name)
{
    for (const char* n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

QString helpText(const QString& program)
{
    return QStringLiteral(
               "Usage: %1 [options] [file]\n"
               "Penwell, a text editor for writers and programmers.\n"
               "\n"
               "Options:\n"
               "  -h, --help     Displays help on command line options.\n"
               "  -v, --version  Displays version information.\n"
               "  --             Ends the options: a file name after it may start with '-'.\n"
               "\n"
               "Arguments:\n"
               "  file           A document or project to open.\n")
        .arg(program);
}

// The two-argument arg() fills both markers in one pass, so a '%1' typed inside a bad option stays
// as it is.
TCommandLine failure(const QString& program, const QString& message)
{
    TCommandLine result;
    result.Action = TCommandLineAction::Fail;
    result.ExitCode = 1;
    result.Output = QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(program, message);
    return result;
}

} // namespace

// A failure outranks help: '--help --bogus' yields Fail, since help is only noted until all words
// are read.
TCommandLine ParseCommandLine(const QStringList& arguments, const QString& version)
{
    QString program = arguments.isEmpty() ? QString() : QFileInfo(arguments[0]).fileName();
    if (program.isEmpty())
        program = QStringLiteral("penwell");

    bool help = false;
    bool showVersion = false;
    QStringList positional;
    qsizetype guiArgs = arguments.size();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--")) {
            // For 'penwell -style fusion -- -a.txt' this is 3, and '-a.txt' becomes the file.
            guiArgs = i;
            positional += arguments.mid(i + 1);
            break;
        }
        // A lone "-" is a name, as it is to the toolkit.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            positional += arg;
            continue;
        }
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help") || arg == QLatin1String("-?")) {
            help = true;
            continue;
        }
        if (arg == QLatin1String("-v") || arg == QLatin1String("--version")) {
            showVersion = true;
            continue;
        }
        // The toolkit reads its options with one dash or two, and a value after '=' or as the next word.
        QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        // '--platform=xcb' has the name 'platform'; arg keeps the whole word for messages.
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool inlineValue = equals >= 0;
        if (inlineValue)
            name.truncate(equals);
        // A flag written with '=value' falls through to the unknown-option failure.
        if (listed(kToolkitFlags, name) && !inlineValue)
            continue;
        if (listed(kToolkitValueOptions, name)) {
            if (inlineValue)
                continue;
            // The next word is the value even if it starts with '-', except '--', which must still
            // end the options.
            if (i + 1 < arguments.size() && arguments[i + 1] != QLatin1String("--")) {
                ++i;
                continue;
            }
            return failure(program, QStringLiteral("option '%1' needs a value").arg(arg));
        }
        return failure(program, QStringLiteral("unknown option '%1'").arg(arg));
    }

    TCommandLine result;
    result.GuiArgCount = int(guiArgs);
    if (help) {
        result.Action = TCommandLineAction::ShowHelp;
        result.Output = helpText(program);
    } else if (showVersion) {
        result.Action = TCommandLineAction::ShowVersion;
        result.Output = QStringLiteral("Penwell %1\n").arg(version);
    } else {
        result.File = positional.value(0);
    }
    return result;
}

} // namespace penwell
