/*
 * Shows a label and a Cancel button while a QProcess runs, and turns the outcome into a dialog
 * result: accepted when the process finishes, rejected on Cancel. The process is held by reference
 * and not owned, so it must outlive the dialog. Cancel leaves it running.
 */
#include "uProgramWait.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace penwell {

TProgramWaitDialog::TProgramWaitDialog(QProcess& process, const QString& caption, const QString& text,
                                       QWidget* parent)
    : QDialog(parent), m_process(process)
{
    setWindowTitle(caption);
    lblWaiting = new QLabel(text, this);
    lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblWaiting);
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_process, &QProcess::finished, this, &QDialog::accept);
    // A program that ended before the dialog came up would leave it waiting for good.
    QTimer::singleShot(0, this, [this] {
        if (m_process.state() == QProcess::NotRunning)
            accept();
    });
}

// The -1 turns off the time limit, so this blocks for as long as the process runs.
void TProgramWaitDialog::WaitForProgram()
{
    m_process.waitForFinished(-1);
}

} // namespace penwell
