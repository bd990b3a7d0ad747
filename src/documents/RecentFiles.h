#pragma once

// The recent documents and projects: numbered lists in the settings file, read when a menu
// opens and written at once when a path is added.

#include <QString>
#include <QStringList>

namespace penwell {

class TBigIniFile;

inline constexpr int kRecentLimit = 30;
inline const char* const kRecentFilesSection = "Penwell_MRU";
inline const char* const kRecentProjectsSection = "Penwell_Proj_MRU";

// Moves (or inserts) the path to the top, drops vanished files, keeps at most kRecentLimit.
void AddRecent(TBigIniFile& ini, const QString& section, const QString& path);
QStringList ReadRecent(const TBigIniFile& ini, const QString& section);

// The list rules on their own: exists() says whether a path names a file now.
QStringList WithRecent(QStringList list, const QString& path, bool (*exists)(const QString&));

} // namespace penwell
