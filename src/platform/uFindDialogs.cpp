/*
 * A modeless search window that serves as Find or Replace, depending on the kind passed to the
 * constructor. It does no searching itself: a button records its action in m_options and emits a
 * signal, and the receiver then reads the texts and Options(). The owner sets texts and options
 * beforehand and opens the window with Execute.
 */
#include "uFindDialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace penwell {

TFindDialog::TFindDialog(TKind kind, QWidget* parent) : QDialog(parent)
{
    const bool replacing = kind == TKind::Replace;
    setObjectName(replacing ? QStringLiteral("dlgReplace") : QStringLiteral("dlgFind"));
    setWindowTitle(replacing ? QStringLiteral("Replace") : QStringLiteral("Find"));
    // The user can go on working in other windows while this one is open.
    setModal(false);

    auto* fields = new QFormLayout;
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    fields->addRow(QStringLiteral("Fi&nd what:"), txtFind);
    // The replace field and its buttons are created for the Replace kind only, which is why the
    // ReplaceText accessors test the pointer.
    if (replacing) {
        txtReplace = new QLineEdit(this);
        txtReplace->setObjectName(QStringLiteral("txtReplace"));
        fields->addRow(QStringLiteral("Re&place with:"), txtReplace);
    }
    chkMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    fields->addRow(chkMatchCase);

    auto* buttons = new QVBoxLayout;
    btnFindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    // Enter in a text field then searches for the next match.
    btnFindNext->setDefault(true);
    buttons->addWidget(btnFindNext);
    connect(btnFindNext, &QPushButton::clicked, this, [this] { press(frFindNext); });
    if (replacing) {
        btnReplace = new QPushButton(QStringLiteral("&Replace"), this);
        btnReplace->setObjectName(QStringLiteral("btnReplace"));
        btnReplaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
        btnReplaceAll->setObjectName(QStringLiteral("btnReplaceAll"));
        buttons->addWidget(btnReplace);
        buttons->addWidget(btnReplaceAll);
        connect(btnReplace, &QPushButton::clicked, this, [this] { press(frReplace); });
        connect(btnReplaceAll, &QPushButton::clicked, this, [this] { press(frReplaceAll); });
    }
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
}

QString TFindDialog::FindText() const
{
    return txtFind->text();
}

void TFindDialog::SetFindText(const QString& text)
{
    txtFind->setText(text);
}

QString TFindDialog::ReplaceText() const
{
    // The Find kind answers with an empty text, and SetReplaceText does nothing there, so callers
    // can treat both kinds alike.
    return txtReplace ? txtReplace->text() : QString();
}

void TFindDialog::SetReplaceText(const QString& text)
{
    if (txtReplace)
        txtReplace->setText(text);
}

int TFindDialog::Options() const
{
    // The check box decides on frMatchCase, whatever m_options still holds for it; the other bits
    // come back as they were set.
    return (m_options & ~frMatchCase) | (chkMatchCase->isChecked() ? frMatchCase : 0);
}

void TFindDialog::SetOptions(int options)
{
    m_options = options;
    chkMatchCase->setChecked(options & frMatchCase);
}

void TFindDialog::Execute()
{
    // Also works on a window that is already open: it comes to the front, and the selected text is
    // replaced by the next typing.
    show();
    raise();
    activateWindow();
    txtFind->setFocus();
    txtFind->selectAll();
}

void TFindDialog::press(int option)
{
    // Stored before the signal, since a directly connected receiver runs inside emit. The old
    // action bit is cleared first: Find Next followed by Replace All leaves just frReplaceAll of
    // the three. Both replace buttons emit the same signal, so this bit is what distinguishes
    // them.
    m_options = (m_options & ~(frFindNext | frReplace | frReplaceAll)) | option;
    if (option == frFindNext)
        emit Find();
    else
        emit Replace();
}

} // namespace penwell
