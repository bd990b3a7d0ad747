/*
 * Shows what the file system reports about one path as a form of labelled, read-only texts. The
 * constructor does all the work: it reads the values once and fills the rows, so an open dialog
 * does not follow later changes to the file. The permissions row comes from PermissionText, which
 * needs no dialog and can be called alone.
 */
#include "uDLGFileProperties.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace penwell {

// Tests nine bits in the order owner, group, other. A set bit adds its letter and a clear one a
// dash, so the text has nine characters: read and write for the owner with read for the rest gives
// "rw-r--r--".
QString PermissionText(const QString& path)
{
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    const std::pair<QFileDevice::Permission, char> bits[] = {
        {QFileDevice::ReadOwner, 'r'}, {QFileDevice::WriteOwner, 'w'}, {QFileDevice::ExeOwner, 'x'},
        {QFileDevice::ReadGroup, 'r'}, {QFileDevice::WriteGroup, 'w'}, {QFileDevice::ExeGroup, 'x'},
        {QFileDevice::ReadOther, 'r'}, {QFileDevice::WriteOther, 'w'}, {QFileDevice::ExeOther, 'x'}};
    QString text;
    for (const auto& [bit, letter] : bits)
        text += (p & bit) ? QLatin1Char(letter) : QLatin1Char('-');
    return text;
}

TfrmDLGFileProperties::TfrmDLGFileProperties(const QString& path, const QString& kindName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDLGFileProperties"));
    const QFileInfo info(path);
    setWindowTitle(tr("%1 Properties").arg(info.fileName()));
    setProperty("modalText", path);
    const QLocale locale;
    auto* form = new QFormLayout;
    // Adds one row. The value can be selected with the mouse for copying, and its object name lets
    // it be found among the dialog's children.
    auto add = [&](const QString& label, const QString& value, const char* name) {
        auto* field = new QLabel(value, this);
        field->setObjectName(QString::fromLatin1(name));
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, field);
    };
    add(tr("Name:"), info.fileName(), "lblName");
    add(tr("Folder:"), QDir::toNativeSeparators(info.absolutePath()), "lblFolder");
    add(tr("Kind:"), kindName, "lblKind");
    // The rounded size is followed by the exact one: 2048 bytes reads "2.00 KiB (2,048 bytes)" in
    // an English locale.
    add(tr("Size:"), tr("%1 (%2 bytes)").arg(locale.formattedDataSize(info.size()), locale.toString(info.size())),
        "lblSize");
    add(tr("Modified:"), locale.toString(info.lastModified(), QLocale::LongFormat), "lblModified");
    add(tr("Accessed:"), locale.toString(info.lastRead(), QLocale::LongFormat), "lblAccessed");
    add(tr("Owner:"), info.owner() + QLatin1Char(':') + info.group(), "lblOwner");
    add(tr("Permissions:"), PermissionText(path), "lblPermissions");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so rejected is the signal it raises.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

} // namespace penwell
