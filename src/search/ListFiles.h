#pragma once

// The files of a folder, and of its subfolders when asked, depth first in the order the file
// system lists them.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace penwell {

struct TWalkStats {
    qint64 UnreadableFolders = 0;
    // Entries of the wanted types that are no regular file (a pipe, a link that leads nowhere).
    qint64 SkippedFiles = 0;
};

// Calls `file` with the native path of each regular file of `folder` whose extension occurs in
// `filter` ("*.*": every file), going into subfolders at once when `recurse` is set. A folder
// reached again through a symbolic link is not walked twice. False when `cancel` stopped it.
bool WalkFiles(const QString& folder, const QString& filter, bool recurse,
               const std::function<void(const QByteArray& nativePath)>& file, TWalkStats* stats = nullptr,
               const std::atomic_bool* cancel = nullptr);

// Appends the full paths to `list`; folders that cannot be read add nothing.
void ListFiles(const QString& folder, QStringList& list, const QString& filter, bool recurse);

} // namespace penwell
