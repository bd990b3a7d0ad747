#pragma once

// The password prompt of encrypted documents: one entry to open a file, two (checked against
// each other) when a new password is set.

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace penwell {

class TModalRunner;

class TfrmDLGPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGPassword(QWidget* parent = nullptr);
    ~TfrmDLGPassword() override;

    // false: entry mode (one edit); true: a new password, typed twice.
    void SetConfirmation(bool confirm);
    bool Confirmation() const;

    QLabel* StaticText1;
    QLineEdit* txtPassword;
    QWidget* pnlCheck;
    QLabel* StaticText2;
    QLineEdit* txtRepeat;
    QDialogButtonBox* Buttons;

public slots:
    // Green when the two entries agree, red when they differ; only while both are shown.
    void txtPasswordEditingDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The typed password on OK (possibly empty), empty on Cancel.
QString AskPassword(TModalRunner& modal, QWidget* parent = nullptr);

// The new password on OK when both entries agree; when they differ, says so and returns
// empty; empty on Cancel.
QString AskNewPassword(TModalRunner& modal, QWidget* parent = nullptr);

} // namespace penwell
