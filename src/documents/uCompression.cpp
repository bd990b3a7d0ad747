/*
 * Packs text into one zlib stream and back, in memory for byte arrays and piece by piece for
 * files. The two file functions read a piece, pass it through a deflater or inflater, and let a
 * sink callback carry the output onward; a sink that returns false stops the whole chain. On the
 * way out of a compressed file the text also passes through a line-ending normaliser. Files are
 * written through WriteFileSafely, and compressing first copies the old destination to a back-up,
 * which is put back if the destination is gone afterwards. The order matters: source and
 * destination are compared and the back-up made before anything is written, and the source is
 * deleted only after success.
 */
#include "uCompression.h"

#include "uDesktop.h"
#include "uModal.h"
#include "uSafeFile.h"
#include "uSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <unistd.h>

namespace penwell {
namespace {

using TSink = std::function<bool(const char*, qsizetype)>;

// Serves twice: as the size of one file read (1 MiB) and as the amount of text TCrLfLines gathers
// before it writes.
constexpr qsizetype kReadChunk = 1 << 20;
constexpr uInt kOutBuffer = 16 * 1024;
// Keeps the casts to uInt below from cutting a length short: 2.5 GiB of input goes to zlib as 1, 1
// and 0.5 GiB.
constexpr qsizetype kMaxZlibChunk = 1 << 30;   // zlib counts in 32-bit units

// Makes one zlib stream per object. Any failure clears m_ok for good, so later Feed calls refuse
// at once instead of continuing a broken stream.
class TDeflater {
public:
    TDeflater() { m_ok = deflateInit(&m_z, Z_BEST_COMPRESSION) == Z_OK; }
    ~TDeflater() { deflateEnd(&m_z); }
    // zlib's internal state points back at its z_stream, so a copied object would not work and
    // would end the same state twice.
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    // Feeds `n` bytes; `finish` ends the stream (last block and the Adler-32 trailer).
    bool Feed(const char* p, qsizetype n, bool finish, const TSink& sink)
    {
        if (!m_ok)
            return false;
        // A do loop, because Feed(nullptr, 0, true) must still reach deflate once to end the
        // stream.
        do {
            const qsizetype take = std::min(n, kMaxZlibChunk);
            m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p));
            m_z.avail_in = uInt(take);
            p += take;
            n -= take;
            // n is already reduced here, so Z_FINISH goes only with the last piece; given earlier,
            // it would end the stream before the remaining input.
            const int flush = (finish && n == 0) ? Z_FINISH : Z_NO_FLUSH;
            int ret = Z_OK;
            // A full output buffer means zlib may hold more, so it is called again until some room
            // is left. 40000 bytes ready at once leave as 16384, 16384 and 7232.
            do {
                m_z.next_out = m_buffer;
                m_z.avail_out = kOutBuffer;
                ret = deflate(&m_z, flush);
                // Z_BUF_ERROR is let through: when the output ended exactly at the buffer's end,
                // the extra call has nothing to do and reports that.
                if (ret == Z_STREAM_ERROR)
                    return m_ok = false;
                const qsizetype have = kOutBuffer - m_z.avail_out;
                if (have > 0 && !sink(reinterpret_cast<const char*>(m_buffer), have))
                    return m_ok = false;
            } while (m_z.avail_out == 0);
            // With Z_FINISH the trailer must be out by now; any other result means the stream is
            // incomplete.
            if (flush == Z_FINISH && ret != Z_STREAM_END)
                return m_ok = false;
        } while (n > 0);
        return true;
    }

private:
    // Zeroed so that zlib uses its default allocator, and so that the End call in the destructor
    // finds no state to free when the initialisation failed.
    z_stream m_z {};
    bool m_ok = false;
    Bytef m_buffer[kOutBuffer];
};

// Inflates one zlib stream fed in pieces. Anything that is not exactly one intact stream
// fails: zlib checks the header and the Adler-32 trailer, this class refuses bytes after it.
class TInflater {
public:
    TInflater() { m_ok = inflateInit(&m_z) == Z_OK; }
    ~TInflater() { inflateEnd(&m_z); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    // True means only that nothing is wrong so far. A stream cut in the middle passes every Feed,
    // so the caller must also ask Finished() after the last piece.
    bool Feed(const char* p, qsizetype n, const TSink& sink)
    {
        while (m_ok && n > 0) {
            // Catches bytes that arrive in a later call, after the stream ended; those in the same
            // call are caught where Z_STREAM_END is handled.
            if (m_done)
                return m_ok = false;
            const qsizetype take = std::min(n, kMaxZlibChunk);
            m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p));
            m_z.avail_in = uInt(take);
            p += take;
            n -= take;
            for (;;) {
                m_z.next_out = m_buffer;
                m_z.avail_out = sizeof m_buffer;
                const int ret = inflate(&m_z, Z_NO_FLUSH);
                // Z_BUF_ERROR is no failure yet, as it also comes when the input is simply used
                // up. Z_NEED_DICT fails here, so streams made with a preset dictionary are
                // refused.
                if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR)
                    return m_ok = false;
                const qsizetype have = qsizetype(sizeof m_buffer) - m_z.avail_out;
                if (have > 0 && !sink(reinterpret_cast<const char*>(m_buffer), have))
                    return m_ok = false;
                if (ret == Z_STREAM_END) {
                    m_done = true;
                    if (m_z.avail_in > 0 || n > 0)
                        return m_ok = false;
                    break;
                }
                if (ret == Z_BUF_ERROR && m_z.avail_in > 0)
                    return m_ok = false;   // no progress possible
                // Both conditions are needed: with the input used up but the output buffer full,
                // zlib may still hold inflated bytes, and leaving now would strand them.
                if (m_z.avail_in == 0 && m_z.avail_out != 0)
                    break;
            }
        }
        return m_ok;
    }

    bool Finished() const { return m_ok && m_done; }

private:
    z_stream m_z {};
    bool m_ok = false;
    bool m_done = false;
    Bytef m_buffer[64 * 1024];
};

// Writes text with every line (ended by CR LF, LF or CR) followed by CR LF, in pieces.
class TCrLfLines {
public:
    explicit TCrLfLines(QIODevice& out) : m_out(out) {}

    // Each line break becomes CR LF whatever its form, and the result may stay in m_buffer until
    // Finish. Pieces may be cut anywhere: "a\r" then "\nb" gives "a", CR LF and "b", with no empty
    // line between them.
    bool Feed(const char* p, qsizetype n)
    {
        // An empty piece must leave the state alone: there is no p[0] or p[n - 1] to read, and a
        // pending CR still waits for its LF.
        if (n == 0)
            return true;
        qsizetype i = 0;
        if (m_pendingCr) {
            m_pendingCr = false;
            if (p[0] == '\n')
                i = 1;   // the LF of a CR LF split between two pieces
        }
        qsizetype start = i;
        for (; i < n; ++i) {
            const char c = p[i];
            if (c != '\r' && c != '\n')
                continue;
            m_buffer.append(p + start, i - start);
            m_buffer.append("\r\n", 2);
            if (c == '\r') {
                if (i + 1 < n) {
                    if (p[i + 1] == '\n')
                        ++i;
                } else {
                    // The piece ends in CR, so whether an LF belongs to it shows only in the next
                    // piece. The CR LF is already written, so that LF will just be skipped.
                    m_pendingCr = true;
                }
            }
            start = i + 1;
        }
        m_buffer.append(p + start, n - start);
        m_last = p[n - 1];
        m_any = true;
        return m_buffer.size() < kReadChunk || flush();
    }

    // Must be called after the last piece, or the text still in m_buffer is lost. It ends an
    // unfinished last line, so "b" becomes "b" and CR LF, while a text with no bytes stays empty.
    bool Finish()
    {
        if (m_any && m_last != '\n' && m_last != '\r')
            m_buffer.append("\r\n", 2);
        return flush();
    }

private:
    bool flush()
    {
        const bool ok = m_out.write(m_buffer) == m_buffer.size();
        m_buffer.clear();
        return ok;
    }

    QIODevice& m_out;
    QByteArray m_buffer;
    bool m_pendingCr = false;
    bool m_any = false;
    char m_last = 0;
};

QString describe(const QString& path) { return QDir::toNativeSeparators(path); }

// Creates a new, empty file of our own in the temporary folder, named `stem` + tick count +
// `suffix`; the next free count is taken when the name exists. Creating it exclusively (and
// never through a link) keeps another user from planting the name in a shared folder.
QString reserveTempFile(const QString& stem, const QString& suffix, QString* error)
{
    const QString folder = GetTempFolder();
    qint64 tick = TSystemClock().TickCount();
    // At most 1000 names are tried, so a crowded folder ends in an error and not in an endless
    // loop.
    for (int attempt = 0; attempt < 1000; ++attempt, ++tick) {
        const QString path = folder + stem + QString::number(tick) + suffix;
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only the name is wanted: the empty file stays behind to hold it, and the caller opens it
        // again by path.
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another try; a missing folder or a full disk would fail for
        // the next count too.
        if (errno != EEXIST) {
            *error = QStringLiteral("Unable to create a temporary file in %1: %2")
                         .arg(describe(folder), QString::fromLocal8Bit(std::strerror(errno)));
            return {};
        }
    }
    *error = QStringLiteral("Unable to create a temporary file in %1").arg(describe(folder));
    return {};
}

// An empty read means either the end or a failure, so the file's error state decides the result.
bool copyAll(QFile& from, QIODevice& to)
{
    for (;;) {
        const QByteArray chunk = from.read(kReadChunk);
        if (chunk.isEmpty())
            return from.error() == QFileDevice::NoError;
        if (to.write(chunk) != chunk.size())
            return false;
    }
}

// Best effort: a failure goes unreported. ReadWrite is used because it opens the file without
// truncating it.
void copyModificationTime(const QString& from, const QString& to)
{
    const QDateTime when = QFileInfo(from).lastModified();
    QFile target(to);
    if (when.isValid() && target.open(QIODevice::ReadWrite))
        target.setFileTime(when, QFileDevice::FileModificationTime);
}

// Copies `dest` to a new back-up in the temporary folder; empty when there is nothing to
// back up or the copy failed.
QString backUp(const QString& dest)
{
    if (!QFileInfo(dest).isFile())
        return {};
    QString ignored;
    const QString backup = reserveTempFile(QString(), QStringLiteral(".tmp"), &ignored);
    if (backup.isEmpty())
        return {};
    QFile in(dest);
    QFile out(backup);
    // The flush brings out write errors while they still count; without it a full disk might show
    // only at close, and a partial back-up would pass as good.
    const bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly) && copyAll(in, out) &&
                    out.flush();
    out.close();
    if (!ok) {
        QFile::remove(backup);
        return {};
    }
    // Done after out is closed, since a later write would set the time anew.
    copyModificationTime(dest, backup);
    return backup;
}

bool restore(const QString& backup, const QString& dest)
{
    QFile in(backup);
    if (backup.isEmpty() || !in.open(QIODevice::ReadOnly))
        return false;
    if (!WriteFileSafely(dest, [&](QIODevice& out) { return copyAll(in, out); }, nullptr))
        return false;
    copyModificationTime(backup, dest);
    return true;
}

// Compares paths with links resolved. A destination that does not exist yet has an empty canonical
// path and so counts as different.
bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QByteArray CompressBytes(const QByteArray& data)
{
    QByteArray out;
    // deflateBound gives an upper limit for the compressed size, so the appends below need no
    // reallocation.
    out.reserve(qsizetype(deflateBound(nullptr, uLong(data.size()))));
    TDeflater deflater;
    const bool ok = deflater.Feed(data.constData(), data.size(), true, [&](const char* p, qsizetype n) {
        out.append(p, n);
        return true;
    });
    // zlib fails here only when it cannot get memory.
    if (!ok)
        throw std::bad_alloc();
    return out;
}

std::optional<QByteArray> DecompressBytes(const QByteArray& data)
{
    try {
        // The reservation is a guess at four times the input, capped at 64 MiB: 1 MiB reserves 4
        // MiB, 20 MiB reserves 64 and not 80.
        QByteArray out;
        // QByteArray grows geometrically, so a stream of any ratio inflates in linear time.
        out.reserve(std::min<qsizetype>(data.size() * 4, 64 << 20));
        TInflater inflater;
        const bool fed = inflater.Feed(data.constData(), data.size(), [&](const char* p, qsizetype n) {
            out.append(p, n);
            return true;
        });
        // Empty input ends here as nullopt, since Feed has nothing to refuse but the stream never
        // finished. DecompressFile differs and takes an empty file as an empty text.
        if (!fed || !inflater.Finished())
            return std::nullopt;
        return out;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

QString CompressFile(TModalRunner& modal, QWidget* parent, const QString& dest, const QString& src,
                     QString* error)
{
    QString why;
    if (!QFileInfo::exists(src)) {
        ShowPlainMessage(modal, parent, QStringLiteral("Unable to find file! - Compress"));
        if (error)
            *error = QStringLiteral("Unable to find file %1").arg(describe(src));
        return src;
    }
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("Unable to read file %1: %2").arg(describe(src), in.errorString());
        ShowPlainMessage(modal, parent, why);
        if (error)
            *error = why;
        return {};
    }
    const bool inPlace = sameFile(src, dest);
    QString writeWhy;
    const QString backup = backUp(dest);

    bool ok = false;
    if (inPlace) {
        // Writing in place may truncate the very file being read: read it all first.
        const QByteArray all = in.readAll();
        ok = in.error() == QFileDevice::NoError && WriteFileSafely(dest, CompressBytes(all), &writeWhy);
    } else {
        // Streams the source in 1 MiB pieces, so memory use does not grow with the file. An empty
        // source still yields a complete stream, because the finishing Feed runs in any case.
        ok = WriteFileSafely(
            dest,
            [&](QIODevice& out) {
                TDeflater deflater;
                const TSink sink = [&](const char* p, qsizetype n) { return out.write(p, n) == n; };
                for (;;) {
                    const QByteArray chunk = in.read(kReadChunk);
                    if (chunk.isEmpty()) {
                        if (in.error() != QFileDevice::NoError) {
                            why = QStringLiteral("Unable to read file %1: %2").arg(describe(src), in.errorString());
                            return false;
                        }
                        return deflater.Feed(nullptr, 0, true, sink);
                    }
                    if (!deflater.Feed(chunk.constData(), chunk.size(), false, sink))
                        return false;
                }
            },
            &writeWhy);
    }
    in.close();
    // A read error noted inside the callback is the real cause and wins over the writer's own
    // message.
    if (!ok && why.isEmpty())
        why = writeWhy;

    if (ok) {
        // In place, src is the file just written, so removing it would delete the result.
        if (!inPlace)
            QFile::remove(src);
    } else {
        if (why.isEmpty())
            why = QStringLiteral("Unable to write file %1").arg(describe(dest));
        ShowPlainMessage(modal, parent, QStringLiteral("File may be in use!"));
    }
    // Tests for the file and not for ok: a failed write that left the old destination standing
    // needs no restoring.
    if (!QFileInfo::exists(dest)) {
        ShowPlainMessage(modal, parent, QStringLiteral("Failed to compress, reverting to back-up!"));
        if (!restore(backup, dest))
            ShowPlainMessage(modal, parent, QStringLiteral("Failed to revert!"));
    }
    // The back-up has done its work once the document file is whole again.
    if (!backup.isEmpty() && QFileInfo::exists(dest))
        QFile::remove(backup);
    if (!ok && error)
        *error = why;
    return ok ? dest : QString();
}

QString DecompressFile(TModalRunner& modal, QWidget* parent, const QString& src, QString* error)
{
    QString why;
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return QString();
    };
    if (!QFileInfo::exists(src)) {
        ShowPlainMessage(modal, parent, QStringLiteral("Unable to find file! - Save"));
        return fail(QStringLiteral("Unable to find file %1").arg(describe(src)));
    }
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Unable to read file %1: %2").arg(describe(src), in.errorString()));

    QString writeWhy;
    // Keeps all but the last suffix: "notes.v2.ctd" gives "notes.v2", the tick count and ".~ini".
    const QString target = reserveTempFile(QFileInfo(src).completeBaseName(), QStringLiteral(".~ini"), &why);
    if (target.isEmpty())
        return fail(why);

    const bool ok = WriteFileSafely(
        target,
        [&](QIODevice& out) {
            TInflater inflater;
            TCrLfLines lines(out);
            const TSink sink = [&](const char* p, qsizetype n) { return lines.Feed(p, n); };
            bool readAny = false;
            for (;;) {
                const QByteArray chunk = in.read(kReadChunk);
                if (chunk.isEmpty())
                    break;
                readAny = true;
                if (!inflater.Feed(chunk.constData(), chunk.size(), sink)) {
                    why = QStringLiteral("%1 is not an intact compressed file").arg(describe(src));
                    return false;
                }
            }
            // Checked before Finished(), so that a failed read is reported as such and not as a
            // damaged file.
            if (in.error() != QFileDevice::NoError) {
                why = QStringLiteral("Unable to read file %1: %2").arg(describe(src), in.errorString());
                return false;
            }
            // An empty file holds an empty text; anything else must be a whole stream.
            if (readAny && !inflater.Finished()) {
                why = QStringLiteral("%1 is cut short or damaged").arg(describe(src));
                return false;
            }
            return lines.Finish();
        },
        &writeWhy);
    if (!ok) {
        if (why.isEmpty())
            why = writeWhy;
        // The reserved file exists even when nothing was written to it, so each failure from here
        // on must remove it.
        QFile::remove(target);
        return fail(why);
    }
    return target;
}

} // namespace penwell
