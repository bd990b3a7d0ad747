#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

namespace penwell {

// The small number dialog: "Goto Line..." for the go-to-line command, and reused for other
// whole numbers (the auto-save interval) with its own caption, label and range.
class TfrmDLGGoto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGGoto(QWidget* parent = nullptr);
    void Setup(const QString& caption, const QString& label, int minimum, int maximum, int value);

    QLabel* lblLine;
    QSpinBox* seLine;
};

} // namespace penwell
