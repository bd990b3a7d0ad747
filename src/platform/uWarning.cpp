/*
 * Builds a fixed-size warning dialog in code and shows it modally. The constructor creates the
 * widgets, lays them out and then lets FormCreate fill in the picture, which needs the label to
 * exist already. SetMessage supplies the texts afterwards and has to run before the dialog is
 * shown. ShowWarning goes through the whole sequence with a dialog on the stack, so the widgets
 * are gone when it returns.
 */
#include "uWarning.h"

#include "uModal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace penwell {

TfrmDLGWarning::TfrmDLGWarning(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmDLGWarning"));
    setFixedSize(438, 170);

    imgWarning = new QLabel(this);
    imgWarning->setObjectName(QStringLiteral("imgWarning"));
    imgWarning->setFixedSize(128, 128);
    imgWarning->setAlignment(Qt::AlignCenter);

    stTitle = new QLabel(this);
    stTitle->setObjectName(QStringLiteral("stTitle"));
    stTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = stTitle->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(21);
    stTitle->setFont(titleFont);
    stTitle->setStyleSheet(QStringLiteral("color: red;"));

    memMSG = new QPlainTextEdit(this);
    memMSG->setObjectName(QStringLiteral("memMSG"));
    memMSG->setReadOnly(true);
    memMSG->setFrameShape(QFrame::NoFrame);
    memMSG->setStyleSheet(QStringLiteral("background: white; color: black;"));
    memMSG->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memMSG->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    btnClose = new QPushButton(tr("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* right = new QVBoxLayout;
    right->addWidget(stTitle);
    right->addWidget(memMSG, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(imgWarning, 0, Qt::AlignTop);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    // The outer layout belongs to the dialog and takes over the nested ones through addLayout, so
    // none of them needs deleting.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(top, 1);
    outer->addLayout(buttons);

    FormCreate();
}

void TfrmDLGWarning::FormCreate()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("dialog-warning"));
    // A missing icon theme, or one without this name, yields a null icon; the style's own picture
    // then fills the label.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    imgWarning->setPixmap(icon.pixmap(128, 128));
}

void TfrmDLGWarning::SetMessage(const QString& caption, const QString& text)
{
    setWindowTitle(caption);
    stTitle->setText(caption);
    memMSG->setPlainText(text);
    setProperty("modalText", text);
    // The message box was created before the button and comes earlier in the focus order; with the
    // focus here the keyboard can close the dialog at once.
    btnClose->setFocus();
}

void ShowWarning(TModalRunner& modal, const QString& caption, const QString& text, QWidget* parent)
{
    // activeWindow is null when no window of the program has the focus; the dialog then has no
    // parent.
    TfrmDLGWarning dialog(parent ? parent : QApplication::activeWindow());
    dialog.setFixedHeight(170);
    dialog.SetMessage(caption, text);
    modal.Exec(dialog);
}

} // namespace penwell
