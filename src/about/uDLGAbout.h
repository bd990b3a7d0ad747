#pragma once

// The About dialog: the program's version read from its own file, the maker's pages, a
// feedback form that opens the user's e-mail program, and the update check.

#include "UpdateCheck.h"

#include <QDialog>
#include <QLabel>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;

namespace penwell {

struct TPlatform;

// A label that opens the address in its hint; bold and italic under the pointer.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    TLinkLabel(const QString& text, const QString& address, QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class TfrmDLGAbout : public QDialog {
    Q_OBJECT
public:
    TfrmDLGAbout(TPlatform& platform, const QString& executable, QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void tvAboutClick();
    void SpeedButton3Click();        // the update check
    void btnDownloadClick();
    void btnDirectDownloadClick();
    void btnAppURLClick();
    void SpeedButton1Click();        // send feedback
    void lblHLGoogleClick(TLinkLabel* label);
    void ProductButtonClick(QToolButton* button);
    static void lblHLGoogleMouseEnter(QLabel* label);
    static void lblHLGoogleMouseLeave(QLabel* label);

    // How the update description is fetched; tests shorten the time-out.
    TDownloadLimits Limits;
    // True after a check found a newer version.
    bool UpdateAvailable = false;

    QLabel* stTitle;
    QTreeWidget* tvAbout;
    QStackedWidget* nbAbout;
    QTableWidget* vlApp;
    QLineEdit* txtFeedbackSubject;
    QPlainTextEdit* memMessage;
    QPushButton* SpeedButton1;
    QLineEdit* txtCurrentVersion;
    QLineEdit* txtInternetVersion;
    QLineEdit* txtDownloadURL;
    QToolButton* btnDirectDownload;
    QLineEdit* txtAppURL;
    QToolButton* btnAppURL;
    QPlainTextEdit* memReleaseNotes;
    QLabel* stUpdateStatus;
    QPushButton* SpeedButton3;
    QPushButton* btnDownload;
    QPushButton* btnOK;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* page(const QString& title);
    TLinkLabel* link(QWidget* parent, const QString& text, const QString& address);
    void openWeb(const QString& address);
    void showNoUpdate(const QString& reason);

    TPlatform& m_platform;
    QString m_executable;
    bool m_firstShow = false;
};

} // namespace penwell
