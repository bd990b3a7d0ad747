/*
 * Builds a fixed-size dialog with a tree on the left and a stack of nine pages on the right, each
 * tree node carrying the index of the page it shows. The constructor creates the widgets and then
 * calls FormCreate, which fills in the version details and selects the first node. The first
 * showing may start the update check, whose results live in the fields and buttons of the Updates
 * page; later clicks read the addresses back from there. Link labels and product icons keep their
 * address in the tooltip. Web addresses go through openWeb, mail addresses straight to the
 * platform's URL opener.
 */
#include "uDLGAbout.h"

#include "Inserts.h"
#include "ThemeIcon.h"
#include "VersionInfo.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uSystem.h"
#include "uWarning.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace penwell {

namespace {

// Item data role for a node's page index in nbAbout. Roles from Qt::UserRole up are free for
// applications, so it cannot clash with the text and icon stored on the same item.
constexpr int kPageRole = Qt::UserRole + 1;

// Word wrap lets a long text fold to the page's width. Without it each text would stay on one line
// and widen the size hint that goes into the dialog's fixed size.
QLabel* paragraph(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The address is stored only as the tooltip: the user sees it on hovering, and lblHLGoogleClick
// reads it back on a click. Changing the tooltip therefore changes where the label leads.
TLinkLabel::TLinkLabel(const QString& text, const QString& address, QWidget* parent) : QLabel(text, parent)
{
    setToolTip(address);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(p);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release goes to the label that took the press, even when the pointer has moved away, so
    // testing the position lets the user back out by dragging off before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::enterEvent(QEnterEvent* event)
{
    TfrmDLGAbout::lblHLGoogleMouseEnter(this);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event)
{
    TfrmDLGAbout::lblHLGoogleMouseLeave(this);
    QLabel::leaveEvent(event);
}

// The order of the page() calls fixes the page numbers that the tree nodes use further down, so a
// new page belongs at the end or the numbers must be changed with it. The widgets are owned
// through their Qt parents, which is why the raw pointer members are not deleted here. The
// platform is held by reference and must outlive the dialog.
TfrmDLGAbout::TfrmDLGAbout(TPlatform& platform, const QString& executable, QWidget* parent)
    : QDialog(parent), m_platform(platform), m_executable(executable)
{
    setObjectName(QStringLiteral("frmDLGAbout"));
    setWindowTitle(QStringLiteral("About Penwell"));

    stTitle = new QLabel(QStringLiteral("About Penwell"), this);
    stTitle->setObjectName(QStringLiteral("stTitle"));
    stTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setPixelSize(35);
    titleFont.setBold(true);
    stTitle->setFont(titleFont);
    QPalette navy = stTitle->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    stTitle->setPalette(navy);

    tvAbout = new QTreeWidget(this);
    tvAbout->setObjectName(QStringLiteral("tvAbout"));
    tvAbout->setHeaderHidden(true);
    tvAbout->setFixedWidth(194);
    tvAbout->setCursor(Qt::PointingHandCursor);
    nbAbout = new QStackedWidget(this);
    nbAbout->setObjectName(QStringLiteral("nbAbout"));

    const QString site = MakerSite();
    // Page 0: about the program.
    {
        QWidget* p = page(QStringLiteral("About Penwell"));
        auto* text = new QPlainTextEdit(p);
        text->setReadOnly(true);
        text->setPlainText(QStringLiteral(
            "Penwell is a text editor for writers as much as for programmers: plain text, rich text, source "
            "code with highlighting, its own documents with word goals and optional encryption, sectioned "
            "documents, projects and Folio writing projects, snippets, external tools and searches."));
        p->layout()->addWidget(text);
        p->layout()->addWidget(paragraph(p, QStringLiteral("Penwell is free to use.")));
        p->layout()->addWidget(link(p, QStringLiteral("Visit the Orrery Design web site"), site));
    }
    // Page 1: application details.
    {
        QWidget* p = page(QStringLiteral("   Application Details"));
        // Seven rows and two columns match the table of values in FormCreate; a row added there
        // needs the count raised here and in its loop.
        vlApp = new QTableWidget(7, 2, p);
        vlApp->setObjectName(QStringLiteral("vlApp"));
        vlApp->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
        vlApp->verticalHeader()->hide();
        vlApp->horizontalHeader()->setStretchLastSection(true);
        vlApp->setEditTriggers(QAbstractItemView::NoEditTriggers);
        vlApp->setColumnWidth(0, 150);
        // page() gives each page a QVBoxLayout, which makes this cast valid. It is needed because
        // the plain QLayout::addWidget takes no stretch factor.
        static_cast<QVBoxLayout*>(p->layout())->addWidget(vlApp, 1);
    }
    // Page 2: thanks.
    {
        QWidget* p = page(QStringLiteral("   With Thanks To..."));
        p->layout()->addWidget(link(p, QStringLiteral("The Qt toolkit"), QStringLiteral("https://www.qt.io/")));
        p->layout()->addWidget(paragraph(p, QStringLiteral("for the windows, the network and the tests.")));
        p->layout()->addWidget(
            link(p, QStringLiteral("QScintilla"), QStringLiteral("https://riverbankcomputing.com/software/qscintilla/")));
        p->layout()->addWidget(paragraph(p, QStringLiteral("for the source and plain text editors.")));
        p->layout()->addWidget(link(p, QStringLiteral("zlib"), QStringLiteral("https://zlib.net/")));
        p->layout()->addWidget(paragraph(p, QStringLiteral("for compressed documents.")));
    }
    // Page 3: feedback.
    {
        QWidget* p = page(QStringLiteral("   Sending Feedback"));
        p->layout()->addWidget(paragraph(
            p, QStringLiteral("Tell us what works and what does not. The message opens in your own e-mail "
                              "program; nothing is sent until you send it there.")));
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("   Feedback on Penwell   "), p));
        txtFeedbackSubject = new QLineEdit(p);
        txtFeedbackSubject->setObjectName(QStringLiteral("txtFeedbackSubject"));
        txtFeedbackSubject->setPlaceholderText(QStringLiteral("Enter your additional subject here"));
        row->addWidget(txtFeedbackSubject, 1);
        static_cast<QVBoxLayout*>(p->layout())->addLayout(row);
        p->layout()->addWidget(new QLabel(QStringLiteral("Message : "), p));
        memMessage = new QPlainTextEdit(p);
        memMessage->setObjectName(QStringLiteral("memMessage"));
        p->layout()->addWidget(memMessage);
        SpeedButton1 = new QPushButton(QStringLiteral("Send Message using default E-Mail handler"), p);
        SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
        connect(SpeedButton1, &QPushButton::clicked, this, &TfrmDLGAbout::SpeedButton1Click);
        p->layout()->addWidget(SpeedButton1);
    }
    // Page 4: links.
    {
        QWidget* p = page(QStringLiteral("   Links"));
        p->layout()->addWidget(paragraph(p, QStringLiteral("More from the maker of Penwell:")));
        p->layout()->addWidget(link(p, QStringLiteral("Penwell's page"), site + QStringLiteral("/penwell")));
        p->layout()->addWidget(link(p, QStringLiteral("News"), site + QStringLiteral("/news")));
    }
    // Page 5: updates.
    {
        QWidget* p = page(QStringLiteral("   Updates"));
        auto* grid = new QGridLayout;
        // Read-only rather than disabled, so the user can still select and copy the version or
        // address.
        const auto box = [p](const char* name, const QString& text) {
            auto* edit = new QLineEdit(text, p);
            edit->setObjectName(QString::fromLatin1(name));
            edit->setReadOnly(true);
            return edit;
        };
        const QString linkHint = QStringLiteral("Direct Download Link will appear here, if available.  Click button to launch");
        const QString buttonHint = QStringLiteral("Click to directly launch the direct download URL in your default browser");
        // Stands in only until FormCreate puts the executable's version here. The update check
        // reads the version back from this field, so its text is data and not just display.
        txtCurrentVersion = box("txtCurrentVersion", QStringLiteral("1.0.0.0"));
        // Empty until a check: a made-up version would read as news.
        txtInternetVersion = box("txtInternetVersion", QString());
        txtInternetVersion->setPlaceholderText(QStringLiteral("Not checked yet"));
        txtDownloadURL = box("txtDownloadURL", QString());
        txtDownloadURL->setPlaceholderText(linkHint);
        txtAppURL = box("txtAppURL", QString());
        txtAppURL->setPlaceholderText(linkHint);
        // Starts disabled because there is no address to open yet. SpeedButton3Click enables each
        // of the two buttons when the matching address is not empty, and showNoUpdate disables
        // them again.
        const auto small = [&](const char* name) {
            auto* b = new QToolButton(p);
            b->setObjectName(QString::fromLatin1(name));
            b->setIcon(ThemeIcon(QStringLiteral("internet-web-browser")));
            b->setToolTip(buttonHint);
            b->setEnabled(false);
            return b;
        };
        btnDirectDownload = small("btnDirectDownload");
        btnAppURL = small("btnAppURL");
        grid->addWidget(new QLabel(QStringLiteral("Current Application Version : "), p), 0, 0);
        grid->addWidget(txtCurrentVersion, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Internet Version : "), p), 1, 0);
        grid->addWidget(txtInternetVersion, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Direct Download URL : "), p), 2, 0);
        grid->addWidget(txtDownloadURL, 2, 1);
        grid->addWidget(btnDirectDownload, 2, 2);
        grid->addWidget(new QLabel(QStringLiteral("Application Website : "), p), 3, 0);
        grid->addWidget(txtAppURL, 3, 1);
        grid->addWidget(btnAppURL, 3, 2);
        static_cast<QVBoxLayout*>(p->layout())->addLayout(grid);
        p->layout()->addWidget(new QLabel(QStringLiteral("Release Notes : "), p));
        memReleaseNotes = new QPlainTextEdit(p);
        memReleaseNotes->setObjectName(QStringLiteral("memReleaseNotes"));
        memReleaseNotes->setReadOnly(true);
        memReleaseNotes->setFont(QFont(QStringLiteral("Courier New")));
        memReleaseNotes->setPlainText(QStringLiteral(
            "Press \"Check for New Version\" to look for a newer version of Penwell.\n\nThe release notes of the "
            "newest version will appear here. When the web site has a newer version, the internet version "
            "turns red and the download button is enabled."));
        p->layout()->addWidget(memReleaseNotes);
        stUpdateStatus = new QLabel(p);
        stUpdateStatus->setObjectName(QStringLiteral("stUpdateStatus"));
        stUpdateStatus->setWordWrap(true);
        p->layout()->addWidget(stUpdateStatus);
        auto* buttons = new QHBoxLayout;
        SpeedButton3 = new QPushButton(QStringLiteral("Check for New Version"), p);
        SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
        btnDownload = new QPushButton(QStringLiteral("Go to Download Page  "), p);
        btnDownload->setObjectName(QStringLiteral("btnDownload"));
        btnDownload->setEnabled(false);
        buttons->addWidget(SpeedButton3);
        buttons->addStretch(1);
        buttons->addWidget(btnDownload);
        static_cast<QVBoxLayout*>(p->layout())->addLayout(buttons);
        connect(SpeedButton3, &QPushButton::clicked, this, &TfrmDLGAbout::SpeedButton3Click);
        connect(btnDownload, &QPushButton::clicked, this, &TfrmDLGAbout::btnDownloadClick);
        connect(btnDirectDownload, &QToolButton::clicked, this, &TfrmDLGAbout::btnDirectDownloadClick);
        connect(btnAppURL, &QToolButton::clicked, this, &TfrmDLGAbout::btnAppURLClick);
    }
    // Page 6: the maker.
    {
        QWidget* p = page(QStringLiteral("About Orrery Design"));
        p->layout()->addWidget(paragraph(
            p, QStringLiteral("Orrery Design makes small, careful tools for people who write.")));
        p->layout()->addWidget(link(p, QStringLiteral("Orrery Design on the web"), site));
        p->layout()->addWidget(
            link(p, QStringLiteral("Write to Orrery Design"), QStringLiteral("mailto:") + FeedbackAddress()));
    }
    // Page 7: other software.
    {
        QWidget* p = page(QStringLiteral("Other Orrery Software"));
        p->layout()->addWidget(paragraph(
            p, QStringLiteral("This is a small selection of some of our other software, click the icon or the "
                              "text to view the page for the application")));
        // Icon and text of a row lead to the same address: for "Wren" both get the site followed
        // by "/wren". The icon is captured by value because the variable is gone after each turn
        // of the loop, while the button itself lives on with the page.
        for (const auto& [name, path] : {std::pair{"orrFolio", "/orrfolio"}, std::pair{"Wren", "/wren"}}) {
            auto* row = new QHBoxLayout;
            auto* icon = new QToolButton(p);
            icon->setIcon(ThemeIcon(QStringLiteral("applications-office")));
            icon->setToolTip(site + QLatin1String(path));
            icon->setAutoRaise(true);
            connect(icon, &QToolButton::clicked, this, [this, icon] { ProductButtonClick(icon); });
            row->addWidget(icon);
            row->addWidget(link(p, QString::fromLatin1(name), site + QLatin1String(path)), 1);
            static_cast<QVBoxLayout*>(p->layout())->addLayout(row);
        }
    }
    // Page 8: donations.
    {
        QWidget* p = page(QStringLiteral("Making Donations"));
        p->layout()->addWidget(paragraph(
            p, QStringLiteral("Penwell costs nothing. If it helps you, a donation helps us keep it going.")));
        p->layout()->addWidget(link(p, QStringLiteral("Donate once"), site + QStringLiteral("/donate")));
        p->layout()->addWidget(link(p, QStringLiteral("Support us regularly"), site + QStringLiteral("/support")));
    }
    // Runs after all pages are filled, since the stretch has to be the last item to take up spare
    // height below the content instead of between its parts.
    for (int i = 0; i < nbAbout->count(); ++i)
        static_cast<QVBoxLayout*>(nbAbout->widget(i)->layout())->addStretch(1);

    // With no parent node the item is appended at the top level of the tree. The page index is
    // passed explicitly because the tree's order differs from the stack's: "Feedback" is the
    // second top-level node but shows page 3.
    const auto node = [this](QTreeWidgetItem* parentNode, const char* text, int pageIndex, const char* icon) {
        auto* item = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(tvAbout);
        item->setText(0, QString::fromLatin1(text));
        item->setData(0, kPageRole, pageIndex);
        item->setIcon(0, ThemeIcon(QString::fromLatin1(icon)));
        return item;
    };
    QTreeWidgetItem* top = node(nullptr, "About Penwell", 0, "help-about");
    node(top, "About Orrery Design", 6, "user-identity");
    node(top, "Other Orrery Software", 7, "applications-other");
    node(top, "Application Details", 1, "documentinfo");
    node(nullptr, "Feedback", 3, "mail-message-new");
    node(nullptr, "With Thanks", 2, "emblem-favorite");
    node(nullptr, "Updates", 5, "system-software-update");
    node(nullptr, "Links", 4, "link");
    node(nullptr, "Donations", 8, "help-donate");
    top->setExpanded(true);
    // Follows the selection and not mouse clicks, so moving through the tree with the keyboard
    // turns the pages too.
    connect(tvAbout, &QTreeWidget::itemSelectionChanged, this, &TfrmDLGAbout::tvAboutClick);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* middle = new QHBoxLayout;
    middle->addWidget(tvAbout);
    middle->addWidget(nbAbout, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stTitle);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    // Each dimension is the larger of the fixed minimum and what the layout asks for: a hint of
    // 700 by 400 gives 700 by 414. The layout must be complete by now, or the hint would miss its
    // contents.
    setFixedSize(QSize(687, 414).expandedTo(sizeHint()));

    // Comes last because it writes to vlApp, txtCurrentVersion and tvAbout, which must exist, and
    // relies on the selection signal and the page numbers being set up.
    FormCreate();
}

// Makes an empty page with its caption and appends it to nbAbout, so the new page's index is the
// number of pages before the call. Callers add their content below the caption through the
// returned widget's layout.
QWidget* TfrmDLGAbout::page(const QString& title)
{
    auto* p = new QWidget(nbAbout);
    auto* layout = new QVBoxLayout(p);
    auto* caption = new QLabel(title, p);
    QFont f = caption->font();
    f.setBold(true);
    // Scales from the inherited size, so the caption follows the user's font setting: 10 points
    // become 14.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    caption->setFont(f);
    layout->addWidget(caption);
    nbAbout->addWidget(p);
    return p;
}

TLinkLabel* TfrmDLGAbout::link(QWidget* parent, const QString& text, const QString& address)
{
    auto* label = new TLinkLabel(text, address, parent);
    // The handler gets the label itself and looks up its address at the time of the click, so one
    // handler serves every link.
    connect(label, &TLinkLabel::clicked, this, [this, label] { lblHLGoogleClick(label); });
    return label;
}

void TfrmDLGAbout::FormCreate()
{
    // A file without a version block gives an invalid object, and GetString then returns empty
    // strings: those cells stay blank and the dialog still opens.
    const TVersionInfo info(m_executable);
    const QString rows[][2] = {
        {QStringLiteral("Version"), info.FileVersionString()},
        {QStringLiteral("Product Version"), info.GetString(QStringLiteral("ProductVersion"))},
        {QStringLiteral("Description"), info.GetString(QStringLiteral("FileDescription"))},
        {QStringLiteral("Comments"), info.GetString(QStringLiteral("Comments"))},
        {QStringLiteral("Copyright"), info.GetString(QStringLiteral("LegalCopyright"))},
        {QStringLiteral("Current Username"), GetCurrentUserName()},
        {QStringLiteral("Computer Name"), GetComputerNameText()},
    };
    // The table takes ownership of the items and deletes the one it replaces, so filling the same
    // cells again leaks nothing.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 2; ++c)
            vlApp->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    txtCurrentVersion->setText(info.FileVersionString());
    setWindowTitle(QStringLiteral("About Penwell ") + info.FileVersionString());
    tvAbout->setCurrentItem(tvAbout->topLevelItem(0));
    // Selecting the node normally turns the page through the signal already. The direct call also
    // covers the case where the selection did not change and no signal came.
    tvAboutClick();
    // Arms the one-time work in FormShow, which does nothing while this is false.
    m_firstShow = true;
}

void TfrmDLGAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // After the dialog has painted, so the user sees what is being waited for.
    QTimer::singleShot(0, this, &TfrmDLGAbout::FormShow);
}

void TfrmDLGAbout::FormShow()
{
    if (!m_firstShow)
        return;
    // Cleared before the check starts, so a further show event during the check cannot start a
    // second one. Later showings of the same dialog skip the check as well.
    m_firstShow = false;
    // Builds for distributions leave the network alone until asked.
    if (UpdateCheckOnShow())
        SpeedButton3Click();
}

void TfrmDLGAbout::tvAboutClick()
{
    // Without a current item the page stays as it is.
    if (QTreeWidgetItem* item = tvAbout->currentItem())
        nbAbout->setCurrentIndex(item->data(0, kPageRole).toInt());
}

// Puts the whole Updates page into one consistent state after a failed download or an unusable
// description. Results of an earlier successful check are wiped, including the red or green
// colour, so that old addresses cannot be opened next to the failure message.
void TfrmDLGAbout::showNoUpdate(const QString& reason)
{
    UpdateAvailable = false;
    txtInternetVersion->setText(QStringLiteral("No update information"));
    txtInternetVersion->setStyleSheet(QString());
    txtDownloadURL->clear();
    txtAppURL->clear();
    btnDirectDownload->setEnabled(false);
    btnAppURL->setEnabled(false);
    btnDownload->setEnabled(false);
    memReleaseNotes->setPlainText(QStringLiteral("No update information: ") + reason);
    stUpdateStatus->setText(QStringLiteral("No update information: ") + reason);
}

// Downloads the description, parses it and shows the outcome. Each failure ends in showNoUpdate
// with its reason; only a parsed description reaches the comparison and fills the fields.
void TfrmDLGAbout::SpeedButton3Click()
{
    const QUrl address(UpdateAddress());
    stUpdateStatus->setText(QStringLiteral("Checking ") + address.toDisplayString() + QStringLiteral(" ..."));
    // A disabled dialog takes no clicks or keys, so the check cannot be started again from here
    // while it runs. It is enabled again before any result is handled, so the early returns cannot
    // leave it locked.
    setEnabled(false);
    const TDownloadResult download = DownloadFile(address, Limits);
    setEnabled(true);
    if (!download.Ok) {
        // A body that is too large is a bad description, not a broken connection.
        if (!download.TooLarge)
            ShowWarning(m_platform.Modal, QStringLiteral("Download Error!"), download.Error, this);
        showNoUpdate(download.Error);
        return;
    }
    QString why;
    const std::optional<TUpdateInfo> info = ParseUpdateDescription(download.Data, MakerSite(), &why);
    if (!info) {
        showNoUpdate(why);
        return;
    }
    const std::optional<TVersion> current = ParseVersion(txtCurrentVersion->text());
    const std::optional<TVersion> internet = ParseVersion(info->Version);
    // If the program's own version cannot be parsed, the one on the site counts as newer, so the
    // user is still offered it. Equal versions are no update.
    UpdateAvailable = !current || *internet > *current;
    txtInternetVersion->setText(info->Version);
    txtInternetVersion->setStyleSheet(UpdateAvailable ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    btnDownload->setEnabled(UpdateAvailable);
    txtDownloadURL->setText(info->URL);
    txtAppURL->setText(info->AppURL);
    // setText leaves the cursor at the end, which would scroll a long address to its tail; moving
    // it to the start shows the host first.
    txtDownloadURL->setCursorPosition(0);
    txtAppURL->setCursorPosition(0);
    // Depends on the address alone, so the direct download stays available even when there is no
    // newer version, unlike btnDownload.
    btnDirectDownload->setEnabled(!info->URL.isEmpty());
    btnAppURL->setEnabled(!info->AppURL.isEmpty());
    memReleaseNotes->setPlainText((info->ReleaseNotes + info->Dropped).join(QLatin1Char('\n')));
    // The comparison with *current is reached only when UpdateAvailable is false, and that implies
    // current holds a value. Changing the condition above would break this.
    stUpdateStatus->setText(UpdateAvailable ? QStringLiteral("A newer version of Penwell is available.")
                            : *internet == *current ? QStringLiteral("This is the newest version of Penwell.")
                                                    : QStringLiteral("This version is newer than the one on the web site."));
}

// Gate for web addresses, including those that came with the downloaded description. Strict
// parsing makes a malformed address invalid instead of repairing it, and whatever IsWebUrl refuses
// is dropped without a message.
void TfrmDLGAbout::openWeb(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (IsWebUrl(url))
        m_platform.Url.Open(url);
}

// Opens the same address as btnAppURLClick. The two buttons differ in when they are enabled: this
// one needs a newer version, the other only an address.
void TfrmDLGAbout::btnDownloadClick()
{
    openWeb(txtAppURL->text());
}

void TfrmDLGAbout::btnDirectDownloadClick()
{
    openWeb(txtDownloadURL->text());
}

void TfrmDLGAbout::btnAppURLClick()
{
    openWeb(txtAppURL->text());
}

void TfrmDLGAbout::SpeedButton1Click()
{
    QString body = memMessage->toPlainText();
    // Line breaks in a mailto body are written as CR LF, while the edit field returns a bare LF.
    // This has to happen before the encoding, which would otherwise see only the LF.
    body.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The fixed part of the subject is already percent-encoded, so only the user's subject and
    // message go through UrlEncode. Encoding the whole address would also change the "?", "&" and
    // "=" that separate its fields.
    const QString address = QStringLiteral("mailto:") + FeedbackAddress() + QStringLiteral("?subject=Penwell%20Feedback_") +
                            UrlEncode(txtFeedbackSubject->text(), false) + QStringLiteral("&body=") +
                            UrlEncode(body, false);
    // Takes the text as already encoded, so the "%20" in the subject arrives as a space.
    m_platform.Url.Open(QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode));
}

void TfrmDLGAbout::lblHLGoogleClick(TLinkLabel* label)
{
    const QString address = label->toolTip();
    // Mail addresses skip openWeb, whose test is for web addresses.
    if (address.startsWith(QLatin1String("mailto:")))
        m_platform.Url.Open(QUrl(address));
    else
        openWeb(address);
}

void TfrmDLGAbout::ProductButtonClick(QToolButton* button)
{
    if (!button->toolTip().isEmpty())
        openWeb(button->toolTip());
}

// Static, so a TLinkLabel can call it without knowing its dialog. It alters a copy of the label's
// current font, which keeps the underline and size.
void TfrmDLGAbout::lblHLGoogleMouseEnter(QLabel* label)
{
    QFont f = label->font();
    f.setItalic(true);
    f.setBold(true);
    label->setFont(f);
}

// Clears both attributes instead of restoring an earlier font, so it suits labels that are neither
// bold nor italic at rest.
void TfrmDLGAbout::lblHLGoogleMouseLeave(QLabel* label)
{
    QFont f = label->font();
    f.setItalic(false);
    f.setBold(false);
    label->setFont(f);
}

} // namespace penwell
