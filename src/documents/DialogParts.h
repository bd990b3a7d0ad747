#pragma once

// Pieces the document dialogs share: named fields with bold captions, OK and Cancel.

#include <QString>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace penwell {

// A bold caption for `buddy`, named "lbl" + the buddy's name without its prefix.
QLabel* BoldLabel(const QString& text, QWidget* buddy, QWidget* parent);
QLineEdit* NamedLineEdit(const char* name, QWidget* parent);
// OK (btnOK) and Cancel (btnCancel), wired to accept and reject the dialog.
QDialogButtonBox* OkCancelButtons(QDialog* dialog);

} // namespace penwell
