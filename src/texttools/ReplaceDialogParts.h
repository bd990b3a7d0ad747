#pragma once

// What the two replace dialogs share: labelled fields, a list of check items, OK and Cancel.

#include <QString>
#include <QStringList>

class QDialog;
class QFormLayout;
class QLineEdit;
class QListWidget;

namespace penwell {

// Lays the dialog out as a form with OK and Cancel under it, and returns the form.
QFormLayout* ReplaceDialogForm(QDialog* dialog);
QLineEdit* ReplaceDialogField(QDialog* dialog, QFormLayout* form, const char* name, const QString& label,
                              const QString& hint = {});
QListWidget* ReplaceDialogOptions(QDialog* dialog, QFormLayout* form, const char* name, const QStringList& items);
bool OptionChecked(const QListWidget* list, int row);
void SetOptionChecked(QListWidget* list, int row, bool checked);

} // namespace penwell
