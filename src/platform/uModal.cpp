/*
 * Builds each message box, text prompt and file dialog as a local object, hands it to the caller's
 * TModalRunner and turns the result code into a plain answer. The functions here leave exec() to
 * the runner, so a runner can answer a dialog without showing it. Typed text and chosen files are
 * read from the dialog after Exec returns, so such a runner must leave its answer in the dialog as
 * well as return a code. The object names set before Exec are what Describe reports as Kind.
 */
#include "uModal.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace penwell {

// The class name comes from the meta-object and so includes the namespace. Renaming an object or
// class changes the Kind that a recording runner sees.
TModalShown TModalRunner::Describe(const QDialog& dialog)
{
    TModalShown shown;
    shown.Kind = dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                               : dialog.objectName();
    shown.Title = dialog.windowTitle();
    const QVariant text = dialog.property("modalText");
    // A property that was set wins even when its text is empty; only an unset one gives an invalid
    // QVariant and lets the dialog's type decide.
    if (text.isValid())
        shown.Text = text.toString();
    else if (auto* box = qobject_cast<const QMessageBox*>(&dialog))
        shown.Text = box->text();
    else if (auto* input = qobject_cast<const QInputDialog*>(&dialog))
        shown.Text = input->labelText();
    return shown;
}

int TExecModalRunner::Exec(QDialog& dialog)
{
    return dialog.exec();
}

void ShowPlainMessage(TModalRunner& modal, QWidget* parent, const QString& text, const QString& caption,
                      TMessageIcon icon)
{
    const QMessageBox::Icon shown = icon == TMessageIcon::Warning       ? QMessageBox::Warning
                                    : icon == TMessageIcon::Information ? QMessageBox::Information
                                                                        : QMessageBox::NoIcon;
    QMessageBox box(shown, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    modal.Exec(box);
}

QString InputBox(TModalRunner& modal, QWidget* parent, const QString& caption,
                 const QString& prompt, const QString& defaultText)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(defaultText);
    return modal.Exec(dialog) == QDialog::Accepted ? dialog.textValue() : defaultText;
}

// Walks the parts in pairs of description and patterns. "Text|*.txt;*.log|All|*.*" splits into
// four parts and gives "Text (*.txt *.log)" and "All (*.*)". An empty filter splits into one empty
// part, so the list stays empty, and a last description without patterns is dropped.
QStringList FilterToQt(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Both values go into one arg() call, so a "%1" or "%2" inside a description is not taken
        // for a place marker.
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out;
}

namespace {

void prepare(QFileDialog& dialog, const TFileDialogOptions& o)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(o.Title);
    const QStringList filters = FilterToQt(o.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1 and is clamped before it becomes a list index: with two
        // filters, 0 selects the first and 5 the second.
        dialog.selectNameFilter(filters.value(qBound(1, o.FilterIndex, int(filters.size())) - 1));
    }
    if (!o.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(o.DefaultExt.startsWith(QLatin1Char('.')) ? o.DefaultExt.mid(1) : o.DefaultExt);
    if (!o.InitialDir.isEmpty())
        dialog.setDirectory(o.InitialDir);
    if (!o.FileName.isEmpty())
        dialog.selectFile(o.FileName);
}

QString chosen(TModalRunner& modal, QFileDialog& dialog)
{
    // Cancelling and accepting without a selection both come back as an empty string.
    if (modal.Exec(dialog) != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

namespace {

QString runFileDialog(TModalRunner& modal, QWidget* parent, const TFileDialogOptions& options,
                      const QString& name, QFileDialog::AcceptMode accept, QFileDialog::FileMode files)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(name);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(files);
    // The accept and file modes are set before prepare(), which may select a file name that the
    // dialog treats according to those modes.
    prepare(dialog, options);
    return chosen(modal, dialog);
}

} // namespace

QString PromptOpenFile(TModalRunner& modal, QWidget* parent, const TFileDialogOptions& options)
{
    return runFileDialog(modal, parent, options, QStringLiteral("OpenDialog"), QFileDialog::AcceptOpen,
                         QFileDialog::ExistingFile);
}

QStringList PromptOpenFiles(TModalRunner& modal, QWidget* parent, const TFileDialogOptions& options)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    prepare(dialog, options);
    if (modal.Exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString PromptSaveFile(TModalRunner& modal, QWidget* parent, const TFileDialogOptions& options)
{
    return runFileDialog(modal, parent, options, QStringLiteral("SaveDialog"), QFileDialog::AcceptSave,
                         QFileDialog::AnyFile);
}

QString PromptFolder(TModalRunner& modal, QWidget* parent, const QString& title, const QString& initialDir)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setWindowTitle(title);
    if (!initialDir.isEmpty())
        dialog.setDirectory(initialDir);
    return chosen(modal, dialog);
}

} // namespace penwell
