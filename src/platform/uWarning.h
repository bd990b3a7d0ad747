#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace penwell {

class TModalRunner;

// The program's own message dialog: picture, red title line, scrolling message, Close.
class TfrmDLGWarning : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGWarning(QWidget* parent = nullptr);
    void SetMessage(const QString& caption, const QString& text);

    QLabel* imgWarning;
    QLabel* stTitle;
    QPlainTextEdit* memMSG;
    QPushButton* btnClose;

private:
    void FormCreate();
};

// Shows Text under Caption (window title and title line) and waits for Close.
void ShowWarning(TModalRunner& modal, const QString& caption, const QString& text,
                 QWidget* parent = nullptr);

} // namespace penwell
