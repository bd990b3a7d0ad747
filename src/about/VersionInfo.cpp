/*
 * Reads a version block out of a named section of an ELF file. The constructor has ReadElfSection
 * find the section and passes its bytes to ParseBlock, which fills the members that the getters
 * read. Offsets and sizes come from the file itself, so they go through small helpers that refuse
 * anything outside the file or buffer. A section that cannot be read arrives as an empty array,
 * which ParseBlock rejects, so a bad file ends as an object without a valid version and not as an
 * exception.
 */
#include "VersionInfo.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace penwell {

namespace {

// Reads a little-endian number at a file position. On failure the value is left as it was.
template <typename T> bool readAt(QFile& f, qint64 at, T& value)
{
    uchar raw[sizeof(T)];
    if (!f.seek(at) || f.read(reinterpret_cast<char*>(raw), sizeof(T)) != qint64(sizeof(T)))
        return false;
    value = qFromLittleEndian<T>(raw);
    return true;
}

QByteArray readBytes(QFile& f, qint64 at, qint64 size)
{
    // The size is compared with what remains after the position, not added to it, so huge values
    // cannot overflow the sum. An empty result stands for failure and for a size of zero alike.
    if (at < 0 || size < 0 || at > f.size() || size > f.size() - at || !f.seek(at))
        return {};
    QByteArray bytes = f.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}

template <typename T> bool takeAt(const QByteArray& b, qsizetype at, T& value)
{
    if (at < 0 || at + qsizetype(sizeof(T)) > b.size())
        return false;
    value = qFromLittleEndian<T>(b.constData() + at);
    return true;
}

} // namespace

QByteArray ReadElfSection(const QString& fileName, const QByteArray& name, qint64 maxSize)
{
    QFile f(fileName);
    if (fileName.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray ident = f.read(16);
    // Little-endian ELF only, as every platform this builds for.
    if (ident.size() != 16 || !ident.startsWith("\x7f" "ELF") || ident[5] != 1)
        return {};
    // Byte 4 of the identification gives the class, 2 for 64-bit and 1 for 32-bit. Byte 5, tested
    // above, gives the byte order.
    const bool wide = ident[4] == 2;
    if (!wide && ident[4] != 1)
        return {};
    quint64 shoff = 0;
    quint16 shentsize = 0, shnum = 0, shstrndx = 0;
    if (wide) {
        // The 64-bit header holds wider addresses and offsets than the 32-bit one, so the same
        // fields lie at different positions in the two branches.
        if (!readAt(f, 0x28, shoff) || !readAt(f, 0x3A, shentsize) || !readAt(f, 0x3C, shnum) ||
            !readAt(f, 0x3E, shstrndx))
            return {};
    } else {
        quint32 off32 = 0;
        if (!readAt(f, 0x20, off32) || !readAt(f, 0x2E, shentsize) || !readAt(f, 0x30, shnum) ||
            !readAt(f, 0x32, shstrndx))
            return {};
        shoff = off32;
    }
    const quint16 minEntry = wide ? 0x40 : 0x28;
    // Entries may be larger than the minimum, since the table is stepped by shentsize, but smaller
    // ones would make the fields run into the next entry. Testing shoff against the file size also
    // keeps the cast to qint64 below from going negative.
    if (shentsize < minEntry || shnum == 0 || shstrndx >= shnum || shoff > quint64(f.size()))
        return {};
    const QByteArray table = readBytes(f, qint64(shoff), qint64(shentsize) * shnum);
    if (table.isEmpty())
        return {};

    struct Section { quint32 Name = 0, Type = 0; quint64 Offset = 0, Size = 0; };
    // Both layouts end up in the same 64-bit fields, so the search below needs no second version.
    // In a 64-bit table with 64-byte entries, entry 3 starts at 192 and its offset field at 216.
    const auto section = [&](int i, Section& s) {
        const qsizetype at = qsizetype(i) * shentsize;
        if (wide)
            return takeAt(table, at, s.Name) && takeAt(table, at + 4, s.Type) && takeAt(table, at + 0x18, s.Offset) &&
                   takeAt(table, at + 0x20, s.Size);
        quint32 off = 0, size = 0;
        const bool ok = takeAt(table, at, s.Name) && takeAt(table, at + 4, s.Type) && takeAt(table, at + 0x10, off) &&
                        takeAt(table, at + 0x14, size);
        s.Offset = off;
        s.Size = size;
        return ok;
    };
    Section names;
    // The cap keeps a damaged size field from causing a very large read.
    if (!section(shstrndx, names) || names.Size > 16 * 1024 * 1024)
        return {};
    const QByteArray strings = readBytes(f, qint64(names.Offset), qint64(names.Size));
    for (int i = 0; i < shnum; ++i) {
        Section s;
        // An entry whose name lies outside the name table is passed over, and the search goes on.
        if (!section(i, s) || s.Name >= quint64(strings.size()))
            continue;
        const char* n = strings.constData() + s.Name;
        const size_t room = size_t(strings.size()) - s.Name;
        // The length is limited to what remains of the table, as the last name may lack its NUL.
        // Equal lengths are required first, which rules out prefix matches and keeps memcmp inside
        // the table.
        if (strnlen(n, room) != size_t(name.size()) || std::memcmp(n, name.constData(), size_t(name.size())) != 0)
            continue;
        const quint32 kNoBits = 8;
        // A section of this type occupies no bytes in the file. The first section with the right
        // name decides: if it is unusable, no later one is tried.
        if (s.Type == kNoBits || s.Size == 0 || s.Size > quint64(maxSize))
            return {};
        return readBytes(f, qint64(s.Offset), qint64(s.Size));
    }
    return {};
}

TVersionInfo::TVersionInfo(const QString& fileName)
{
    // The result is not needed here because ParseBlock also records it in m_valid.
    ParseBlock(ReadElfSection(fileName, kVersionSection));
}

bool TVersionInfo::ParseBlock(const QByteArray& block)
{
    // A failed parse leaves nothing behind.
    m_valid = false;
    m_fileVersion = 0;
    m_translations.clear();
    m_values.clear();
    quint32 size = 0, ms = 0, ls = 0, count = 0;
    // The 32-byte minimum comes first, as the magic comparison relies on it.
    if (block.size() < 32 || std::memcmp(block.constData(), kVersionMagic, 8) != 0 || !takeAt(block, 8, size) ||
        size > quint32(block.size()) || !takeAt(block, 12, ms) || !takeAt(block, 16, ls) ||
        !takeAt(block, 28, count) || count > 64)
        return false;
    // Cut to the size the block declares, so padding after it in the section is not read as text.
    const QByteArray b = block.left(size);
    QList<QPair<quint16, quint16>> translations;
    // This position is shared with the text lambda below, which carries on where the pairs end.
    // With two translations the texts start at 32 + 2 * 4 = 40.
    qsizetype at = 32;
    for (quint32 i = 0; i < count; ++i, at += 4) {
        quint16 lang = 0, page = 0;
        if (!takeAt(b, at, lang) || !takeAt(b, at + 2, page))
            return false;
        translations.append({lang, page});
    }
    QHash<QString, QString> values;
    // Pairs of NUL-terminated UTF-8 texts, ended by an empty key.
    const auto text = [&](QString& out) {
        const qsizetype end = b.indexOf('\0', at);
        // Without a closing NUL the block is cut short, and the whole parse is refused.
        if (end < 0)
            return false;
        out = QString::fromUtf8(b.constData() + at, end - at);
        at = end + 1;
        return true;
    };
    for (;;) {
        QString key, value;
        if (!text(key))
            return false;
        // The closing key has no value after it, and anything behind it is ignored. For a repeated
        // key the later value wins.
        if (key.isEmpty())
            break;
        if (!text(value))
            return false;
        values.insert(key, value);
    }
    // The members are filled only now that the whole block has been read, so a failure halfway
    // leaves them cleared.
    m_valid = true;
    m_fileVersion = (quint64(ms) << 32) | ls;
    m_translations = translations;
    m_values = values;
    return true;
}

QString TVersionInfo::FileVersionString() const
{
    const quint64 v = m_fileVersion;
    return QStringLiteral("%1.%2.%3.%4")
        .arg((v >> 48) & 0xFFFF).arg((v >> 32) & 0xFFFF).arg((v >> 16) & 0xFFFF).arg(v & 0xFFFF);
}

QString TVersionInfo::GetString(const QString& key, int translation) const
{
    if (!m_valid || translation < 0 || translation >= m_translations.size())
        return {};
    const auto& [lang, page] = m_translations[translation];
    // Language 0x0409 and page 0x04B0 give "\StringFileInfo\040904b0\" followed by the key. The
    // hex digits are lower case and the lookup is case-sensitive, so stored keys must match
    // exactly. The key is inserted last, so a percent sign in it is not taken for a placeholder.
    const QString path = QStringLiteral("\\StringFileInfo\\%1%2\\%3")
                             .arg(lang, 4, 16, QLatin1Char('0'))
                             .arg(page, 4, 16, QLatin1Char('0'))
                             .arg(key);
    return m_values.value(path);
}

} // namespace penwell
