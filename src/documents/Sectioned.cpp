/*
 * Turns sectioned documents and boilerplate lists into INI sections and back. A TNamedTexts
 * selects the family: its list section holds the names in display order, and each name has a
 * section of its own that holds the lines of its text. Callers turn a file's bytes into INI text
 * with SectionedTextOf, load that into a TBigIniFile, change it through these functions and pass
 * the result to SectionedFileBytes. A new name should go through NameProblem first, because it
 * becomes part of a section header.
 */
#include "Sectioned.h"

#include "uBigIni.h"
#include "uCompression.h"

#include <QFileInfo>
#include <QSet>
#include <QUuid>

namespace penwell {

const TNamedTexts kSectionTexts{"Sections", "Section_"};
const TNamedTexts kBoilerTexts{"Boilers", "Plate_"};

namespace {

// With kSectionTexts the name "Intro" gives the section "Section_Intro".
QByteArray sectionOf(const TNamedTexts& texts, const QString& name)
{
    return QByteArray(texts.Prefix) + name.toUtf8();
}

// Must stay in the same order as the fields in propertyField, since one index serves both. Author
// has to remain at index 1, where ReadSectionedProperties puts in the default author.
const char* const kPropertyKeys[] = {"Title", "Author", "Website", "EMail", "Subject",
                                     "Category", "Tags", "Rating", "Genre", "Summary"};

// The index is not checked; it must lie within kPropertyKeys.
QString* propertyField(TSectionedProperties& p, int i)
{
    QString* fields[] = {&p.Title, &p.Author, &p.Website, &p.EMail, &p.Subject,
                         &p.Category, &p.Tags, &p.Rating, &p.Genre, &p.Summary};
    return fields[i];
}

} // namespace

QString NewGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

namespace {

// What a list item the file lacks reads as: no stored value holds a line break.
const char* const kMissingItem = "\n";

} // namespace

QStringList ReadNames(const TBigIniFile& ini, const TNamedTexts& texts)
{
    // A damaged list (a huge "Count", a name twice in another case) must not become rows
    // that name no section of their own: they would write empty or shared sections.
    QByteArrayList items;
    ini.ReadList(texts.ListSection, items, kMissingItem);
    QStringList names;
    QSet<QString> seen;
    names.reserve(items.size());
    for (const QByteArray& item : items) {
        if (item.isEmpty() || item == kMissingItem)
            continue;
        const QString name = QString::fromUtf8(item);
        const QString folded = name.toCaseFolded();
        // The first spelling wins: a list of "Intro", "intro" and "End" reads as "Intro" and
        // "End".
        if (!seen.contains(folded)) {
            seen.insert(folded);
            names << name;
        }
    }
    return names;
}

void WriteNames(TBigIniFile& ini, const TNamedTexts& texts, const QStringList& names)
{
    ini.WriteList(texts.ListSection, names);
}

QByteArray JoinLines(const QByteArrayList& lines)
{
    return lines.join('\n');
}

// The reverse of JoinLines, with a final line break kept as a last empty line: "a\n" gives "a" and
// "". A single empty line is the one case that does not come back, as it joins to an empty text.
QByteArrayList SplitLines(const QByteArray& text)
{
    // An empty editor is no lines at all, not one empty line.
    return text.isEmpty() ? QByteArrayList() : text.split('\n');
}

QByteArray ReadNamedText(const TBigIniFile& ini, const TNamedTexts& texts, const QString& name)
{
    // Lines a damaged "Count" promises beyond the last stored one are not invented; a gap
    // between stored lines stays an empty line.
    QByteArrayList lines;
    ini.ReadList(sectionOf(texts, name), lines, kMissingItem);
    while (!lines.isEmpty() && lines.last() == kMissingItem)
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line == kMissingItem)
            line.clear();
    return JoinLines(lines);
}

void WriteNamedText(TBigIniFile& ini, const TNamedTexts& texts, const QString& name, const QByteArray& text)
{
    ini.WriteList(sectionOf(texts, name), SplitLines(text));
}

void EraseNamedText(TBigIniFile& ini, const TNamedTexts& texts, const QString& name)
{
    ini.EraseSection(sectionOf(texts, name));
}

int IndexOfName(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<QString> NameProblem(const TNamedTexts& texts, const QString& name)
{
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        return QStringLiteral("A name cannot contain a line break!");
    if (name != name.trimmed())
        return QStringLiteral("A name cannot begin or end with a blank!");
    // Whatever else the INI text would change shows in a round trip through it.
    TBigIniFile out{QString()};
    // The name is tried in both places it is stored in: as part of a section header and as an item
    // of the list.
    const QByteArray section = sectionOf(texts, name);
    out.WriteString(section, "Count", "0");
    out.WriteList(texts.ListSection, QStringList{name});
    TBigIniFile back{QString()};
    back.LoadFromBytes(out.ToBytes());
    // Finding the section is not enough, its spelling must be unchanged too. An empty name also
    // fails here, since ReadNames skips empty items.
    if (back.Sections.IndexOf(section) < 0 || back.Sections.Name(back.Sections.IndexOf(section)) != section ||
        ReadNames(back, texts) != QStringList{name})
        return QStringLiteral("A name cannot be stored as it is typed!");
    return std::nullopt;
}

TSectionedProperties ReadSectionedProperties(const TBigIniFile& ini, const QString& defaultAuthor)
{
    TSectionedProperties p;
    for (int i = 0; i < int(std::size(kPropertyKeys)); ++i)
        *propertyField(p, i) = ini.ReadText("Properties", kPropertyKeys[i], i == 1 ? defaultAuthor : QString());
    p.GUIID = ini.ReadText("Header", "GUIID");
    ini.ReadList("Properties_Notes", p.Notes);
    return p;
}

void WriteSectionedProperties(TBigIniFile& ini, const TSectionedProperties& p)
{
    ini.WriteString("Header", "GUIID", p.GUIID);
    // The copy is needed because propertyField hands out pointers to fields that can be written,
    // and p is const.
    TSectionedProperties copy = p;
    for (int i = 0; i < int(std::size(kPropertyKeys)); ++i)
        ini.WriteString("Properties", kPropertyKeys[i], *propertyField(copy, i));
    ini.WriteList("Properties_Notes", p.Notes);
}

qint32 ReadPanelWidth(const TBigIniFile& ini)
{
    // The stored number is returned as it is, even a negative one; LoadSectioned limits it.
    return ini.ReadInteger("Options", "PanelWidth", 250);
}

void WriteSectionedOptions(TBigIniFile& ini, const TSectionedOptions& o)
{
    ini.WriteInteger("Options", "LastSection", o.LastSection);
    ini.WriteInteger("Options", "LastPos", o.LastPos);
    ini.WriteInteger("Options", "PanelWidth", o.PanelWidth);
}

bool IsCompressedSectioned(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("ctd"), Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> SectionedTextOf(const QString& path, const QByteArray& fileBytes)
{
    // An empty compressed file counts as an empty document and is not sent to DecompressBytes, so
    // no result means that inflating failed.
    if (!IsCompressedSectioned(path) || fileBytes.isEmpty())
        return fileBytes;
    return DecompressBytes(fileBytes);
}

QByteArray SectionedFileBytes(const QString& path, const QByteArray& iniText)
{
    return IsCompressedSectioned(path) ? CompressBytes(iniText) : iniText;
}

} // namespace penwell
