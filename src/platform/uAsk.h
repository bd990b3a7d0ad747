#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace penwell {

class TModalRunner;

// Modal results of the yes/no question.
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrCancel = 2;   // the window was closed without an answer

// The program's own yes/no question: Enter answers Yes, Escape No, the close box neither.
class TfrmAsk : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAsk(QWidget* parent = nullptr);
    void SetQuestion(const QString& question);

    QTextEdit* Memo1;
    QPushButton* BitBtn1;   // Yes
    QPushButton* BitBtn2;   // No

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Returns mrYes, mrNo, or mrCancel when the window was closed.
int AskYesNo(TModalRunner& modal, const QString& question, QWidget* parent = nullptr);

} // namespace penwell
