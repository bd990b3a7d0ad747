/*
 * Translates between the sections of a plain project file and the structs the controller uses.
 * Reading cleans the data, dropping empty and repeated entries and negative widths, and fills
 * missing properties with defaults. Writing only changes the ini instance passed in; bringing it
 * to disk is left to the caller.
 */
#include "ProjectFile.h"

#include "uBigIni.h"

#include <QFileInfo>
#include <QHash>

#include <vector>

namespace penwell {

namespace {
constexpr const char* kOptions = "Options";
constexpr const char* kProject = "Project";
constexpr const char* kLog = "Log";
constexpr const char* kProperties = "Properties";
} // namespace

QStringList DistinctEntries(const QStringList& paths)
{
    // One flat table of positions instead of a set of copies: a big project is read with a
    // single allocation here.
    size_t size = 16;
    // The size stays a power of two so that size - 1 works as a mask, and at least twice the
    // number of paths so that a search always meets a free slot. 100 paths give 256, as 128 is
    // still below 200.
    while (size < size_t(paths.size()) * 2)
        size *= 2;
    std::vector<qsizetype> table(size, -1);
    QStringList out;
    out.reserve(paths.size());
    for (const QString& p : paths) {
        if (p.isEmpty())
            continue;
        size_t slot = qHash(p) & (size - 1);
        bool seen = false;
        // A slot holds a position in out, or -1 when free. Different paths can share a hash, so
        // the text itself is compared, and the search moves on one slot at a time, wrapping at the
        // end.
        for (; table[slot] >= 0; slot = (slot + 1) & (size - 1))
            if (out[table[slot]] == p) {
                seen = true;
                break;
            }
        if (seen)
            continue;
        table[slot] = out.size();
        out << p;
    }
    return out;
}

TProjectData ReadProject(const TBigIniFile& ini)
{
    TProjectData d;
    const QByteArray pane = ini.ReadString(kOptions, "ProjectPane", QByteArray());
    // A value of -40 becomes 0; one that is not a number leaves PaneWidth unset, and LoadProject
    // then keeps the present width.
    if (const auto width = ParseIniInteger(pane))
        d.PaneWidth = std::max(*width, 0);
    QStringList entries;
    ini.ReadList(kProject, entries);
    // TProjectEntries relies on a list without repeats. Log lines are taken as they are, since the
    // same message may occur twice.
    d.Entries = DistinctEntries(entries);
    ini.ReadList(kLog, d.Log);
    return d;
}

void WriteProject(TBigIniFile& ini, int paneWidth, const QStringList& entries, const QStringList& log)
{
    ini.WriteInteger(kOptions, "ProjectPane", paneWidth);
    ini.WriteList(kProject, entries);
    ini.WriteList(kLog, log);
}

TProjectProperties ReadProjectProperties(const TBigIniFile& ini, const QString& projectFile,
                                         const QString& userName)
{
    TProjectProperties p;
    // For "Book.v2.Penwell" the default title is "Book.v2". Defaults are only returned here, not
    // stored.
    p.Title = ini.ReadText(kProperties, "Title", QFileInfo(projectFile).completeBaseName());
    p.Author = ini.ReadText(kProperties, "Author", userName);
    p.Email = ini.ReadText(kProperties, "Email");
    p.Website = ini.ReadText(kProperties, "Website", QStringLiteral("http://"));
    p.Category = ini.ReadText(kProperties, "Category", QStringLiteral("Unknown"));
    p.Subject = ini.ReadText(kProperties, "Subject");
    p.Summary = ini.ReadText(kProperties, "Summary");
    return p;
}

void WriteProjectProperties(TBigIniFile& ini, const TProjectProperties& p)
{
    ini.WriteString(kProperties, "Title", p.Title);
    ini.WriteString(kProperties, "Author", p.Author);
    ini.WriteString(kProperties, "Email", p.Email);
    ini.WriteString(kProperties, "Website", p.Website);
    ini.WriteString(kProperties, "Category", p.Category);
    ini.WriteString(kProperties, "Subject", p.Subject);
    ini.WriteString(kProperties, "Summary", p.Summary);
}

} // namespace penwell
