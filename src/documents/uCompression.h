#pragma once

// The compressed encoding of .ctxt and .ctd files: one zlib stream (header 0x78 0xDA, deflate
// at level 9, Adler-32 trailer), nothing before or after it.

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace penwell {

class TModalRunner;

QByteArray CompressBytes(const QByteArray& data);

// The inflated data, or nullopt when `data` is not one complete, intact zlib stream
// (bad header, corrupt or truncated data, wrong checksum, bytes after the stream).
std::optional<QByteArray> DecompressBytes(const QByteArray& data);

// Compresses the text file `src` into `dest`, replacing `dest` only once the new file is whole
// (the old one is also backed up in the temporary folder until then), and deletes `src`.
// Returns `dest` on success; `src` when `src` does not exist ("Unable to find file! -
// Compress"); an empty string when compressing failed: then `dest` is as it was (or restored
// from the back-up), `src` is kept for the caller and the user has been told. `error`
// receives the reason (with the path) on failure.
QString CompressFile(TModalRunner& modal, QWidget* parent, const QString& dest, const QString& src,
                     QString* error = nullptr);

// Inflates `src` into a new file in the temporary folder, every line (ended by CR LF, LF or
// CR) followed by CR LF, and returns its path; the caller reads and deletes it. An empty file
// reads as an empty text. Returns an empty string when `src` does not exist ("Unable to find
// file! - Save") and, with no message and no file left behind, when it cannot be read or is
// not an intact compressed stream; `error` then receives the reason.
QString DecompressFile(TModalRunner& modal, QWidget* parent, const QString& src, QString* error = nullptr);

} // namespace penwell
