#pragma once

// The Folio file: the chapter list, each chapter's title, caret, goal and text, and the
// story's properties. The format is shared with other writers, so only the keys named here
// are ever written and every other section and key is left where it is.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace penwell {

class TBigIniFile;

struct TChapterRow {
    QString Id;
    QString Title;
};

struct TFolioIndex {
    QList<TChapterRow> Chapters;   // in book order; no empty or repeated ids
    int CurrentChapter = -1;       // as stored; the caller decides whether it names a row
};

TFolioIndex ReadFolioIndex(const TBigIniFile& ini);

struct TChapterText {
    QString Text;        // line breaks as "\n"
    int CurrentPos = 0;  // caret, characters from the start
    int WordGoal = 0;
};

TChapterText ReadChapter(const TBigIniFile& ini, const QString& id);
// CurrentPos, Title, the text's own lines and WordGoal, in that order.
void WriteChapter(TBigIniFile& ini, const QString& id, const QString& title, const TChapterText& chapter);
// The chapter's five sections go; other writers keep notes, descriptions and plans beside it.
void EraseChapter(TBigIniFile& ini, const QString& id);
void WriteChapterList(TBigIniFile& ini, const QStringList& ids);
void WriteCurrentChapter(TBigIniFile& ini, int position);

// A text as the file keeps it, one item per line, and back; the two round-trip exactly.
QStringList TextToLines(const QString& text);
QString LinesToText(const QStringList& lines);

// The "Properties" block and the first chapter of a new project.
struct TNewFolio {
    QString Guid, Title, User, Computer, FirstChapterId;
    QDate Today;
};
void WriteNewFolio(TBigIniFile& ini, const TNewFolio& folio);

struct TFolioProperties {
    QString Guid, Title, Author, EMail, WWW, Copyright, Category, SubCategory, Series;
    int SeriesOrder = 0;
    int Status = 0;
    QString Rating, Tags, ISBN, Summary;
};

// `documentTitle` is the default title (the name of the document open in the editor),
// `newGuid` the identity shown when the file keeps none.
TFolioProperties ReadFolioProperties(const TBigIniFile& ini, const QString& documentTitle,
                                     const QString& userName, const QString& newGuid);
// Everything but the identity, which only creation writes.
void WriteFolioProperties(TBigIniFile& ini, const TFolioProperties& p);

const QStringList& FolioCategories();
const QStringList& FolioStatuses();
const QStringList& FolioRatings();

// The short date as the files keep it.
QString FolioDate(const QDate& date);

} // namespace penwell
