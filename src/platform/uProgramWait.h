#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProcess;
class QPushButton;

namespace penwell {

// A modal wait for a started program. Cancel closes it (the caller then ends the program); it
// closes by itself when the program ends, also when that happened before it came up.
class TProgramWaitDialog : public QDialog {
    Q_OBJECT
public:
    TProgramWaitDialog(QProcess& process, const QString& caption, const QString& text, QWidget* parent);
    // Blocks until the program ends (a scripted answer uses it; the dialog itself closes then).
    void WaitForProgram();

    QLabel* lblWaiting;
    QPushButton* btnCancel;

private:
    QProcess& m_process;
};

} // namespace penwell
