/*
 * Builds the common parts of a dialog on a QDialog that the caller supplies. ReplaceDialogForm
 * comes first, because the form it returns is what the field and option builders add their rows
 * to. Widgets belong to the dialog through Qt's parent links, so callers keep plain pointers and
 * delete nothing.
 */
#include "ReplaceDialogParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace penwell {

QFormLayout* ReplaceDialogForm(QDialog* dialog)
{
    // Made without a parent; addLayout below hands it to the dialog's outer layout.
    auto* form = new QFormLayout;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    return form;
}

QLineEdit* ReplaceDialogField(QDialog* dialog, QFormLayout* form, const char* name, const QString& label,
                              const QString& hint)
{
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(hint);
    form->addRow(label, edit);
    return edit;
}

QListWidget* ReplaceDialogOptions(QDialog* dialog, QFormLayout* form, const char* name, const QStringList& items)
{
    auto* list = new QListWidget(dialog);
    list->setObjectName(QString::fromLatin1(name));
    for (const QString& text : items) {
        // Giving the list as parent both appends the item and makes the list its owner, so rows
        // follow the order of `items`.
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Room for one row more than there are items, plus the frame on both sides: three rows of 20
    // pixels with a frame of 1 give 20 * 4 + 2 = 82.
    list->setMaximumHeight(list->sizeHintForRow(0) * int(items.size() + 1) + 2 * list->frameWidth());
    form->addRow(QStringLiteral("Options : "), list);
    return list;
}

bool OptionChecked(const QListWidget* list, int row)
{
    // The row must exist: item() gives a null pointer outside the list, and it is used here
    // unchecked.
    return list->item(row)->checkState() == Qt::Checked;
}

void SetOptionChecked(QListWidget* list, int row, bool checked)
{
    list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

} // namespace penwell
