#pragma once

// Snippet files: listing a snippet folder, turning a typed name into a file inside it, and
// reading a snippet so that no file (huge, binary, vanished, unreadable) can hang or break a
// command.

#include "TextCodec.h"

#include <QList>
#include <QString>

namespace penwell {

inline constexpr int kOwnSnipImage = 2;     // ".snp" in the own folder
inline constexpr int kFolioSnipImage = 5;   // ".snip" in the Folio folder

struct TSnipEntry {
    QString Name;       // file name without folder and extension
    QString FileName;   // full path
    int Image = kOwnSnipImage;
};

// The files of `folder` itself (no subfolders) whose extension is `ext` (".snp"), any case.
// A missing folder, or a path that is a file, lists nothing.
QList<TSnipEntry> ListSnips(const QString& folder, const QString& ext, int image);
// By name, ignoring case; equal names by path, so the order never depends on the listing.
void SortSnips(QList<TSnipEntry>& entries);

// The file a typed name stands for: `folder` + the name without its extension + ".snp".
// Subfolders below the snippet folder are allowed; a name that is empty, absolute, climbs out
// with "..", or holds control characters gives an Error for the user instead.
struct TSnipName {
    QString FileName;
    QString Error;
};
TSnipName SnipFileName(const QString& folder, const QString& answer);

// Bigger snippets are refused rather than freezing the editor they would go into.
inline constexpr qint64 kMaxSnipBytes = 4 * 1024 * 1024;

struct TSnipText {
    enum Status { Ok, Missing, Unreadable, TooLarge, NotText };
    Status State = Missing;
    QString Text;          // line breaks "\n"
    TTextFormat Format;    // how to write it back without changing its encoding
    QString Error;         // the system's reason, for Unreadable
};
TSnipText ReadSnip(const QString& path, qint64 limit = kMaxSnipBytes);
// The message for a snippet that could not be read; empty for Ok and Missing.
QString SnipReadProblem(const TSnipText& snip, const QString& path);

// The text a snippet inserts: each of its lines followed by CR LF.
QString SnipInsertText(const QString& text);
// The bytes of a snippet file: each line followed by CR LF, in the format's encoding.
QByteArray SnipFileBytes(const QString& text, const TTextFormat& format = {});

} // namespace penwell
