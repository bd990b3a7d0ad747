/*
 * Asks for a password in a dialog with two modes: one entry, or two that are coloured by whether
 * they agree. SetConfirmation switches the mode by showing or hiding the second row. Typing,
 * finishing an edit and losing focus all lead to txtPasswordEditingDone, which only recolours. The
 * colour does not hold back OK, so AskNewPassword compares the entries itself once the dialog has
 * been accepted.
 */
#include "uDLGPassword.h"

#include "uModal.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace penwell {

namespace {

QLabel* boldLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLineEdit* passwordEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void setTextColor(QLineEdit* edit, const QColor& color)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, color);
    edit->setPalette(palette);
}

// Without a parent the dialog belongs to the application's active window; that may be null too,
// and then it has no owner.
QWidget* ownerOr(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

TfrmDLGPassword::TfrmDLGPassword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmDLGPassword"));
    setWindowTitle(tr("Enter Password"));
    setMinimumWidth(380);

    StaticText1 = boldLabel(tr("Enter Password : "), "StaticText1", this);
    txtPassword = passwordEdit("txtPassword", this);
    StaticText1->setBuddy(txtPassword);

    pnlCheck = new QWidget(this);
    pnlCheck->setObjectName(QStringLiteral("pnlCheck"));
    StaticText2 = boldLabel(tr("Repeat Password : "), "StaticText2", pnlCheck);
    txtRepeat = passwordEdit("txtRepeat", pnlCheck);
    StaticText2->setBuddy(txtRepeat);
    auto* check = new QHBoxLayout(pnlCheck);
    check->setContentsMargins(0, 0, 0, 0);
    check->addWidget(StaticText2);
    check->addWidget(txtRepeat, 1);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Both labels share a column so that the two edits line up.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(4);
    grid->addWidget(StaticText1, 0, 0);
    grid->addWidget(txtPassword, 0, 1);
    // The repeat row is one panel across the label and edit columns, so hiding the panel removes
    // its label and edit together.
    grid->addWidget(pnlCheck, 1, 0, 1, 2);
    grid->addWidget(Buttons, 0, 2, 3, 1, Qt::AlignTop);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    // The second label sits in the panel's own layout, which the grid cannot align. Giving both
    // labels the wider one's width makes the edits start at the same place.
    StaticText1->setMinimumWidth(qMax(StaticText1->sizeHint().width(), StaticText2->sizeHint().width()));
    StaticText2->setMinimumWidth(StaticText1->minimumWidth());

    for (QLineEdit* edit : {txtPassword, txtRepeat}) {
        connect(edit, &QLineEdit::textChanged, this, &TfrmDLGPassword::txtPasswordEditingDone);
        connect(edit, &QLineEdit::editingFinished, this, &TfrmDLGPassword::txtPasswordEditingDone);
        edit->installEventFilter(this);
    }

    // Starts in entry mode. This has to follow the creation of the panel, both edits and the
    // layout, since it changes them.
    SetConfirmation(false);
}

TfrmDLGPassword::~TfrmDLGPassword()
{
    // The edits outlive this part of the dialog (QWidget deletes them later), and losing
    // focus as they go would call back into it.
    for (QLineEdit* edit : {txtPassword, txtRepeat}) {
        edit->removeEventFilter(this);
        disconnect(edit, nullptr, this, nullptr);
    }
}

void TfrmDLGPassword::SetConfirmation(bool confirm)
{
    pnlCheck->setVisible(confirm);
    // A hidden edit is skipped anyway; taking TabFocus away keeps it out even while the
    // dialog is being rearranged.
    txtRepeat->setFocusPolicy(confirm ? Qt::StrongFocus : Qt::ClickFocus);
    // The height is fixed for each mode, with 20 pixels more for the repeat row.
    setFixedHeight(confirm ? 90 : 70);
    // On entering confirmation the entries are coloured at once; two empty ones are equal and so
    // green. On leaving it the palettes are reset here, because txtPasswordEditingDone does
    // nothing while the panel is hidden and the old colour would stay.
    if (confirm) {
        setTabOrder(txtPassword, txtRepeat);
        txtPasswordEditingDone();
    } else {
        txtPassword->setPalette(QPalette());
        txtRepeat->setPalette(QPalette());
    }
    txtPassword->setFocus();
}

bool TfrmDLGPassword::Confirmation() const
{
    // The panel's visibility is the only record of the mode; there is no separate flag to keep in
    // step.
    return pnlCheck->isVisibleTo(this);
}

void TfrmDLGPassword::txtPasswordEditingDone()
{
    // isVisibleTo, not isVisible: the dialog itself may not be on screen (a scripted run).
    if (!pnlCheck->isVisibleTo(this))
        return;
    // The comparison is exact, so "abc" and "Abc" differ and both turn red.
    const QColor color = txtPassword->text() == txtRepeat->text() ? QColor(0, 128, 0) : QColor(255, 0, 0);
    setTextColor(txtPassword, color);
    setTextColor(txtRepeat, color);
}

bool TfrmDLGPassword::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches the event: it goes on to the base class, so the edits still handle their loss
    // of focus.
    if (event->type() == QEvent::FocusOut && (watched == txtPassword || watched == txtRepeat))
        txtPasswordEditingDone();
    return QDialog::eventFilter(watched, event);
}

QString AskPassword(TModalRunner& modal, QWidget* parent)
{
    // The dialog lives on the stack and its edits go with it, so the password is returned by
    // value.
    TfrmDLGPassword dialog(ownerOr(parent));
    if (modal.Exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.txtPassword->text();
}

QString AskNewPassword(TModalRunner& modal, QWidget* parent)
{
    TfrmDLGPassword dialog(ownerOr(parent));
    dialog.SetConfirmation(true);
    if (modal.Exec(dialog) != QDialog::Accepted)
        return {};
    // Checked after the dialog has closed, so the message belongs to the dialog's parent. There is
    // no second try: the caller gets an empty string, as on Cancel, and has to ask again.
    if (dialog.txtPassword->text() != dialog.txtRepeat->text()) {
        ShowPlainMessage(modal, dialog.parentWidget(), QObject::tr("Passwords do not match!"));
        return {};
    }
    return dialog.txtPassword->text();
}

} // namespace penwell
