#pragma once

// The boilerplate document on its page: the entry list beside the text of one entry. Each
// switch of entry stores the entry that was shown in the file at once.

#include <QObject>
#include <QString>

namespace penwell {

class TBigIniFile;
class TDocumentController;

class TBoilerDocument : public QObject {
    Q_OBJECT
public:
    explicit TBoilerDocument(TDocumentController& doc);

    // The row of the entry whose text the memo shows; -1: none.
    int FBoilerIndex = -1;

    bool LoadBoilerplate(const QString& path);
    bool SaveBoilerplate(const QString& path);
    // A new document: no entries, an empty memo.
    void Reset();

    void lbBoilerClick();
    void actBoilerAddExecute();
    void actBoilerDeleteExecute();
    void actBoilerSaveExecute();

    // The twelve lines of a new entry.
    static const QStringList& NewEntryLines();

private:
    bool onPage() const;
    // Stores the shown entry and shows the selected one; false when the file could not be
    // read or written (nothing is switched then).
    bool switchEntry(const QString& path);
    QStringList names() const;
    void setNames(const QStringList& names, int selected);

    TDocumentController& m_doc;
};

} // namespace penwell
