#pragma once

// The command line, read before any window or application object exists, so that --help and
// --version answer on a terminal with no display.

#include <QString>
#include <QStringList>

namespace penwell {

enum class TCommandLineAction { Run, ShowHelp, ShowVersion, Fail };

struct TCommandLine {
    TCommandLineAction Action = TCommandLineAction::Run;
    QString File;       // Run: the first document or project named; empty for none
    QString Output;     // ShowHelp/ShowVersion: text for stdout; Fail: the message for stderr
    int ExitCode = 0;   // what main returns when the action is not Run
    int GuiArgCount = 0;   // leading arguments the GUI toolkit may read: those before "--"
};

// arguments[0] is the program as started. The toolkit's own options (-style, -platform X, ...)
// are passed over, as the application object takes them later.
TCommandLine ParseCommandLine(const QStringList& arguments, const QString& version);

} // namespace penwell
