#pragma once

// The properties stored inside a WrenTXT document: who wrote it, about what, and whether it
// is saved encrypted.

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QUrl;

namespace penwell {

class TModalRunner;
class TUrlService;

struct TWrenProperties {
    QString Title, Author, Subject, Email, Website, Category;
    bool Encrypt = false;
};

class TfrmDLGWrenTXTProperties : public QDialog {
    Q_OBJECT
public:
    // The e-mail and website buttons open their addresses through url.
    explicit TfrmDLGWrenTXTProperties(TUrlService& url, QWidget* parent = nullptr);

    void Load(const TWrenProperties& properties);
    TWrenProperties Result() const;

    // The categories offered, in order; any other text may be typed.
    static const QStringList& Categories();

    QTabWidget* PageControl1;
    QWidget* tsProperties;
    QLineEdit* txtTitle;
    QLineEdit* txtAuthor;
    QLineEdit* txtSubject;
    QLineEdit* txtEMail;
    QToolButton* btnEMail;     // the button of txtEMail
    QLineEdit* txtWebsite;
    QToolButton* btnWebsite;   // the button of txtWebsite
    QComboBox* cboCategory;
    QCheckBox* chkEncrypt;
    QDialogButtonBox* Buttons;

public slots:
    void txtEMailButtonClick();
    void txtWebsiteButtonClick();

private:
    TUrlService& m_url;
};

// A "mailto:" URL whose only part is the address; nothing for an empty address.
std::optional<QUrl> MailToUrl(const QString& address);
// An http or https URL for a typed website ("https://" when no scheme is given); nothing for
// an empty text, another scheme or a URL without a host.
std::optional<QUrl> WebsiteUrl(const QString& text);

// Runs the dialog loaded with current: the new properties on OK, nothing on Cancel.
std::optional<TWrenProperties> EditWrenProperties(TModalRunner& modal, TUrlService& url,
                                                  const TWrenProperties& current, QWidget* parent = nullptr);

} // namespace penwell
