/*
 * Asks for a word target with a number field and two buttons that step it by 1,000. The field
 * holds the only copy of the target: the caller sets it before running the dialog and reads it
 * back after OK. The steps use the same rules as the menu commands, so both stop at the same
 * limits.
 */
#include "uDLGWordCountTarget.h"

#include "Goals.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace penwell {

TfrmDLGWordCountSetTarget::TfrmDLGWordCountSetTarget(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmDLGWordCountSetTarget"));
    setWindowTitle(QStringLiteral("Set Word Count Target"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Target : "), this);
    // A new spin box runs from 0 to 99 and setValue clamps to the range. The range is therefore
    // widened here, before a caller can put in a goal such as 2,350.
    seTarget = new QSpinBox(this);
    seTarget->setObjectName(QStringLiteral("seTarget"));
    // The whole range of a goal: the steps are 1,000, and long works run to six figures and more.
    seTarget->setRange(0, std::numeric_limits<qint32>::max());
    seTarget->setMinimumWidth(120);
    label->setBuddy(seTarget);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("+"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("-"));
    SpeedButton2->setAutoRaise(true);
    row->addWidget(label);
    row->addWidget(seTarget, 1);
    row->addWidget(SpeedButton1);
    row->addWidget(SpeedButton2);
    layout->addLayout(row);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmDLGWordCountSetTarget::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmDLGWordCountSetTarget::SpeedButton2Click);
    // Puts the keyboard in the number field, so a target can be typed at once.
    seTarget->setFocus();
}

void TfrmDLGWordCountSetTarget::SpeedButton1Click()
{
    // 2,350 becomes 3,350; near the top the value stops at the field's maximum.
    seTarget->setValue(GoalPlusThousand(seTarget->value()));
}

void TfrmDLGWordCountSetTarget::SpeedButton2Click()
{
    // 2,350 becomes 1,350, while anything under 1,000 goes to 0, which means no goal.
    seTarget->setValue(GoalMinusThousand(seTarget->value()));
}

} // namespace penwell
