/*
 * Walks a folder tree with the POSIX directory calls and hands each matching regular file to a
 * callback as a native byte path. WalkFiles builds one TWalker, whose walk method calls itself for
 * subfolders, so the filter, counters, cancel flag and visited set serve the entire recursion.
 * ListFiles is the same walk with a callback that collects decoded paths.
 */
#include "ListFiles.h"

#include "Occurrences.h"

#include <QFile>

#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace penwell {

namespace {

struct TWalker {
    QString Filter;
    bool AllFiles;
    bool Recurse;
    const std::function<void(const QByteArray&)>& File;
    TWalkStats& Stats;
    const std::atomic_bool* Cancel;
    // Device and inode together identify a folder whatever path led to it.
    std::set<std::pair<dev_t, ino_t>> Seen;

    bool cancelled() const { return Cancel && Cancel->load(std::memory_order_relaxed); }

    bool walk(const QByteArray& folder)
    {
        struct stat self {};
        if (::stat(folder.constData(), &self) != 0) {
            ++Stats.UnreadableFolders;
            // An unreadable folder is counted and passed over; false is kept for cancellation,
            // which unwinds every level.
            return !cancelled();
        }
        if (!Seen.insert({self.st_dev, self.st_ino}).second)
            return !cancelled();   // walked already: a link back up the tree
        DIR* dir = ::opendir(folder.constData());
        if (!dir) {
            ++Stats.UnreadableFolders;
            return !cancelled();
        }
        while (const dirent* entry = ::readdir(dir)) {
            if (cancelled()) {
                ::closedir(dir);
                return false;
            }
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            const QByteArray path = folder + name;
            bool isDir = entry->d_type == DT_DIR;
            bool isFile = entry->d_type == DT_REG;
            // For a link d_type describes the link itself, and some file systems report no type,
            // so stat decides by the target. If stat fails both flags stay false, and a dangling
            // a.txt ends up in SkippedFiles when its extension is wanted.
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat st {};
                if (::stat(path.constData(), &st) == 0) {
                    isDir = S_ISDIR(st.st_mode);
                    isFile = S_ISREG(st.st_mode);
                }
            }
            if (isDir) {
                if (Recurse && !walk(path + '/')) {
                    ::closedir(dir);
                    return false;
                }
            } else if (AllFiles || ExtensionInFilter(QFile::decodeName(name), Filter)) {
                if (isFile)
                    File(path);
                else
                    ++Stats.SkippedFiles;
            }
        }
        ::closedir(dir);
        return true;
    }
};

} // namespace

bool WalkFiles(const QString& folder, const QString& filter, bool recurse,
               const std::function<void(const QByteArray&)>& file, TWalkStats* stats, const std::atomic_bool* cancel)
{
    TWalkStats local;
    QByteArray root = QFile::encodeName(folder);
    // Entry names are joined on directly: without the slash, b.txt in /home/a would become
    // /home/ab.txt.
    if (!root.endsWith('/'))
        root += '/';
    TWalker walker{filter, filter == QLatin1String("*.*"), recurse, file, stats ? *stats : local, cancel, {}};
    return walker.walk(root);
}

void ListFiles(const QString& folder, QStringList& list, const QString& filter, bool recurse)
{
    WalkFiles(folder, filter, recurse, [&list](const QByteArray& path) { list.append(QFile::decodeName(path)); });
}

} // namespace penwell
