#pragma once

// The plain project file: its entries, the pane width and the output log, and the properties
// that the properties dialog keeps beside them.

#include <QString>
#include <QStringList>

#include <optional>

namespace penwell {

class TBigIniFile;

struct TProjectData {
    std::optional<int> PaneWidth;   // none when the file does not say
    QStringList Entries;            // full paths, no duplicates, no empty items
    QStringList Log;
};

TProjectData ReadProject(const TBigIniFile& ini);
void WriteProject(TBigIniFile& ini, int paneWidth, const QStringList& entries, const QStringList& log);

// The list without later duplicates and without empty items, order kept. Paths are compared
// exactly: file names keep their case here, so /a.txt and /A.txt are two entries.
QStringList DistinctEntries(const QStringList& paths);

struct TProjectProperties {
    QString Title, Author, Email, Website, Category, Subject, Summary;
};

// `projectFile` gives the default title, `userName` the default author.
TProjectProperties ReadProjectProperties(const TBigIniFile& ini, const QString& projectFile,
                                         const QString& userName);
void WriteProjectProperties(TBigIniFile& ini, const TProjectProperties& p);

} // namespace penwell
