#pragma once

// Runs a dialog that loads from and returns a plain struct: the struct on OK, nothing on Cancel.

#include "uModal.h"

#include <QDialog>
#include <QString>

#include <optional>

namespace penwell {

template <typename Dialog, typename Data>
std::optional<Data> RunDataDialog(TModalRunner& modal, Dialog& dialog, const QString& caption, const Data& shown)
{
    dialog.setWindowTitle(caption);
    dialog.Load(shown);
    if (modal.Exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Result();
}

} // namespace penwell
