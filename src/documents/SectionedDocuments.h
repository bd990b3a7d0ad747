#pragma once

// The sectioned document on its page: the section list beside the editor of one section.
// Most operations write through to the file at once, as the format wants.

#include <QObject>
#include <QString>

#include <optional>

namespace penwell {

class TBigIniFile;
class TDocumentController;

class TSectionedDocument : public QObject {
    Q_OBJECT
public:
    explicit TSectionedDocument(TDocumentController& doc);

    // The row of the section whose text the editor shows; -1: none.
    int FSectionIndex = -1;

    bool LoadSectioned(const QString& path);
    bool SaveSectioned(const QString& path);
    // A new, untitled document: no sections, an empty editor.
    void Reset();

    // The user chose a row: the shown section goes to the file, the chosen one is shown.
    void lbSectionsClick();
    void actCTDAddSectionExecute();
    void actCTDEditSectionExecute();
    void actCTDDeleteSectionExecute();
    void actSectionMoveUpExecute();
    void actSectionMoveDownExecute();
    void EditSectionedProperties();

signals:
    // Another section is about to be shown (the find dialogs close).
    void SectionSwitching();

private:
    bool onPage() const;
    // The document's INI text from its file; false (and told) when it is missing or unreadable.
    bool readWork(const QString& path, TBigIniFile& ini);
    bool writeWork(const QString& path, const TBigIniFile& ini);
    // An untitled document is given a file first; false when the user declined.
    bool ensureFile();
    QStringList names() const;
    void setNames(const QStringList& names, int selected);
    void selectRow(int row);
    // The editor shows this text, or nothing and takes no typing when no section is shown.
    void showSection(const std::optional<QByteArray>& text);
    void moveSection(int by);

    TDocumentController& m_doc;
    // The list panel's width as stored, until the user drags the splitter: reading it back
    // from the laid-out splitter would lose a pixel or so at every save.
    int m_panelWidth = 250;
};

} // namespace penwell
