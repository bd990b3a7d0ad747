#pragma once

// The two Help commands: the About dialog, created when asked and freed after.

#include <QObject>
#include <QString>

class QWidget;

namespace penwell {

struct TPlatform;

class TAboutController : public QObject {
    Q_OBJECT
public:
    // `executable` is the file whose version block the dialog shows: the running program.
    TAboutController(TPlatform& platform, QWidget* dialogParent, QString executable);

    void actHelpAboutExecute();
    void actHelpAboutWrenExecute() { actHelpAboutExecute(); }

private:
    TPlatform& m_platform;
    QWidget* m_parent;
    QString m_executable;
};

} // namespace penwell
