#pragma once

// "Replace in Selection": every occurrence inside the selected text.

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;

namespace penwell {

struct TReplaceInSelectionChoice {
    QString Find;
    QString Replace;
    bool IgnoreCase = false;
};

class TfrmDLGReplaceInSelection : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGReplaceInSelection(QWidget* parent = nullptr);

    void Load(const TReplaceInSelectionChoice& choice);
    TReplaceInSelectionChoice Result() const;

    QLineEdit* txtFind;
    QLineEdit* txtReplace;
    QListWidget* lbOptions;   // Ignore Case

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace penwell
