#pragma once

// A folder that can be made full or read-only on demand. Where the test may mount (root, as on
// the build machines), it is a small file system of its own: a real full disk (ENOSPC) and a
// real read-only mount (EROFS). Elsewhere the disk is full through the file-size limit (EFBIG
// on the first write) and read-only through permissions.

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class TFaultyPlace {
public:
    enum class Fault { Full, ReadOnly };

    // `folder` is created; it must be empty.
    explicit TFaultyPlace(const QString& folder, qint64 bytes = 4 << 20) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TFaultyPlace()
    {
        Mend();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    TFaultyPlace(const TFaultyPlace&) = delete;
    TFaultyPlace& operator=(const TFaultyPlace&) = delete;

    bool Mounted() const { return m_mounted; }
    QString Path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    // Permissions stop no one who may mount, so without a mount a read-only place cannot be had.
    bool CanBe(Fault fault) const { return m_mounted || fault == Fault::Full || ::geteuid() != 0; }

    void Break(Fault fault)
    {
        m_fault = fault;
        m_broken = true;
        if (fault == Fault::Full) {
            if (m_mounted)
                fill();
            else
                m_limit = std::make_unique<testfiles::FileSizeLimit>(1);
        } else if (m_mounted) {
            ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
        } else {
            setWritable(false);
        }
    }
    void Mend()
    {
        if (!m_broken)
            return;
        m_broken = false;
        if (m_fault == Fault::Full) {
            m_limit.reset();
            QFile::remove(Path(QStringLiteral(".filler")));
        } else if (m_mounted) {
            ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, MS_REMOUNT, nullptr);
        } else {
            setWritable(true);
        }
    }

private:
    void fill()
    {
        QFile filler(Path(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(64 * 1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // The last partial blocks too: not one byte may be left.
        while (filler.write("f", 1) == 1 && filler.flush()) {
        }
    }
    void setWritable(bool on)
    {
        const QDir dir(m_folder);
        for (const QString& name : dir.entryList(QDir::Files))
            ::chmod(QFile::encodeName(dir.filePath(name)).constData(), on ? 0644 : 0444);
        ::chmod(QFile::encodeName(m_folder).constData(), on ? 0755 : 0555);
    }

    QString m_folder;
    bool m_mounted = false;
    bool m_broken = false;
    Fault m_fault = Fault::Full;
    std::unique_ptr<testfiles::FileSizeLimit> m_limit;
};
