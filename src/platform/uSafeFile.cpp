/*
 * Replaces a file's content so that a failed write leaves the old content in place or in a
 * back-up. WriteFileSafely follows a link to its target and picks one of two ways: a temporary
 * file renamed over the target, or, where a rename would not do, overwriting the target after
 * copying it aside. The caller's produce function writes the content in both and reports failure
 * by returning false.
 */
#include "uSafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace penwell {
namespace {

// Only a link in the last part of the path is resolved; any other path is just made absolute.
QString resolveLinks(const QString& path)
{
    QFileInfo fi(path);
    if (!fi.isSymLink())
        return fi.absoluteFilePath();
    const QString canonical = fi.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A dangling link: write where it points so the link comes alive instead of being replaced.
    return QFileInfo(fi.symLinkTarget()).absoluteFilePath();
}

// A rename is recorded in the folder, so the folder needs its own fsync to survive a power cut.
// Failure is ignored, as the new file is already in place by then.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString failure(const QString& path, const QString& why)
{
    return QStringLiteral("Unable to write file %1: %2").arg(QDir::toNativeSeparators(path), why);
}

// A rename puts a new file under the name, which would cut it off from its other hard links and
// change its owner, and it needs a writable folder for the temporary file. A target that stat
// cannot find takes the rename route.
bool mustWriteInPlace(const QString& target)
{
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) != 0)
        return false;
    if (st.st_nlink > 1 || st.st_uid != ::geteuid())
        return true;
    return ::access(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), W_OK) != 0;
}

bool writeAtomically(const QString& target, const std::function<bool(QIODevice&)>& produce,
                     QString* error)
{
    QSaveFile file(target);
    // Without the fallback, open() fails in a folder that takes no temporary file, instead of
    // overwriting the target directly.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = failure(target, file.errorString());
        return false;
    }
    // The buffered tail is flushed and synced here: commit() would rename the file into place
    // even when that last write met a full disk, leaving an empty or cut-off file.
    if (!produce(file) || !file.flush() || file.error() != QFileDevice::NoError ||
        ::fsync(file.handle()) != 0) {
        *error = failure(target, file.error() != QFileDevice::NoError ? file.errorString()
                                                                       : QString::fromLocal8Bit(std::strerror(errno)));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = failure(target, file.errorString());
        return false;
    }
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

// Copies in blocks of 1 MiB and syncs before reporting success, because writeInPlace truncates the
// original on the strength of this copy.
bool copyBytes(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(block) != block.size())
            return false;
    }
    return out.flush() && ::fsync(out.handle()) == 0;
}

bool writeInPlace(const QString& target, const std::function<bool(QIODevice&)>& produce,
                  QString* error)
{
    const QFileInfo fi(target);
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    // For "notes.txt" this gives a hidden ".notes.txt.<milliseconds>.bak" beside the file; if that
    // copy fails, the temporary folder is tried before giving up.
    QString backup = fi.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + fi.fileName() + QLatin1Char('.') + stamp + QStringLiteral(".bak");
    if (!copyBytes(target, backup)) {
        QFile::remove(backup);
        backup = QDir::tempPath() + QLatin1Char('/') + fi.fileName() + QLatin1Char('.') + stamp + QStringLiteral(".bak");
        if (!copyBytes(target, backup)) {
            QFile::remove(backup);
            *error = failure(target, QStringLiteral("cannot make a back-up copy"));
            return false;
        }
    }

    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Not a byte was changed: nothing to restore.
        *error = failure(target, file.errorString());
        QFile::remove(backup);
        return false;
    }
    bool ok = produce(file) && file.flush() && file.error() == QFileDevice::NoError && ::fsync(file.handle()) == 0;
    // Read before close(), which resets the error string.
    const QString why = file.errorString();
    file.close();
    if (!ok) {
        *error = failure(target, why);
        // Restoring the old content still counts as a failed write, so false is returned below.
        // The back-up is deleted once the target is whole again and kept when the restore fails
        // too.
        if (!copyBytes(backup, target)) {
            *error += QStringLiteral("; the previous content is kept in %1").arg(QDir::toNativeSeparators(backup));
            return false;
        }
    }
    QFile::remove(backup);
    return ok;
}

} // namespace

// Asks the kernel to start writing the file's data without waiting, so that a later fsync has less
// left to do. It does not guarantee that anything has reached the disk. Offset 0 with length 0
// means the whole file; devices without a file handle are left alone.
void StartWriteBack(QIODevice& out)
{
    auto* file = qobject_cast<QFileDevice*>(&out);
    if (file && file->flush() && file->handle() >= 0)
        ::sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool WriteFileSafely(const QString& path, const std::function<bool(QIODevice&)>& produce,
                     QString* error)
{
    QString ignored;
    // Gives the helpers a string to write to, since they set *error without checking it.
    if (!error)
        error = &ignored;
    const QString target = resolveLinks(path);
    if (QFileInfo(target).isDir()) {
        *error = failure(target, QStringLiteral("it is a folder"));
        return false;
    }
    if (mustWriteInPlace(target))
        return writeInPlace(target, produce, error);
    return writeAtomically(target, produce, error);
}

bool WriteFileSafely(const QString& path, const QByteArray& content, QString* error)
{
    // A short write counts as failure, so a partly written array is not put in place.
    return WriteFileSafely(path, [&](QIODevice& out) { return out.write(content) == content.size(); },
                           error);
}

} // namespace penwell
