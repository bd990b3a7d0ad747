#pragma once

// The non-modal find and replace dialogs: they stay open beside the editor and tell of each
// button press, the program searching the editor itself. Qt has no such dialogs.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace penwell {

// Options, as the find and replace dialogs keep them.
enum TFindOption : int {
    frDown = 1 << 0,
    frFindNext = 1 << 1,
    frMatchCase = 1 << 2,
    frWholeWord = 1 << 3,
    frReplace = 1 << 4,
    frReplaceAll = 1 << 5,
    frHidePromptOnReplace = 1 << 6,
};

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    enum class TKind { Find, Replace };
    // "dlgFind" with Find Next; "dlgReplace" adds the replacement, Replace and Replace All.
    TFindDialog(TKind kind, QWidget* parent);

    QString FindText() const;
    void SetFindText(const QString& text);
    QString ReplaceText() const;
    void SetReplaceText(const QString& text);
    // Match case comes from its box; Find Next, Replace and Replace All each set their own
    // option and clear the other two as they are pressed.
    int Options() const;
    void SetOptions(int options);
    // Shows the dialog without waiting, or brings it to the front when it is open.
    void Execute();

    QLineEdit* txtFind;
    QLineEdit* txtReplace = nullptr;
    QCheckBox* chkMatchCase;
    QPushButton* btnFindNext;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnReplaceAll = nullptr;
    QPushButton* btnCancel;

signals:
    void Find();
    void Replace();

private:
    void press(int option);
    int m_options = 0;
};

} // namespace penwell
