/*
 * Answers small questions about the machine, the user and the mounted file systems from
 * environment variables, the password database, Qt and /sys. ListDrives filters the mounted
 * volumes and has DriveLabel name the kind of each one it keeps, while DataFileBesideExecutable
 * tries three places in turn. SoundexCode stands apart as pure text work on top of soundexClass.
 * Only the constant name lists are kept between calls, so a new call sees a changed environment or
 * mount table.
 */
#include "uSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace penwell {

QString GetShellFolder(const QString& name)
{
    QString folder;
    if (name.compare(QLatin1String("AppData"), Qt::CaseInsensitive) == 0) {
        folder = qEnvironmentVariable("XDG_CONFIG_HOME");
        // A relative XDG_CONFIG_HOME counts as unset, so the result does not depend on the working
        // directory.
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
            folder = QDir::homePath() + QStringLiteral("/.config");
    }
    return folder + QLatin1Char('/');
}

QString GetTempFolder()
{
    return AddTrailingBackslash(QDir::tempPath());
}

QString GetCurrentUserName()
{
    // The effective user counts, which need not be the one who logged in. getpwuid returns null
    // for a uid without a password entry, as can happen in a container; USER is then the last
    // resort and may be empty.
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString GetComputerNameText()
{
    return QSysInfo::machineHostName();
}

QString AddTrailingBackslash(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString DriveLabel(const QString& fsType, const QString& device, const QString& mountPath)
{
    static const QStringList network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs",
                                        "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2", "9p"};
    static const QStringList optical = {"iso9660", "udf"};
    static const QStringList ram = {"tmpfs", "ramfs"};
    // The order of the tests matters: the file system type is asked before the mount path, so a
    // udf disc mounted at /media/film is labelled a CD-ROM drive and not removable media.
    if (ram.contains(fsType))
        return QStringLiteral(" - RAM Disk");
    if (network.contains(fsType))
        return QStringLiteral(" - Network Drive");
    if (optical.contains(fsType) || device.startsWith(QLatin1String("/dev/sr")))
        return QStringLiteral(" - CD-ROM Drive");
    // Removable media are mounted by the desktop under /media or /run/media, or the kernel
    // says so for the block device.
    if (mountPath.startsWith(QLatin1String("/media/")) || mountPath.startsWith(QLatin1String("/run/media/")))
        return QStringLiteral(" - Floppy Drive");
    if (device.startsWith(QLatin1String("/dev/"))) {
        // The removable flag belongs to the whole disk, so the partition number is cut off: sdb1
        // becomes sdb, and mmcblk0p1 becomes mmcblk0p and then, without its p, mmcblk0. A name
        // with no entry under /sys/block fails to open and falls through to the fixed label.
        QString disk = QFileInfo(device).fileName();
        while (!disk.isEmpty() && disk.back().isDigit())
            disk.chop(1);
        if (disk.startsWith(QLatin1String("nvme")) || disk.startsWith(QLatin1String("mmcblk")))
            disk.chop(disk.endsWith(QLatin1Char('p')) ? 1 : 0);
        QFile removable(QStringLiteral("/sys/block/%1/removable").arg(disk));
        if (removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1")
            return QStringLiteral(" - Floppy Drive");
    }
    return QStringLiteral(" - Fixed Drive");
}

QStringList ListDrives()
{
    static const QStringList pseudo = {"proc", "sysfs", "devpts", "devtmpfs", "cgroup", "cgroup2",
                                       "securityfs", "pstore", "debugfs", "tracefs", "configfs",
                                       "fusectl", "mqueue", "hugetlbfs", "binfmt_misc", "autofs",
                                       "bpf", "overlay", "squashfs", "nsfs", "efivarfs", "rpc_pipefs"};
    QStringList items;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString type = QString::fromLatin1(volume.fileSystemType());
        if (!volume.isValid() || pseudo.contains(type))
            continue;
        const QString root = volume.rootPath();
        if (type == QLatin1String("tmpfs") && root != QLatin1String("/tmp") && !root.startsWith(QLatin1String("/tmp/")))
            continue;   // the many run-time tmpfs mounts are no place for documents
        items << root + DriveLabel(type, QString::fromLocal8Bit(volume.device()), root);
    }
    return items;
}

namespace {

// 0 for vowels and other characters, -1 for the ignored H, W, Y.
int soundexClass(QChar c)
{
    switch (c.toUpper().unicode()) {
    case 'B': case 'F': case 'P': case 'V': return 1;
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return 2;
    case 'D': case 'T': return 3;
    case 'L': return 4;
    case 'M': case 'N': return 5;
    case 'R': return 6;
    case 'H': case 'W': case 'Y': return -1;
    default: return 0;
    }
}

} // namespace

QString SoundexCode(const QString& word, int length)
{
    if (word.isEmpty())
        return QString(length, QLatin1Char('0'));
    QString code;
    const QChar first = word.at(0);
    code += (first.unicode() < 128) ? first.toUpper() : first;
    int remembered = -2;   // nothing remembered: the first letter's class never counts
    for (int i = 1; i < word.size() && code.size() < length; ++i) {
        const QChar c = word.at(i);
        // Characters outside ASCII act like vowels: they add no digit but separate equal classes.
        const int cls = c.unicode() < 128 ? soundexClass(c) : 0;
        if (cls < 0)
            continue;
        if (cls > 0 && cls != remembered)
            code += QChar(u'0' + cls);
        // A vowel stores 0 here, so equal classes on either side of it both count, while H, W and
        // Y never get this far and keep them merged. Ashcraft gives A, s 2, h skipped, c dropped
        // as a second 2, r 6, a nothing, f 1: A261.
        remembered = cls;
    }
    while (code.size() < length)
        code += QLatin1Char('0');
    return code.left(length);
}

QString DataFileBesideExecutable(const QString& extension)
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString beside = exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + extension;
    if (QFileInfo::exists(beside))
        return beside;
    // Installed under any prefix: <prefix>/bin/penwell finds <prefix>/share/penwell/.
    const QString underPrefix = exe.absolutePath() + QStringLiteral("/../share/penwell/penwell") + extension;
    if (QFileInfo::exists(underPrefix))
        return QFileInfo(underPrefix).canonicalFilePath();
    const QString installed = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                     QStringLiteral("penwell/penwell") + extension);
    // With no copy in any of the three places, the path beside the executable is returned although
    // nothing is there, so callers must be ready for a file that does not open.
    return installed.isEmpty() ? beside : installed;
}

} // namespace penwell
