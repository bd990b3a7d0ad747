#pragma once

// A recovery file keeps the unsaved text of the current document so that it survives a crash.
//
// Layout (bytes):
//   line 1   "PenwellRecovery 1" CR LF           magic and format version
//   header   INI text through the INI engine, section "Recovery":
//              Kind      plain | source | rich | wren | sectioned | boiler
//              Path      the document's file, empty when untitled (UTF-8, percent-encoded
//                        like EntryName, as either may hold a line break)
//              Time      when the snapshot was taken, ISO 8601 UTC
//              CaretLine, CaretColumn  where the caret was (0-based)
//              Highlighter  the source page's highlighter tag
//              Encoding, Bom, LineEnd  how a plain document's file was written (a file of
//                        mixed line ends comes back with its dominant one)
//              Entry, EntryName  the shown section or boilerplate entry (row and name)
//              Stamp     the file as Penwell last read or wrote it: exists:device:inode:size:mtime
//              Encrypted 1 when the body is encrypted with the document's password
//              BodySize, BodyHash  the body's length and SHA-256 (hex)
//   line     "[Body]" CR LF
//   body     BodySize raw bytes: UTF-8 text (plain, source, sectioned, boiler), RTF (rich), or
//            a whole Penwell text file image (wren; encrypted line by line when Encrypted)
//
// Everything read back is outside input: each field is checked, the body must match its size
// and hash, and anything else is refused with the reason.

#include "DiskWatch.h"
#include "TextCodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace penwell {

enum class TRecoveryKind { Plain, Source, Rich, Wren, Sectioned, Boiler };

QString RecoveryKindName(TRecoveryKind kind);
std::optional<TRecoveryKind> RecoveryKindFromName(QByteArrayView name);

struct TRecoveryData {
    TRecoveryKind Kind = TRecoveryKind::Plain;
    QString Path;
    QDateTime Time;
    qint32 CaretLine = 0, CaretColumn = 0;
    qint32 Highlighter = 0;
    TTextFormat Format;
    qint32 Entry = -1;
    QString EntryName;
    TDiskStamp Stamp;
    bool Encrypted = false;
    QByteArray Body;
};

QByteArray RecoveryFileBytes(const TRecoveryData& data);

struct TRecoveryParse {
    std::optional<TRecoveryData> Data;
    QString Problem;   // why the bytes were refused
};
TRecoveryParse ParseRecoveryFile(const QByteArray& bytes);

} // namespace penwell
