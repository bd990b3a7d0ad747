#pragma once

// Which signals a reached goal gives, and the sound it plays.

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace penwell {

class TModalRunner;
class TSoundService;

struct TGoalAlertOptions {
    bool ShowAlert = true;
    bool ShowNotification = true;
    bool PlaySound = true;
    QString Sound;
};

class TfrmDLGAlertOptions : public QDialog {
    Q_OBJECT
public:
    // `defaultSound` is what the "..." button puts in the file-name field.
    TfrmDLGAlertOptions(TModalRunner& modal, TSoundService& sound, const QString& defaultSound,
                        QWidget* parent = nullptr);

    void Load(const TGoalAlertOptions& options);
    TGoalAlertOptions Result() const;

    QListWidget* chklbOptions;
    QLineEdit* feSoundFile;
    QToolButton* btnBrowseSound;     // the file-name field's browse button
    QToolButton* btnDefaultSound;    // "..."
    QToolButton* btnDefaultSound1;   // play
    QDialogButtonBox* Buttons;

    void btnBrowseSoundClick();
    void btnDefaultSoundClick();
    void btnDefaultSound1Click();

private:
    TModalRunner& m_modal;
    TSoundService& m_sound;
    QString m_defaultSound;
};

} // namespace penwell
