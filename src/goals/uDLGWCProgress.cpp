/*
 * Shows a word count against its goal as text and as a bar. The constructor only builds the
 * widgets, so SetProgress has to be called before the dialog is run; it takes both the text and
 * the bar's limits from the goal rules.
 */
#include "uDLGWCProgress.h"

#include "Goals.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace penwell {

TfrmDLGWCProgress::TfrmDLGWCProgress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmDLGWCProgress"));
    setWindowTitle(QStringLiteral("Target Progress"));
    setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    lblTarget = new QLabel(this);
    lblTarget->setObjectName(QStringLiteral("lblTarget"));
    lblTarget->setTextFormat(Qt::PlainText);
    layout->addWidget(lblTarget);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Progress : "), this));
    pbar = new QProgressBar(this);
    pbar->setObjectName(QStringLiteral("pbar"));
    row->addWidget(pbar, 1);
    layout->addLayout(row);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void TfrmDLGWCProgress::SetProgress(qint32 count, qint32 goal)
{
    const QString text = GoalProgressText(count, goal);
    lblTarget->setText(text);
    setProperty("modalText", text);
    const TGoalBar bar = GoalProgressBar(count, goal);
    // The range must be set before the value, because a progress bar ignores a value outside its
    // range. A new bar ends at 100, so 750 of 1,000 would otherwise be lost.
    pbar->setRange(0, bar.Maximum);
    pbar->setValue(bar.Value);
}

} // namespace penwell
