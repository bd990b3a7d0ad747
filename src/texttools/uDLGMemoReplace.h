#pragma once

// "Search and Replace" for the memos and the rich editor.

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;

namespace penwell {

struct TReplaceChoice {
    QString SearchText;
    QString ReplaceText;
    bool MatchCase = true;
    bool ReplaceAll = false;
    bool WholeDocument = true;
};

class TfrmDLGReplace : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGReplace(QWidget* parent = nullptr);

    void Load(const TReplaceChoice& choice);
    TReplaceChoice Result() const;

    QLineEdit* txtSearchText;
    QLineEdit* txtReplaceText;
    QListWidget* CheckListBox1;   // Match Case, Replace All, Whole Document
};

} // namespace penwell
