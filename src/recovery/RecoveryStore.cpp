/*
 * Finds, guards and writes the recovery files on disk. The folder has to be prepared first,
 * because a lock file cannot be made in a folder that is missing. A slot then ties one file name
 * to a held lock, either for a new name or for a file found by listing the folder, and its path is
 * where the private write goes.
 */
#include "RecoveryStore.h"

#include "uSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>

namespace penwell {

namespace {

const QString kSuffix = QStringLiteral(".recovery");

// Does not wait: a lock held elsewhere gives null at once, and both ways of making a slot pass
// that on.
std::unique_ptr<QLockFile> lockFor(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Owners are told apart by process; a lock is stale only when its process is gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

} // namespace

QString RecoveryFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value would depend on the directory Penwell was started in, so it is treated as
    // if unset.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/penwell");
}

bool PreparePrivateFolder(const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Unable to create the folder ") + folder;
        return false;
    }
    // mkpath() also succeeds for a folder already there, so its permissions are tightened on each
    // call as well.
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        *error = QStringLiteral("Unable to make the folder private: ") + folder;
        return false;
    }
    return true;
}

bool WritePrivateFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return WriteFileSafely(path, [&](QIODevice& out) {
        // Before any text goes in: the temporary file must never be readable by others.
        auto* file = qobject_cast<QFileDevice*>(&out);
        if (!file || !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
        // A short write counts as failure.
        return out.write(bytes) == bytes.size();
    }, error);
}

QStringList RecoveryFiles(const QString& folder)
{
    QStringList out;
    // QDir::Time alone puts the newest first, hence the reversal. Lock files end in
    // ".recovery.lock", so the pattern passes them by.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo& fi : entries)
        out << fi.absoluteFilePath();
    return out;
}

TRecoverySlot::TRecoverySlot(QString path, std::unique_ptr<QLockFile> lock)
    : m_path(std::move(path)), m_lock(std::move(lock))
{
}

// Defined here, where QLockFile is a complete type, as the unique_ptr needs to delete it.
TRecoverySlot::~TRecoverySlot() = default;

std::unique_ptr<TRecoverySlot> TRecoverySlot::Create(const QString& folder)
{
    const QString path = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + kSuffix;
    std::unique_ptr<QLockFile> lock = lockFor(path);
    if (!lock)
        return nullptr;
    // The constructor is private, out of reach of make_unique.
    return std::unique_ptr<TRecoverySlot>(new TRecoverySlot(path, std::move(lock)));
}

std::unique_ptr<TRecoverySlot> TRecoverySlot::Claim(const QString& path)
{
    std::unique_ptr<QLockFile> lock = lockFor(path);
    if (!lock)
        return nullptr;
    return std::unique_ptr<TRecoverySlot>(new TRecoverySlot(path, std::move(lock)));
}

void TRecoverySlot::Remove()
{
    // Deleting while the lock is still held keeps another process from claiming a file that is
    // about to vanish.
    QFile::remove(m_path);
    m_lock.reset();
}

} // namespace penwell
