#pragma once

// The version information the build compiles into the executable, read back from the file:
// a block in the ELF section ".penwell_version" holding the fixed version numbers, a
// translation table and string values under "\StringFileInfo\<lang><codepage>\<key>".
// A file without that block (or not ELF at all) gives an invalid object.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace penwell {

// Name of the section and the first bytes of the block inside it.
inline constexpr const char* kVersionSection = ".penwell_version";
inline constexpr char kVersionMagic[8] = {'P', 'W', 'V', 'E', 'R', 'S', '0', '1'};

class TVersionInfo {
public:
    explicit TVersionInfo(const QString& fileName);

    bool Valid() const { return m_valid; }
    // Most-significant 32 bits above the least-significant; 0 when invalid.
    quint64 FileVersion() const { return m_fileVersion; }
    // "%d.%d.%d.%d" of the four 16-bit parts, high to low.
    QString FileVersionString() const;
    // The value `key` of translation `translation`; empty when invalid or missing.
    QString GetString(const QString& key, int translation = 0) const;
    int TranslationCount() const { return int(m_translations.size()); }

    // Parses a block as found in the section; false for anything malformed.
    bool ParseBlock(const QByteArray& block);

private:
    bool m_valid = false;
    quint64 m_fileVersion = 0;
    QList<QPair<quint16, quint16>> m_translations;   // language, code page
    QHash<QString, QString> m_values;                // query path to value
};

// The bytes of the named section of an ELF file; empty when the file is not ELF, has no such
// section, or the section is larger than `maxSize`.
QByteArray ReadElfSection(const QString& fileName, const QByteArray& name, qint64 maxSize = 64 * 1024);

} // namespace penwell
