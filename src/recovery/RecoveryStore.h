#pragma once

// Where recovery files live and who owns them. Each file is held by the running Penwell that
// writes it through a lock beside it ("<file>.lock", holding that process's id); a file whose
// lock is free, or whose owner is no longer running, was left by a crash.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace penwell {

// $XDG_STATE_HOME/penwell, or ~/.local/state/penwell when that is not set.
QString RecoveryFolder();
// Creates the folder when missing and makes it private (0700); false with the reason.
bool PreparePrivateFolder(const QString& folder, QString* error);
// Replaces the file atomically with private permissions (0600) from the first byte on.
bool WritePrivateFile(const QString& path, const QByteArray& bytes, QString* error);
// The recovery files in the folder, oldest first (locks and others left out).
QStringList RecoveryFiles(const QString& folder);

// One recovery file this process owns; the lock goes when the slot is freed.
class TRecoverySlot {
public:
    ~TRecoverySlot();
    TRecoverySlot(const TRecoverySlot&) = delete;
    TRecoverySlot& operator=(const TRecoverySlot&) = delete;

    // A new file name in the folder, locked; none when the lock cannot be made.
    static std::unique_ptr<TRecoverySlot> Create(const QString& folder);
    // Takes a file left behind; none while another running process holds it.
    static std::unique_ptr<TRecoverySlot> Claim(const QString& path);

    const QString& Path() const { return m_path; }
    // Deletes the file, then gives up the lock.
    void Remove();

private:
    TRecoverySlot(QString path, std::unique_ptr<QLockFile> lock);
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace penwell
