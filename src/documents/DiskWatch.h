#pragma once

// What the current document's file looked like on disk when Penwell last read or wrote it.
// A later look that finds another stamp means someone else changed the file; the watcher only
// says when to look.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace penwell {

struct TDiskStamp {
    bool Exists = false;
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = -1;
    qint64 MTimeNs = 0;
    bool operator==(const TDiskStamp&) const = default;
};

// The stamp of the file a path names now (symbolic links followed).
TDiskStamp DiskStampOf(const QString& path);

class TDiskWatch : public QObject {
    Q_OBJECT
public:
    explicit TDiskWatch(QObject* parent = nullptr);

    enum class TChange { None, Changed, Gone };

    // Penwell has just read or written the file: this is how it is.
    void Stamp(const QString& path) { Stamp(path, DiskStampOf(path)); }
    void Stamp(const QString& path, const TDiskStamp& stamp);
    void Forget();
    const QString& Path() const { return m_path; }
    // The stamp last given.
    const TDiskStamp& Known() const { return m_stamp; }
    bool Watches(const QString& path) const;

    // The file is as Penwell last read or wrote it (also when nothing is watched).
    bool Unchanged() const;
    // A change the user has not yet been asked about.
    TChange Unasked() const;
    // The user has been asked about the file as it is now.
    void MarkAsked();

signals:
    // Something happened to the file or its folder; time to look again.
    void Touched();

private:
    void rewatch();

    QFileSystemWatcher m_watcher;
    QString m_path;
    TDiskStamp m_stamp;
    TDiskStamp m_asked;
    bool m_hasAsked = false;
};

} // namespace penwell
