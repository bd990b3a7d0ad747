/*
 * Remembers how one file looked on disk and compares that with how it looks now. Stamp sets the
 * path and the known state, and the watcher's signals only pass on Touched. The owner then calls
 * Unasked to learn whether there is news, and MarkAsked once the user has been told. Unchanged
 * ignores MarkAsked, so a save can still notice a change the user chose to leave.
 */
#include "DiskWatch.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace penwell {

TDiskStamp DiskStampOf(const QString& path)
{
    TDiskStamp s;
    struct stat st {};
    // An empty path or a failed stat gives the default stamp, so two looks at a missing file
    // compare equal.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.Exists = true;
    s.Device = quint64(st.st_dev);
    s.Inode = quint64(st.st_ino);
    s.Size = qint64(st.st_size);
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
    s.MTimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

TDiskWatch::TDiskWatch(QObject* parent) : QObject(parent)
{
    // The file watch ends when the file is replaced or deleted; the folder's catches it coming back.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        rewatch();
        emit Touched();
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        rewatch();
        emit Touched();
    });
}

void TDiskWatch::Stamp(const QString& path, const TDiskStamp& stamp)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (absolute != m_path) {
        // Drops the watches on the old file and folder before the path changes.
        Forget();
        m_path = absolute;
    }
    m_stamp = stamp;
    m_hasAsked = false;
    rewatch();
}

void TDiskWatch::Forget()
{
    // Qt warns when asked to remove an empty list.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_path.clear();
    m_stamp = {};
    m_hasAsked = false;
}

bool TDiskWatch::Watches(const QString& path) const
{
    return !m_path.isEmpty() && !path.isEmpty() && QFileInfo(path).absoluteFilePath() == m_path;
}

void TDiskWatch::rewatch()
{
    if (m_path.isEmpty())
        return;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(folder) && QFileInfo::exists(folder))
        m_watcher.addPath(folder);
    // Renewed each time: a file replaced by a rename is another file under the same name.
    if (m_watcher.files().contains(m_path))
        m_watcher.removePath(m_path);
    if (QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

bool TDiskWatch::Unchanged() const
{
    return m_path.isEmpty() || DiskStampOf(m_path) == m_stamp;
}

TDiskWatch::TChange TDiskWatch::Unasked() const
{
    if (m_path.isEmpty())
        return TChange::None;
    const TDiskStamp now = DiskStampOf(m_path);
    // A file that returns to the known stamp is no news. One that changes again after the question
    // differs from m_asked too, and is reported once more.
    if (now == m_stamp || (m_hasAsked && now == m_asked))
        return TChange::None;
    return now.Exists ? TChange::Changed : TChange::Gone;
}

void TDiskWatch::MarkAsked()
{
    if (m_path.isEmpty())
        return;
    m_asked = DiskStampOf(m_path);
    m_hasAsked = true;
}

} // namespace penwell
