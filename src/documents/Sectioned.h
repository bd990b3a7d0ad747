#pragma once

// The sectioned document and the boilerplate list as data in an INI document: named texts,
// each a numbered list of lines, listed in display order by another numbered list.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace penwell {

class TBigIniFile;

// A new document identifier: "{", 8-4-4-4-12 upper-case hexadecimal digits, "}".
QString NewGUIDString();

// The named texts of a document: the list naming them, and the prefix of their sections.
struct TNamedTexts {
    const char* ListSection;   // "Sections" / "Boilers"
    const char* Prefix;        // "Section_" / "Plate_"
};
extern const TNamedTexts kSectionTexts, kBoilerTexts;

QStringList ReadNames(const TBigIniFile& ini, const TNamedTexts& texts);
void WriteNames(TBigIniFile& ini, const TNamedTexts& texts, const QStringList& names);
// The text of a name, its lines joined by "\n" (empty when the section is missing).
QByteArray ReadNamedText(const TBigIniFile& ini, const TNamedTexts& texts, const QString& name);
void WriteNamedText(TBigIniFile& ini, const TNamedTexts& texts, const QString& name, const QByteArray& text);
void EraseNamedText(TBigIniFile& ini, const TNamedTexts& texts, const QString& name);
// Index of the name in the list, compared without regard to case; -1 when absent.
int IndexOfName(const QStringList& names, const QString& name);

// Why a name cannot be stored so that it reads back as the same section, or nothing when it
// can: a line break, blanks at either end, or anything else the INI text would change.
std::optional<QString> NameProblem(const TNamedTexts& texts, const QString& name);

// Lines joined by "\n" as a numbered list and back.
QByteArray JoinLines(const QByteArrayList& lines);
QByteArrayList SplitLines(const QByteArray& text);

// The properties stored in a sectioned document.
struct TSectionedProperties {
    QString Title, Author, Website, EMail, Subject, Category, Tags, Rating, Genre, Summary, GUIID;
    QStringList Notes;
};
TSectionedProperties ReadSectionedProperties(const TBigIniFile& ini, const QString& defaultAuthor);
void WriteSectionedProperties(TBigIniFile& ini, const TSectionedProperties& p);

// The options written at every save.
struct TSectionedOptions {
    qint32 LastSection = -1, LastPos = 0, PanelWidth = 250;
};
qint32 ReadPanelWidth(const TBigIniFile& ini);
void WriteSectionedOptions(TBigIniFile& ini, const TSectionedOptions& o);

// A sectioned file's bytes as INI text (".ctd" compressed, ".stxt" as it is) and back; none
// when a compressed file does not inflate whole.
bool IsCompressedSectioned(const QString& path);
std::optional<QByteArray> SectionedTextOf(const QString& path, const QByteArray& fileBytes);
QByteArray SectionedFileBytes(const QString& path, const QByteArray& iniText);

} // namespace penwell
