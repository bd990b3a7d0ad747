#pragma once

// The goal's progress as the last refresh left it: the figures and a bar.

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QProgressBar;

namespace penwell {

class TfrmDLGWCProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGWCProgress(QWidget* parent = nullptr);
    void SetProgress(qint32 count, qint32 goal);

    QLabel* lblTarget;
    QProgressBar* pbar;
    QDialogButtonBox* Buttons;
};

} // namespace penwell
