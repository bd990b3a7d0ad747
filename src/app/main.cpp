#include "uDesktop.h"
#include "uMain.h"
#include "uModal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QStatusBar>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Penwell"));
    QApplication::setApplicationVersion(QStringLiteral(PENWELL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("penwell"));

    // Without a desktop session naming one, use the icon theme the program is installed with.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Penwell, a text editor for writers and programmers."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A document or project to open."));
    parser.process(app);

    penwell::TExecModalRunner modal;
    penwell::TSystemTray tray;
    penwell::TSystemSound sound;
    penwell::TSystemUrl url;
    penwell::TSystemTrash trash;
    penwell::TSystemProcess process;
    penwell::TSystemClock clock;
    penwell::TPlatform platform{modal, tray, sound, url, trash, process, clock};

    TfrmMain frmMain(platform, parser.positionalArguments());
    tray.Attach(frmMain.sysTray, [&frmMain](const QString& text) { frmMain.statusBar()->showMessage(text, 3000); });
    frmMain.show();
    return app.exec();
}
