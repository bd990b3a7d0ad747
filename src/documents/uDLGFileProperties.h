#pragma once

#include <QDialog>

namespace penwell {

// A read-only sheet of a file's properties: path, kind, size, times and permissions.
class TfrmDLGFileProperties : public QDialog {
    Q_OBJECT
public:
    TfrmDLGFileProperties(const QString& path, const QString& kindName, QWidget* parent = nullptr);
};

// "rw-r--r--" for the file's permission bits.
QString PermissionText(const QString& path);

} // namespace penwell
