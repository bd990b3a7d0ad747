/*
 * Shows the details of a story project as a form and gives back what the user made of them. The
 * constructor builds the fields and links the buttons; Load fills the fields from a
 * TFolioProperties and Result reads them into a new one, so between the two the widgets are what
 * holds the values. EditFolioProperties makes a dialog for one run and hands it to RunDataDialog.
 * Web and mail addresses go out through m_url and the copy notice through m_modal; both are
 * references, so both objects must outlive the dialog.
 */
#include "uDLGFolioProperties.h"

#include "DataDialog.h"
#include "DialogParts.h"
#include "uDLGWrenTXTProperties.h"
#include "uDesktop.h"
#include "uModal.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace penwell {

// The strict parse refuses malformed text instead of repairing it. A bare host name with no scheme
// in front parses as a path, so its scheme is empty and it is refused; the host test turns down a
// scheme with nothing behind it.
bool IsWebAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

namespace {

QComboBox* combo(const char* name, const QStringList& items, bool editable, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    if (editable) {
        // Text confirmed with Enter is not added to the drop-down list. It stays in the edit line,
        // where Result picks it up through currentText().
        box->setInsertPolicy(QComboBox::NoInsert);
        // A combo box has a completer once it is editable, so this must come after
        // setEditable(true); for a fixed list completer() is null.
        box->completer()->setCompletionMode(QCompleter::InlineCompletion);
    }
    box->addItems(items);
    return box;
}

QToolButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    return b;
}

// Puts a field and its button into one widget that can fill a single form cell. The zero margins
// keep the field in line with the rows that have no button, and the stretch of 1 gives the field
// the spare width. The layout makes the new row widget the parent of both.
QWidget* withButton(QWidget* field, QToolButton* b, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(b);
    return row;
}

} // namespace

TfrmDLGFolioProperties::TfrmDLGFolioProperties(TModalRunner& modal, TUrlService& url, QWidget* parent)
    : QDialog(parent), m_modal(modal), m_url(url)
{
    setObjectName(QStringLiteral("frmDLGFolioProperties"));
    setWindowTitle(tr("Folio Document Properties"));
    setMinimumWidth(520);

    txtProj_GUID = NamedLineEdit("txtProj_GUID", this);
    txtProj_GUID->setReadOnly(true);
    // A disabled field takes no mouse selection, so the Copy button is the way to get the ID out.
    txtProj_GUID->setEnabled(false);
    btnCopyID = button("btnCopyID", tr("Copy"), this);
    txtProj_Title = NamedLineEdit("txtProj_Title", this);
    txtProj_Author = NamedLineEdit("txtProj_Author", this);
    txtProj_EMail = NamedLineEdit("txtProj_EMail", this);
    btnEMail = button("btnEMail", tr("Mail"), this);
    txtProj_WWW = NamedLineEdit("txtProj_WWW", this);
    btnProj_WWW = button("btnProj_WWW", tr("Visit"), this);
    txtProj_ISBN = NamedLineEdit("txtProj_ISBN", this);
    txtProj_Summary = NamedLineEdit("txtProj_Summary", this);
    cboProj_Category = combo("cboProj_Category", FolioCategories(), true, this);
    cboProj_SubCategory = combo("cboProj_SubCategory", FolioCategories(), true, this);
    cboProj_Series = combo("cboProj_Series", {QStringLiteral("(None)")}, true, this);
    seProj_SeriesOrder = new QSpinBox(this);
    seProj_SeriesOrder->setObjectName(QStringLiteral("seProj_SeriesOrder"));
    // A spin box holds 0 to 99 by default and clamps what it is given: an order of 250 would be
    // shown as 99, and Result would return 99. The full int range lets any stored number through
    // unchanged.
    seProj_SeriesOrder->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    cboProj_Status = combo("cboProj_Status", FolioStatuses(), false, this);
    cboProj_Rating = combo("cboProj_Rating", FolioRatings(), false, this);
    txtProj_Copyright = NamedLineEdit("txtProj_Copyright", this);
    txtProj_Tags = NamedLineEdit("txtProj_Tags", this);
    // Tags are kept in upper case, whether typed or set by Load: "noir" becomes "NOIR" and Result
    // returns that. The setText below raises textChanged again; that second call finds the text
    // already in upper case and returns, which ends the recursion. The caret is read first and put
    // back because setText moves it to the end.
    connect(txtProj_Tags, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int caret = txtProj_Tags->cursorPosition();
        txtProj_Tags->setText(upper);
        txtProj_Tags->setCursorPosition(caret);
    });

    auto* form = new QFormLayout;
    // The buddy stays the input widget even when the cell holds a wrapper with a button, so the
    // two are passed separately. Without a wrapper the buddy itself fills the cell.
    auto row = [&](const char* caption, QWidget* buddy, QWidget* field = nullptr) {
        form->addRow(BoldLabel(QString::fromLatin1(caption), buddy, this), field ? field : buddy);
    };
    row("ID : ", txtProj_GUID, withButton(txtProj_GUID, btnCopyID, this));
    row("Title : ", txtProj_Title);
    row("Author : ", txtProj_Author);
    row("E-Mail : ", txtProj_EMail, withButton(txtProj_EMail, btnEMail, this));
    row("WWW : ", txtProj_WWW, withButton(txtProj_WWW, btnProj_WWW, this));
    row("ISBN : ", txtProj_ISBN);
    row("Summary : ", txtProj_Summary);
    row("Category : ", cboProj_Category);
    row("Sub-Category : ", cboProj_SubCategory);
    row("Series : ", cboProj_Series);
    row("Series Order : ", seProj_SeriesOrder);
    row("Status : ", cboProj_Status);
    lblProj_Rating = BoldLabel(QStringLiteral("Fiction Rating : "), cboProj_Rating, this);
    lblProj_Rating->setToolTip(tr("Click to open descriptive website"));
    lblProj_Rating->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal and no hover signal, so eventFilter watches its events
    // instead.
    lblProj_Rating->installEventFilter(this);
    form->addRow(lblProj_Rating, cboProj_Rating);
    row("Copyright Notice : ", txtProj_Copyright);
    row("Tags : ", txtProj_Tags);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));

    connect(btnCopyID, &QToolButton::clicked, this, &TfrmDLGFolioProperties::btnCopyIDClick);
    connect(btnEMail, &QToolButton::clicked, this, &TfrmDLGFolioProperties::btnEMailClick);
    connect(btnProj_WWW, &QToolButton::clicked, this, &TfrmDLGFolioProperties::btnProj_WWWClick);
}

// Makes the rating label act as a link: underlined while the pointer is over it, opened when a
// mouse button is released. The release is consumed by returning true; the other events go on to
// the base class, so the label still gets its enter and leave events.
bool TfrmDLGFolioProperties::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblProj_Rating) {
        QFont font = lblProj_Rating->font();
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
            font.setUnderline(event->type() == QEvent::Enter);
            lblProj_Rating->setFont(font);
            break;
        case QEvent::MouseButtonRelease:
            lblProj_RatingClick();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDLGFolioProperties::btnCopyIDClick()
{
    QApplication::clipboard()->setText(txtProj_GUID->text());
    ShowPlainMessage(m_modal, this, tr("ID Copied to clipboard!"));
}

void TfrmDLGFolioProperties::btnEMailClick()
{
    // MailToUrl returns an empty optional for text it makes no address of, and then the click does
    // nothing.
    if (const std::optional<QUrl> url = MailToUrl(txtProj_EMail->text()))
        m_url.Open(*url);
}

void TfrmDLGFolioProperties::btnProj_WWWClick()
{
    // Tested and opened with the same trimming and the same strict mode, so the address that
    // passes the test is the one that is opened.
    if (IsWebAddress(txtProj_WWW->text()))
        m_url.Open(QUrl(txtProj_WWW->text().trimmed(), QUrl::StrictMode));
}

void TfrmDLGFolioProperties::lblProj_RatingClick()
{
    m_url.Open(QUrl(QString::fromLatin1(kFictionRatingGuide)));
}

// Every field is overwritten, so a second Load leaves nothing of the first.
void TfrmDLGFolioProperties::Load(const TFolioProperties& p)
{
    txtProj_GUID->setText(p.Guid);
    txtProj_Title->setText(p.Title);
    txtProj_Author->setText(p.Author);
    txtProj_EMail->setText(p.EMail);
    txtProj_WWW->setText(p.WWW);
    txtProj_Copyright->setText(p.Copyright);
    // These boxes are editable: a category or series that is not in the list is shown as it stands
    // and comes back unchanged from Result.
    cboProj_Category->setEditText(p.Category);
    cboProj_SubCategory->setEditText(p.SubCategory);
    cboProj_Series->setEditText(p.Series);
    seProj_SeriesOrder->setValue(p.SeriesOrder);
    // A position the list does not have shows the first status rather than none.
    cboProj_Status->setCurrentIndex(p.Status >= 0 && p.Status < cboProj_Status->count() ? p.Status : 0);
    // The rating is stored by its text, the status by its position. A text the fixed list does not
    // have gives -1 here and the first rating is shown, which is then what Result returns.
    const int rating = cboProj_Rating->findText(p.Rating);
    cboProj_Rating->setCurrentIndex(rating >= 0 ? rating : 0);
    txtProj_Tags->setText(p.Tags);
    txtProj_ISBN->setText(p.ISBN);
    txtProj_Summary->setText(p.Summary);
}

// Starts from a fresh TFolioProperties, so a field added to that type must be both loaded and read
// back here, or it returns with its default value.
TFolioProperties TfrmDLGFolioProperties::Result() const
{
    TFolioProperties p;
    p.Guid = txtProj_GUID->text();
    p.Title = txtProj_Title->text();
    p.Author = txtProj_Author->text();
    p.EMail = txtProj_EMail->text();
    p.WWW = txtProj_WWW->text();
    p.Copyright = txtProj_Copyright->text();
    p.Category = cboProj_Category->currentText();
    p.SubCategory = cboProj_SubCategory->currentText();
    p.Series = cboProj_Series->currentText();
    p.SeriesOrder = seProj_SeriesOrder->value();
    p.Status = cboProj_Status->currentIndex();
    p.Rating = cboProj_Rating->currentText();
    p.Tags = txtProj_Tags->text();
    p.ISBN = txtProj_ISBN->text();
    p.Summary = txtProj_Summary->text();
    return p;
}

std::optional<TFolioProperties> EditFolioProperties(TModalRunner& modal, TUrlService& url, const QString& caption,
                                                    const TFolioProperties& shown, QWidget* parent)
{
    TfrmDLGFolioProperties dialog(modal, url, parent);
    return RunDataDialog(modal, dialog, caption, shown);
}

} // namespace penwell
