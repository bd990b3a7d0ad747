#pragma once

// The goal prompt: a whole number from 0 upward, with buttons that step it by 1,000.

#include <QDialog>

class QDialogButtonBox;
class QSpinBox;
class QToolButton;

namespace penwell {

class TfrmDLGWordCountSetTarget : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGWordCountSetTarget(QWidget* parent = nullptr);

    QSpinBox* seTarget;
    QToolButton* SpeedButton1;   // +1,000
    QToolButton* SpeedButton2;   // -1,000
    QDialogButtonBox* Buttons;

    void SpeedButton1Click();
    void SpeedButton2Click();
};

} // namespace penwell
