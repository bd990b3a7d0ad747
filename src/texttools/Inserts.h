#pragma once

// Text put into the active editor from outside (names, dates, paths, a file), the one-word
// spelling check, and looking the selection up on the web.

#include <QDialog>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QLineEdit;
class QListWidget;
class QWidget;

namespace penwell {

class TDictionary;
class TDocumentController;
class TSettingsFile;
class TTextTools;
struct TPlatform;

// Letters and digits kept, a space as "+" (or "%20"), every other byte as "%" and two
// upper-case hexadecimal digits.
QString UrlEncode(const QString& text, bool spaceAsPlus);

enum class TLookup { Web, Images, Encyclopedia };
// The address that looks `selection` up; none for an empty selection. A site that is not an
// http or https address with a host gives way to the default site.
std::optional<QUrl> LookupUrl(TLookup kind, const QString& selection, const QString& searchSite,
                              const QString& encyclopediaSite);
extern const char* const kDefaultSearchSite;
extern const char* const kDefaultEncyclopediaSite;

// The dictionary word with each letter upper-cased where the checked word has an upper-case
// letter A-Z at the same position.
QString SuggestionCased(const QString& checked, const QString& dictionaryWord);

// A text file's lines as inserted: each followed by a line break, nothing for an empty file.
QString InsertedLines(const QByteArray& fileBytes);

// Date, time, and both (no time at exactly midnight) in the user's formats.
QString DateText(const QDateTime& when);
QString TimeText(const QDateTime& when);
QString DateTimeText(const QDateTime& when);

class TfrmDLGWordSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGWordSelect(QWidget* parent = nullptr);
    QLineEdit* txtToCheck;
    QListWidget* lbWords;
};

class TInsertCommands : public QObject {
    Q_OBJECT
public:
    TInsertCommands(TPlatform& platform, QWidget* dialogParent, TTextTools& tools, TDocumentController& documents,
                    TDictionary& dictionary, TSettingsFile& settings);

    void actInsertCurrentUserExecute();
    void actInsertComputerNameExecute();
    void actInsertDateExecute();
    void actInsertTimeExecute();
    void actInsertDateTimeExecute();
    void actInsertFolderExecute();
    void actInsertFilenameExecute();
    void actInsertFromFileExecute();
    void actSelectionCheckWordExecute();
    void actSearchGoogleExecute();
    void actSearchGoogleImagesExecute();
    void actSearchWikipediaExecute();

private:
    void insert(const QString& text, bool modifies);
    void lookUp(TLookup kind);

    TPlatform& m_platform;
    QWidget* m_parent;
    TTextTools& m_tools;
    TDocumentController& m_documents;
    TDictionary& m_dictionary;
    TSettingsFile& m_settings;
};

} // namespace penwell
