/*
 * Edits the properties of a document in a dialog and opens its e-mail and website entries on
 * request. Load copies the properties into the widgets and Result reads them back;
 * EditWrenProperties calls them before and after the modal run. The launch buttons do not pass
 * typed text on as it is: MailToUrl and WebsiteUrl first turn it into a checked URL. Text they
 * refuse yields nothing, and the click then has no effect.
 */
#include "uDLGWrenTXTProperties.h"

#include "DialogParts.h"
#include "uDesktop.h"
#include "uModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace penwell {

namespace {

QToolButton* launchButton(const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    button->setToolTip(QObject::tr("Click to launch"));
    return button;
}

// Puts an edit and its launch button side by side so that they fill a single form field. Both
// become children of the box and are deleted with it; the edit takes the spare width.
QWidget* editWithButton(QLineEdit* edit, QToolButton* button, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    edit->setParent(box);
    button->setParent(box);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return box;
}

// True for control characters such as tab and line feed, and for the Unicode line and paragraph
// separators. Callers trim first, so what is found here lies inside the text.
bool hasControlCharacters(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            return true;
    return false;
}

} // namespace

std::optional<QUrl> MailToUrl(const QString& address)
{
    QString trimmed = address.trimmed();
    // A typed "mailto:" in any case is dropped, all 7 characters of it, so that the scheme is not
    // doubled. If nothing follows the prefix, the text is now empty and is refused below.
    if (trimmed.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        trimmed = trimmed.mid(7).trimmed();
    if (trimmed.isEmpty() || hasControlCharacters(trimmed))
        return std::nullopt;
    // The address as a decoded path: a '?' or '#' in it is escaped, so typed text cannot
    // add headers (subject, body, cc...) to the message.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(trimmed, QUrl::DecodedMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> WebsiteUrl(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || hasControlCharacters(trimmed))
        return std::nullopt;
    // "host:port" parses as a scheme too; a run of digits after the colon says it is a port.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(?:[/?#]|$))"));
    const QString candidate = scheme.match(trimmed).hasMatch() ? trimmed : QStringLiteral("https://") + trimmed;
    const QUrl url(candidate, QUrl::StrictMode);
    // Strict parsing refuses malformed text instead of repairing it. The host test also stops
    // texts that have a scheme but no host, such as "https:page".
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url;
}

// The list is built on the first call and shared by later ones, so the returned reference stays
// valid. Its order is the order in the combo box.
const QStringList& TfrmDLGWrenTXTProperties::Categories()
{
    static const QStringList categories{
        QStringLiteral("General"), QStringLiteral("Home"),     QStringLiteral("Personal"),
        QStringLiteral("Business"), QStringLiteral("Corporate"), QStringLiteral("Secure"),
        QStringLiteral("System"),  QStringLiteral("Windows"),  QStringLiteral("Family"),
        QStringLiteral("Other")};
    return categories;
}

// The service is kept by reference and used on each launch, so it must outlive the dialog.
TfrmDLGWrenTXTProperties::TfrmDLGWrenTXTProperties(TUrlService& url, QWidget* parent)
    : QDialog(parent), m_url(url)
{
    setObjectName(QStringLiteral("frmDLGWrenTXTProperties"));
    setWindowTitle(tr("WrenTXT File Properties"));
    setMinimumWidth(460);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsProperties = new QWidget(PageControl1);
    tsProperties->setObjectName(QStringLiteral("tsProperties"));
    PageControl1->addTab(tsProperties, tr("Properties"));

    txtTitle = NamedLineEdit("txtTitle", tsProperties);
    txtAuthor = NamedLineEdit("txtAuthor", tsProperties);
    txtSubject = NamedLineEdit("txtSubject", tsProperties);
    txtEMail = NamedLineEdit("txtEMail", tsProperties);
    btnEMail = launchButton("btnEMail", tsProperties);
    txtWebsite = NamedLineEdit("txtWebsite", tsProperties);
    btnWebsite = launchButton("btnWebsite", tsProperties);

    cboCategory = new QComboBox(tsProperties);
    cboCategory->setObjectName(QStringLiteral("cboCategory"));
    cboCategory->setEditable(true);
    // A typed category is the document's own: it is not added to the list offered.
    cboCategory->setInsertPolicy(QComboBox::NoInsert);
    cboCategory->addItems(Categories());
    // The completer works on the combo box's own items: typing "bus" is completed in place to
    // "Business". It can be set only because the box was made editable above, as a box without a
    // line edit takes no completer.
    auto* completer = new QCompleter(cboCategory->model(), cboCategory);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    cboCategory->setCompleter(completer);

    chkEncrypt = new QCheckBox(tr("Encrypt This File (Password will be requested) ? "), tsProperties);
    chkEncrypt->setObjectName(QStringLiteral("chkEncrypt"));

    auto* form = new QFormLayout(tsProperties);
    form->addRow(BoldLabel(tr("Title : "), txtTitle, tsProperties), txtTitle);
    form->addRow(BoldLabel(tr("Author : "), txtAuthor, tsProperties), txtAuthor);
    form->addRow(BoldLabel(tr("Subject : "), txtSubject, tsProperties), txtSubject);
    form->addRow(BoldLabel(tr("EMail : "), txtEMail, tsProperties), editWithButton(txtEMail, btnEMail, tsProperties));
    form->addRow(BoldLabel(tr("Website : "), txtWebsite, tsProperties),
                 editWithButton(txtWebsite, btnWebsite, tsProperties));
    form->addRow(BoldLabel(tr("Category : "), cboCategory, tsProperties), cboCategory);
    form->addRow(BoldLabel(tr("Encrypt : "), chkEncrypt, tsProperties), chkEncrypt);

    Buttons = OkCancelButtons(this);
    connect(btnEMail, &QToolButton::clicked, this, &TfrmDLGWrenTXTProperties::txtEMailButtonClick);
    connect(btnWebsite, &QToolButton::clicked, this, &TfrmDLGWrenTXTProperties::txtWebsiteButtonClick);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl1, 1);
    outer->addWidget(Buttons);

    // Adding the categories made the first one current, so the box would open on "General".
    // Loading default properties empties it and the other fields and clears the encryption tick.
    Load({});
}

void TfrmDLGWrenTXTProperties::Load(const TWrenProperties& properties)
{
    txtTitle->setText(properties.Title);
    txtAuthor->setText(properties.Author);
    txtSubject->setText(properties.Subject);
    txtEMail->setText(properties.Email);
    txtWebsite->setText(properties.Website);
    // The edit text, not an item: an empty category stays empty rather than the first item.
    cboCategory->setEditText(properties.Category);
    chkEncrypt->setChecked(properties.Encrypt);
}

// Texts are returned as typed, without trimming; only the launch buttons trim, on their own copy.
// For an editable box currentText is the text in its edit, so a category outside the list comes
// back too.
TWrenProperties TfrmDLGWrenTXTProperties::Result() const
{
    TWrenProperties properties;
    properties.Title = txtTitle->text();
    properties.Author = txtAuthor->text();
    properties.Subject = txtSubject->text();
    properties.Email = txtEMail->text();
    properties.Website = txtWebsite->text();
    properties.Category = cboCategory->currentText();
    properties.Encrypt = chkEncrypt->isChecked();
    return properties;
}

void TfrmDLGWrenTXTProperties::txtEMailButtonClick()
{
    // Uses what the field holds now, so an address can be tried before the dialog is accepted.
    if (const std::optional<QUrl> url = MailToUrl(txtEMail->text()))
        m_url.Open(*url);
}

void TfrmDLGWrenTXTProperties::txtWebsiteButtonClick()
{
    // The website comes with the document: only a web page may be opened from it.
    if (const std::optional<QUrl> url = WebsiteUrl(txtWebsite->text()))
        m_url.Open(*url);
}

std::optional<TWrenProperties> EditWrenProperties(TModalRunner& modal, TUrlService& url,
                                                  const TWrenProperties& current, QWidget* parent)
{
    // The dialog edits its own copy of the values and current is never written, so after Cancel
    // the caller still has what it passed in. Without a parent, the active window is used.
    TfrmDLGWrenTXTProperties dialog(url, parent ? parent : QApplication::activeWindow());
    dialog.Load(current);
    if (modal.Exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Result();
}

} // namespace penwell
