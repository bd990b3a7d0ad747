/*
 * Builds a dialog around one spin box whose wording and range can be changed by the caller. The
 * constructor creates the widgets and ends in Setup with the go-to-line defaults; the number is
 * read from seLine.
 */
#include "udlgGoto.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace penwell {

TfrmDLGGoto::TfrmDLGGoto(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDLGGoto"));
    lblLine = new QLabel(this);
    seLine = new QSpinBox(this);
    seLine->setObjectName(QStringLiteral("seLine"));
    lblLine->setBuddy(seLine);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(lblLine);
    row->addWidget(seLine, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    Setup(QStringLiteral("Goto Line..."), QStringLiteral("Line : "), 0, std::numeric_limits<int>::max(), 0);
}

void TfrmDLGGoto::Setup(const QString& caption, const QString& label, int minimum, int maximum, int value)
{
    setWindowTitle(caption);
    lblLine->setText(label);
    setProperty("modalText", label);
    // The range comes first because setValue clamps to the one in force: at the spin box's default
    // 0 to 99, a value of 500 would turn into 99.
    seLine->setRange(minimum, maximum);
    seLine->setValue(value);
    seLine->selectAll();
}

} // namespace penwell
