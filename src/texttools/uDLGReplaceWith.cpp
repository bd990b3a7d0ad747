/*
 * Builds the dialog that asks for a find text, a replacement and one option, and carries them in
 * and out as a TReplaceInSelectionChoice. Load fills the widgets and Result reads them back; no
 * replacing happens here.
 */
#include "uDLGReplaceWith.h"

#include "ReplaceDialogParts.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>

namespace penwell {

TfrmDLGReplaceInSelection::TfrmDLGReplaceInSelection(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDLGReplaceInSelection"));
    QFormLayout* form = ReplaceDialogForm(this);
    txtFind = ReplaceDialogField(this, form, "txtFind", QStringLiteral("Replace Text : "), QStringLiteral("Replace Text"));
    txtReplace = ReplaceDialogField(this, form, "txtReplace", QStringLiteral("Replace With : "),
                                    QStringLiteral("Replace With "));
    lbOptions = ReplaceDialogOptions(this, form, "lbOptions", {QStringLiteral("Ignore Case")});
}

void TfrmDLGReplaceInSelection::Load(const TReplaceInSelectionChoice& choice)
{
    txtFind->setText(choice.Find);
    txtReplace->setText(choice.Replace);
    SetOptionChecked(lbOptions, 0, choice.IgnoreCase);
}

TReplaceInSelectionChoice TfrmDLGReplaceInSelection::Result() const
{
    // The braces fill the struct by position, so this order must stay that of its fields.
    return {txtFind->text(), txtReplace->text(), OptionChecked(lbOptions, 0)};
}

// Centred on the screen rather than on the window.
void TfrmDLGReplaceInSelection::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        // With a free screen area of 1920x1040 at 0,0 and a 400x200 frame this moves to 760,420.
        move(r.topLeft());
    }
}

} // namespace penwell
