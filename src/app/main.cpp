/*
 * Starts the program: it parses the command line, answers text-only requests and leaves, or
 * creates the application, the platform services and the main window and runs the event loop. The
 * window reaches the system through the TPlatform bundle, so the services are made before it.
 */
#include "CommandLine.h"
#include "uDesktop.h"
#include "uMain.h"
#include "uModal.h"

#include <QApplication>
#include <QIcon>
#include <QStatusBar>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Help, version and mistakes are answered before any GUI object needs a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments += QString::fromLocal8Bit(argv[i]);
    const penwell::TCommandLine command =
        penwell::ParseCommandLine(arguments, QStringLiteral(PENWELL_VERSION));
    if (command.Action != penwell::TCommandLineAction::Run) {
        const bool fail = command.Action == penwell::TCommandLineAction::Fail;
        std::fputs(command.Output.toLocal8Bit().constData(), fail ? stderr : stdout);
        return command.ExitCode;
    }

    // Names after "--" are files, never the toolkit's options.
    int guiArgc = command.GuiArgCount;
    // Cutting argv here hides the later names from QApplication, which takes guiArgc by reference
    // and needs it and argv alive as long as app exists.
    argv[guiArgc] = nullptr;
    QApplication app(guiArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Penwell"));
    QApplication::setApplicationVersion(QStringLiteral(PENWELL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.penwell.Penwell"));

    // Without a desktop session naming one, use the icon theme the program is installed with.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.penwell.Penwell")));

    penwell::TExecModalRunner modal;
    penwell::TSystemTray tray;
    penwell::TSystemSound sound;
    penwell::TSystemUrl url;
    penwell::TSystemTrash trash;
    penwell::TSystemProcess process;
    penwell::TSystemClock clock;
    penwell::TPlatform platform{modal, tray, sound, url, trash, process, clock};

    // Declared last, so it is destroyed first, while the services it was given still exist. At
    // most one file is passed on.
    TfrmMain frmMain(platform, command.File.isEmpty() ? QStringList() : QStringList{command.File});
    tray.Attach(frmMain.sysTray, [&frmMain](const QString& text) { frmMain.statusBar()->showMessage(text, 3000); });
    frmMain.show();
    return app.exec();
}
