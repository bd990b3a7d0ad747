/*
 * Maps chapters and story properties to sections and keys of a TBigIniFile. ReadFolioIndex gives
 * the ids in book order, and an id then leads to the chapter's own section and to further sections
 * named after it with a suffix. TextToLines and LinesToText convert between the editor's text and
 * the stored list of lines. The functions keep no state and work on the ini object they are
 * handed; loading and saving it is left to the caller. The lists at the end are fixed choices
 * shared by reference.
 */
#include "FolioFile.h"

#include "uBigIni.h"

#include <QLocale>
#include <QSet>

namespace penwell {

namespace {
// ChapterList is handled as one whole list, while the other two sections are read and written key
// by key.
constexpr const char* kChapterList = "ChapterList";
constexpr const char* kProject = "Project";
constexpr const char* kProperties = "Properties";
} // namespace

TFolioIndex ReadFolioIndex(const TBigIniFile& ini)
{
    TFolioIndex index;
    QStringList ids;
    ini.ReadList(kChapterList, ids);
    QSet<QString> seen;
    // An empty or repeated id would make two rows share (or lack) the sections they write.
    for (const QString& id : std::as_const(ids)) {
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        // The number is the count of rows kept so far, so skipped ids leave no gap: an untitled
        // chapter that becomes the third row is shown as "Chapter 2". The fallback is not written
        // to the file.
        const QString fallback = QStringLiteral("Chapter ") + QString::number(index.Chapters.size());
        index.Chapters.append({id, ini.ReadText(id, "Title", fallback)});
    }
    index.CurrentChapter = ini.ReadInteger(kProject, "CurrentChapter", -1);
    return index;
}

QStringList TextToLines(const QString& text)
{
    // Splitting an empty string would give one empty line, so an empty text is turned into no
    // lines at all. A final break survives as an empty last item: "a\n" becomes "a" and "", which
    // LinesToText joins to "a\n" again.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

QString LinesToText(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

TChapterText ReadChapter(const TBigIniFile& ini, const QString& id)
{
    TChapterText c;
    QStringList lines;
    // The text has a section of its own, so for the id "c1" the lines come from "c1_Content" and
    // the numbers from "c1". A goal or caret that is not stored reads as 0.
    ini.ReadList(id + QStringLiteral("_Content"), lines);
    c.Text = LinesToText(lines);
    c.WordGoal = ini.ReadInteger(id, "WordGoal", 0);
    c.CurrentPos = ini.ReadInteger(id, "CurrentPos", 0);
    return c;
}

void WriteChapter(TBigIniFile& ini, const QString& id, const QString& title, const TChapterText& chapter)
{
    ini.WriteInteger(id, "CurrentPos", chapter.CurrentPos);
    ini.WriteString(id, "Title", title);
    ini.WriteList(id + QStringLiteral("_Content"), TextToLines(chapter.Text));
    ini.WriteInteger(id, "WordGoal", chapter.WordGoal);
}

// Removes the sections named after the id but does not touch the chapter list. The caller must
// also write a list without the id through WriteChapterList; otherwise ReadFolioIndex still
// returns the row, now with a fallback title.
void EraseChapter(TBigIniFile& ini, const QString& id)
{
    ini.EraseSection(id);
    for (const char* suffix : {"_Content", "_Notes", "_Description", "_Plan"})
        ini.EraseSection(id + QLatin1String(suffix));
}

void WriteChapterList(TBigIniFile& ini, const QStringList& ids)
{
    // The order of the ids is the order of the book, as ReadFolioIndex builds its rows in the
    // order it reads them. Moving a chapter therefore needs only this list, and its sections stay
    // where they are.
    ini.WriteList(kChapterList, ids);
}

void WriteCurrentChapter(TBigIniFile& ini, int position)
{
    ini.WriteInteger(kProject, "CurrentChapter", position);
}

QString FolioDate(const QDate& date)
{
    // The default QLocale decides the form, so the result is meant for display: US English puts
    // the month first, British English the day. Code that reads such a text back cannot assume one
    // fixed pattern.
    return QLocale().toString(date, QLocale::ShortFormat);
}

// Sets up the properties and a single titled chapter. The user name goes in twice, as CreatedBy
// and as Author; WriteFolioProperties can change the second later but leaves the first alone. No
// CurrentChapter is written, so for a fresh file ReadFolioIndex reports -1.
void WriteNewFolio(TBigIniFile& ini, const TNewFolio& f)
{
    const QString today = FolioDate(f.Today);
    ini.WriteString(kProperties, "GUID", f.Guid);
    ini.WriteString(kProperties, "CreatedDate", today);
    ini.WriteString(kProperties, "CreatedBy", f.User);
    ini.WriteString(kProperties, "CreatedOn", f.Computer);
    ini.WriteString(kProperties, "Title", f.Title);
    ini.WriteString(kProperties, "Author", f.User);
    ini.WriteString(kProperties, "Rating01", "Relevance");
    ini.WriteString(kProperties, "Rating02", "Tension");
    ini.WriteString(kProperties, "Rating03", "Humour");
    ini.WriteString(kProperties, "Rating04", "Quality");
    ini.WriteString(kProperties, "Rating05", "General");
    ini.WriteString(kProperties, "DraftOn", today);
    ini.WriteString(f.FirstChapterId, "Title", "Chapter 01");
    WriteChapterList(ini, {f.FirstChapterId});
}

// Keys the file lacks are filled from the arguments or from fixed defaults, without changing the
// file. Those defaults become stored values once the struct is passed to WriteFolioProperties: a
// file with no Rating reads as "K" and holds "K" after saving. The Guid is the exception, since
// that function does not write it.
TFolioProperties ReadFolioProperties(const TBigIniFile& ini, const QString& documentTitle,
                                     const QString& userName, const QString& newGuid)
{
    TFolioProperties p;
    p.Guid = ini.ReadText(kProperties, "GUID", newGuid);
    p.Title = ini.ReadText(kProperties, "Title", documentTitle);
    p.Author = ini.ReadText(kProperties, "Author", userName);
    p.EMail = ini.ReadText(kProperties, "EMail");
    p.WWW = ini.ReadText(kProperties, "WWW");
    p.Copyright = ini.ReadText(kProperties, "Copyright");
    p.Category = ini.ReadText(kProperties, "Category", QStringLiteral("General"));
    p.SubCategory = ini.ReadText(kProperties, "SubCategory");
    p.Series = ini.ReadText(kProperties, "Series", QStringLiteral("(None)"));
    p.SeriesOrder = ini.ReadInteger(kProperties, "SeriesOrder", 0);
    p.Status = ini.ReadInteger(kProperties, "Status", 0);
    p.Rating = ini.ReadText(kProperties, "Rating", QStringLiteral("K"));
    p.Tags = ini.ReadText(kProperties, "Tags");
    p.ISBN = ini.ReadText(kProperties, "ISBN");
    p.Summary = ini.ReadText(kProperties, "Summary");
    return p;
}

// Writes each of its keys whether or not the value changed, so an empty field replaces what was
// stored. Start from the result of ReadFolioProperties and alter single fields, rather than
// filling a new struct with only the changes.
void WriteFolioProperties(TBigIniFile& ini, const TFolioProperties& p)
{
    ini.WriteString(kProperties, "Title", p.Title);
    ini.WriteString(kProperties, "Author", p.Author);
    ini.WriteString(kProperties, "EMail", p.EMail);
    ini.WriteString(kProperties, "WWW", p.WWW);
    ini.WriteString(kProperties, "Category", p.Category);
    ini.WriteString(kProperties, "SubCategory", p.SubCategory);
    ini.WriteString(kProperties, "Series", p.Series);
    ini.WriteInteger(kProperties, "SeriesOrder", p.SeriesOrder);
    ini.WriteInteger(kProperties, "Status", p.Status);
    ini.WriteString(kProperties, "Rating", p.Rating);
    ini.WriteString(kProperties, "Tags", p.Tags);
    ini.WriteString(kProperties, "ISBN", p.ISBN);
    ini.WriteString(kProperties, "Copyright", p.Copyright);
    ini.WriteString(kProperties, "Summary", p.Summary);
}

const QStringList& FolioStatuses()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QStringList list{QStringLiteral("Overview"), QStringLiteral("Draft"),    QStringLiteral("Edit 1"),
                                  QStringLiteral("Edit 2"),   QStringLiteral("Complete"), QStringLiteral("Published")};
    return list;
}

const QStringList& FolioRatings()
{
    static const QStringList list{QStringLiteral("K"), QStringLiteral("K+"), QStringLiteral("T"),
                                  QStringLiteral("M"), QStringLiteral("MA")};
    return list;
}

const QStringList& FolioCategories()
{
    // The pieces form one string that is split at each bar, so a name may contain a slash, as in
    // "Robots/A.I.", but no bar. Every piece except the last must end in a bar; without it the
    // last name of one line and the first of the next would merge into one entry.
    static const QStringList list = QStringLiteral(
        "Action|Aliens|Alternate/Parallel Universe|Alternate History|Amateur Sleuth|"
        "Apocalyptic/Post-Apocalyptic|Billionaires|Biopunk|Body Horror|Bounty Hunters|Bumbling Detective|"
        "Caper|Cattle Drive|Child in Peril|Children's Story|Colonization|Comedy|Conspiracy|Contemporary|"
        "Cozy|Creepy Kids|Crime|Culinary|Cyberpunk|Dark Fantasy|Disaster|Doctor Detective|Dying Earth|"
        "Dystopia|Erotica|Espionage|Extreme Horror|Fairy Tale|Fantasy|Fantasy of Manners|Fantasy Romance|"
        "Forensic|Furry Sleuth|Galactic Empire|Generation Ship|Gold Rush|Gothic|Gunfighters|"
        "Hard Science Fiction|Hardboiled|Hauntings|Heroic|High Fantasy|Historical|Holidays|Horror|Howdunit|"
        "Immortality|Inspirational|Land Rush|Lawmen|Legal|Locked Room|Lost Worlds|Lovecraftian|Low Fantasy|"
        "Magical Realism|Man-Made|Medical|Military|Mind Transfer|Monsters|Mountain Men|"
        "Multicultural and Diverse|Mundane Science Fiction|Mystery|Mystery Thriller|Mythic|Nanopunk|Occult|"
        "Outlaws|Paranormal|Police Procedural|Political|Prairie Settlement|Private Detective|"
        "Psychic Abilities|Psychological|Quiet Horror|Regency|Religious|Revenge|Robots/A.I.|Romance|"
        "Romantic Suspense|Science Fantasy|Science Fiction|Science Fiction Romance|Science Horror|Slipstream|"
        "Soft Science Fiction|Space Exploration|Space Opera|Sports|SpyFi|Steampunk|Superhero|"
        "Sword and Sorcery|Technothriller|Thriller and Suspense|Time Travel|Urban|Utopia|Wagon Train|"
        "Western|Western Romance|Whodunit|Woman in Peril|Young Adult").split(QLatin1Char('|'));
    return list;
}

} // namespace penwell
