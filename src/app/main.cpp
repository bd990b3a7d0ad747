#include "uMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Penwell"));
    QApplication::setApplicationVersion(QStringLiteral(PENWELL_VERSION));
    TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}
