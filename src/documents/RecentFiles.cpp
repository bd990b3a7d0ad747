/*
 * Keeps lists of recently used paths, newest first, in sections of an INI file; each addition
 * reads the whole list, reorders it and writes it back.
 */
#include "RecentFiles.h"

#include "uBigIni.h"

#include <QFileInfo>

namespace penwell {

QStringList WithRecent(QStringList list, const QString& path, bool (*exists)(const QString&))
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const QString& item) {
        return item.compare(path, Qt::CaseInsensitive) == 0;
    });
    if (found != list.end())
        list.move(int(found - list.begin()), 0);   // the stored spelling stays
    else
        list.prepend(path);
    // Runs from the end so that removeAt does not shift the entries still to be checked. The path
    // just added is checked too, and dropped if it does not exist.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i].isEmpty() || !exists(list[i]))
            list.removeAt(i);
    while (list.size() > kRecentLimit)
        list.removeLast();
    return list;
}

namespace {

bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

} // namespace

QStringList ReadRecent(const TBigIniFile& ini, const QString& section)
{
    QStringList list;
    ini.ReadList(section, list);
    return list;
}

void AddRecent(TBigIniFile& ini, const QString& section, const QString& path)
{
    QStringList list;
    ini.ReadList(section, list);
    ini.WriteList(section, WithRecent(list, path, &isFile));
}

} // namespace penwell
