/*
 * Decides whether a path names a usable WAV sound by walking the chunks of the file. IsPlayableWav
 * checks the 12-byte header and then steps from chunk to chunk; formatIsPlayable judges the fmt
 * chunk, and the first data chunk ends the walk with the answer. A short read, a failed seek or a
 * chunk reaching past the end of the file gives false.
 */
#include "uWavFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace penwell {

namespace {

bool readExactly(QFile& file, char* into, qint64 size)
{
    return file.read(into, size) == size;
}

bool formatIsPlayable(const char* fmt, quint32 size)
{
    if (size < 16)
        return false;
    const quint16 tag = qFromLittleEndian<quint16>(fmt);
    const quint16 channels = qFromLittleEndian<quint16>(fmt + 2);
    const quint32 rate = qFromLittleEndian<quint32>(fmt + 4);
    const quint16 blockAlign = qFromLittleEndian<quint16>(fmt + 12);
    const quint16 bits = qFromLittleEndian<quint16>(fmt + 14);
    const bool pcm = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floats = tag == 3 && bits == 32;
    const bool extensible = tag == 0xFFFE && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    return (pcm || floats || extensible) && channels > 0 && channels <= 8 && rate > 0 && blockAlign > 0;
}

} // namespace

bool IsPlayableWav(const QString& path)
{
    // A folder, a pipe or a device is no sound file; opening a pipe would wait for a writer.
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 fileSize = file.size();
    char riff[12];
    if (!readExactly(file, riff, 12) || qstrncmp(riff, "RIFF", 4) != 0 || qstrncmp(riff + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    // A sound file has a handful of chunks; a file that keeps going is not one.
    for (int chunk = 0; chunk < 64; ++chunk) {
        char head[8];
        if (!readExactly(file, head, 8))
            return false;
        const quint32 size = qFromLittleEndian<quint32>(head + 4);
        const qint64 start = file.pos();
        // The sum is taken in 64 bits, so a claimed size close to 4 GiB cannot wrap round and
        // pass.
        if (start + qint64(size) > fileSize)
            return false;   // cut short
        if (qstrncmp(head, "fmt ", 4) == 0) {
            char fmt[16];
            if (size < 16 || !readExactly(file, fmt, 16) || !formatIsPlayable(fmt, size))
                return false;
            format = true;
        } else if (qstrncmp(head, "data", 4) == 0) {
            // The fmt chunk has to come before the data; data without it, or of length 0, is
            // refused.
            return format && size > 0;
        }
        // Chunks are padded to an even length: one of 7 bytes starting at 20 is followed by the
        // next at 28. Seeking from start also passes over fmt bytes beyond the 16 read.
        if (!file.seek(start + qint64(size) + (size & 1)))
            return false;
    }
    return false;
}

} // namespace penwell
