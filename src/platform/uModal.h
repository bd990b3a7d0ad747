#pragma once

// The modal seam: every modal dialog, message box, question, text prompt and file or folder
// dialog of the program runs through one TModalRunner. The program's runner calls exec();
// tests install a scripted runner that answers each dialog and records what was shown.

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace penwell {

// What a runner shows to a person (or a test records): the dialog's kind, title and text.
struct TModalShown {
    QString Kind;    // the dialog's objectName, or its class name when it has none
    QString Title;   // window title
    QString Text;    // message, question or prompt; empty for other dialogs
};

class TModalRunner {
public:
    virtual ~TModalRunner() = default;
    // Runs the dialog modally and returns its result code (QDialog::Accepted/Rejected,
    // a QMessageBox::StandardButton, or 6/7/2 for the yes/no question).
    virtual int Exec(QDialog& dialog) = 0;

    // What a dialog says, for recording: the "modalText" property where a dialog sets one,
    // else a message box's text or an input dialog's label.
    static TModalShown Describe(const QDialog& dialog);
};

// Runs every dialog for real.
class TExecModalRunner : public TModalRunner {
public:
    int Exec(QDialog& dialog) override;
};

// Plain message box with an OK button (the toolkit's own, where the program asks for one).
enum class TMessageIcon { None, Information, Warning };
void ShowPlainMessage(TModalRunner& modal, QWidget* parent, const QString& text,
                      const QString& caption = QStringLiteral("Penwell"), TMessageIcon icon = TMessageIcon::None);

// Text prompt: the typed text on OK, the default text on Cancel.
QString InputBox(TModalRunner& modal, QWidget* parent, const QString& caption,
                 const QString& prompt, const QString& defaultText);

// File and folder dialogs: the chosen path, or empty when cancelled. Filters use the
// "Description|*.a;*.b|Other|*.c" form; defaultExt (without dot) is appended when typed
// without one.
struct TFileDialogOptions {
    QString Title;
    QString Filter;
    QString DefaultExt;
    QString InitialDir;
    QString FileName;
    int FilterIndex = 1;   // 1-based, as the filter lists them
};
QString PromptOpenFile(TModalRunner& modal, QWidget* parent, const TFileDialogOptions& options);
// Several existing files, in the order the dialog gives them; empty when cancelled.
QStringList PromptOpenFiles(TModalRunner& modal, QWidget* parent, const TFileDialogOptions& options);
QString PromptSaveFile(TModalRunner& modal, QWidget* parent, const TFileDialogOptions& options);
QString PromptFolder(TModalRunner& modal, QWidget* parent, const QString& title,
                     const QString& initialDir);

// "Text files|*.txt|All|*.*" -> {"Text files (*.txt)", "All (*.*)"}
QStringList FilterToQt(const QString& filter);

} // namespace penwell
