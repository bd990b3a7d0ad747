/*
 * Builds pieces of text and puts them into the active editor, checks a selected word against the
 * dictionary, and opens web lookups of the selection. The free functions do the encoding, letter
 * casing, line breaks and date formats without touching the editor; the command methods gather
 * input from dialogs, settings or the clock and pass it to them. Every insertion goes through one
 * helper, which also decides whether the document is flagged as modified. A cancelled prompt
 * leaves the editor untouched.
 */
#include "Inserts.h"

#include "Dictionary.h"
#include "DocumentController.h"
#include "SettingsFile.h"
#include "TextTools.h"
#include "uBigIni.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uSystem.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QVBoxLayout>

namespace penwell {

const char* const kDefaultSearchSite = "https://www.google.com";
const char* const kDefaultEncyclopediaSite = "https://en.wikipedia.org";

// Works on the UTF-8 bytes, not the characters, so one character can give several escapes: "é" is
// the bytes C3 A9 and becomes "%C3%A9".
QString UrlEncode(const QString& text, bool spaceAsPlus)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : text.toUtf8()) {
        // Plain char may be signed; without the cast a byte above 127 could be negative and its
        // shift would index before the start of kHex.
        const uchar b = uchar(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
            out += QLatin1Char(c);
        } else if (b == ' ') {
            out += spaceAsPlus ? QStringLiteral("+") : QStringLiteral("%20");
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 15]);
        }
    }
    return out;
}

namespace {

// The site as scheme and host (and any path), without a trailing slash; the default when the
// setting is not an http or https address with a host.
QString siteOf(const QString& setting, const char* fallback)
{
    // An address typed without a scheme, such as "example.com", parses as a path with no host and
    // so falls back to the default. A query or fragment is refused as well, because the path the
    // caller appends would end up inside it.
    const QUrl url(setting.trimmed(), QUrl::StrictMode);
    const bool web = url.isValid() && !url.host().isEmpty() &&
                     (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
                     !url.hasQuery() && !url.hasFragment();
    QString site = web ? url.toString(QUrl::FullyEncoded) : QString::fromLatin1(fallback);
    // The caller appends a path that begins with a slash, so one left here would be doubled.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

} // namespace

// Trims the selection before encoding, so one of nothing but spaces counts as empty. The selection
// reaches the address only in encoded form: an "&" or "#" in it becomes "%26" or "%23" and cannot
// start a new parameter or a fragment.
std::optional<QUrl> LookupUrl(TLookup kind, const QString& selection, const QString& searchSite,
                              const QString& encyclopediaSite)
{
    const QString encoded = UrlEncode(selection.trimmed(), true);
    if (encoded.isEmpty())
        return std::nullopt;
    QString address;
    switch (kind) {
    case TLookup::Web:
        address = siteOf(searchSite, kDefaultSearchSite) + QStringLiteral("/search?q=") + encoded;
        break;
    case TLookup::Images:
        address = siteOf(searchSite, kDefaultSearchSite) + QStringLiteral("/search?q=") + encoded +
                  QStringLiteral("&tbm=isch");
        break;
    case TLookup::Encyclopedia:
        address = siteOf(encyclopediaSite, kDefaultEncyclopediaSite) + QStringLiteral("/wiki/") + encoded;
        break;
    }
    // Both the site and the selection are already percent-encoded, hence plain ASCII; fromEncoded
    // keeps those escapes instead of encoding their "%" again.
    const QUrl url = QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Goes by position, not by matching letters: "TEh" checked against "the" gives "THe". Letters past
// the end of the shorter word keep the dictionary's case, and non-ASCII letters are left alone.
QString SuggestionCased(const QString& checked, const QString& dictionaryWord)
{
    QString out = dictionaryWord;
    for (qsizetype i = 0; i < out.size() && i < checked.size(); ++i) {
        const QChar c = checked[i];
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z') && out[i].unicode() < 128)
            out[i] = out[i].toUpper();
    }
    return out;
}

QString InsertedLines(const QByteArray& fileBytes)
{
    QString text = QString::fromUtf8(fileBytes);
    // The pairs must go first; replacing lone carriage returns before them would turn each "\r\n"
    // into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

QString DateText(const QDateTime& when)
{
    return QLocale().toString(when.date(), QLocale::ShortFormat);
}

QString TimeText(const QDateTime& when)
{
    return QLocale().toString(when.time(), QLocale::LongFormat);
}

// Midnight is compared to the millisecond, so half a second past it already shows a time.
QString DateTimeText(const QDateTime& when)
{
    return when.time() == QTime(0, 0) ? DateText(when) : DateText(when) + QLatin1Char(' ') + TimeText(when);
}

// Shows the checked word in a disabled field above the list of candidates, both filled by the
// caller. A double click on a candidate accepts the dialog just as OK does.
TfrmDLGWordSelect::TfrmDLGWordSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDLGWordSelect"));
    setWindowTitle(tr("Possible Spellings"));
    txtToCheck = new QLineEdit(this);
    txtToCheck->setObjectName(QStringLiteral("txtToCheck"));
    txtToCheck->setEnabled(false);
    lbWords = new QListWidget(this);
    lbWords->setObjectName(QStringLiteral("lbWords"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lbWords, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* form = new QFormLayout;
    form->addRow(tr("Incorrect Word : "), txtToCheck);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lbWords, 1);
    layout->addWidget(buttons);
}

// Keeps references to the services, so they must outlive this object. The dialog parent is also
// its QObject parent and deletes it.
TInsertCommands::TInsertCommands(TPlatform& platform, QWidget* dialogParent, TTextTools& tools,
                                 TDocumentController& documents, TDictionary& dictionary, TSettingsFile& settings)
    : QObject(dialogParent), m_platform(platform), m_parent(dialogParent), m_tools(tools), m_documents(documents),
      m_dictionary(dictionary), m_settings(settings)
{
}

// With `modifies` false the flag is left as it stands, not cleared.
void TInsertCommands::insert(const QString& text, bool modifies)
{
    m_tools.SetActiveSelText(text);
    if (modifies)
        m_documents.FModified = true;
}

void TInsertCommands::actInsertCurrentUserExecute() { insert(GetCurrentUserName(), true); }
void TInsertCommands::actInsertComputerNameExecute() { insert(GetComputerNameText(), false); }
void TInsertCommands::actInsertDateExecute() { insert(DateText(QDateTime::currentDateTime()), true); }
void TInsertCommands::actInsertTimeExecute() { insert(TimeText(QDateTime::currentDateTime()), true); }
void TInsertCommands::actInsertDateTimeExecute() { insert(DateTimeText(QDateTime::currentDateTime()), true); }

void TInsertCommands::actInsertFolderExecute()
{
    const QString folder = PromptFolder(m_platform.Modal, m_parent, tr("Folder"), QString());
    if (!folder.isEmpty())
        insert(AddTrailingBackslash(folder), false);
}

void TInsertCommands::actInsertFilenameExecute()
{
    TFileDialogOptions o;
    o.Title = QStringLiteral("Insert Filename");
    o.Filter = QStringLiteral("Any File|*.*");
    const QString path = PromptOpenFile(m_platform.Modal, m_parent, o);
    if (!path.isEmpty())
        insert(path, false);
}

void TInsertCommands::actInsertFromFileExecute()
{
    TFileDialogOptions o;
    o.Title = QStringLiteral("Import File...");
    o.Filter = QStringLiteral("Plain Text Files|*.txt;*.lst");
    const QString path = PromptOpenFile(m_platform.Modal, m_parent, o);
    if (path.isEmpty())
        return;
    // A failed read ends the command before anything is inserted, and so does an empty file
    // further down.
    QByteArray bytes;
    if (!m_documents.ReadFile(path, bytes))
        return;
    const QString lines = InsertedLines(bytes);
    if (!lines.isEmpty())
        insert(lines, false);
}

void TInsertCommands::actSelectionCheckWordExecute()
{
    const QString selected = m_tools.GetActiveSelText();
    const QString word = selected.trimmed();
    // Only A to Z are lowered, and the result serves for the lookup and the Soundex code; `word`
    // keeps its capitals so that the suggestions can copy them.
    QString lower = word;
    for (QChar& c : lower)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    if (!lower.isEmpty() && m_dictionary.Contains(lower)) {
        m_platform.Tray.Notice(QStringLiteral("Penwell"), lower + QStringLiteral("\nSpelled Correctly!"));
        return;
    }
    TfrmDLGWordSelect dialog(m_parent);
    dialog.txtToCheck->setText(word);
    // The code length of 4 must match the one the dictionary builds its index with, or no
    // candidate would be found.
    for (const QString& candidate : m_dictionary.WordsWithSoundex(SoundexCode(lower, 4)))
        dialog.lbWords->addItem(SuggestionCased(word, candidate));
    // OK can be pressed with no row current, for instance when the list is empty; then nothing is
    // inserted.
    if (m_platform.Modal.Exec(dialog) != QDialog::Accepted || !dialog.lbWords->currentItem())
        return;
    insert(dialog.lbWords->currentItem()->text(), false);
}

// The sites are read from the settings at each lookup, so a changed setting applies to the next
// one. When LookupUrl gives no address, as for an empty selection, nothing is opened.
void TInsertCommands::lookUp(TLookup kind)
{
    QString search, encyclopedia;
    m_settings.Use([&](TBigIniFile& ini) {
        search = ini.ReadText("Penwell", "SearchSite", QString::fromLatin1(kDefaultSearchSite));
        encyclopedia = ini.ReadText("Penwell", "EncyclopediaSite", QString::fromLatin1(kDefaultEncyclopediaSite));
    });
    if (const std::optional<QUrl> url = LookupUrl(kind, m_tools.GetActiveSelText(), search, encyclopedia))
        m_platform.Url.Open(*url);
}

void TInsertCommands::actSearchGoogleExecute() { lookUp(TLookup::Web); }
void TInsertCommands::actSearchGoogleImagesExecute() { lookUp(TLookup::Images); }
void TInsertCommands::actSearchWikipediaExecute() { lookUp(TLookup::Encyclopedia); }

} // namespace penwell
