#pragma once

// The encodings and line ends a plain document can be read and written in: the names offered,
// how the status bar shows them, and the characters an encoding cannot hold.

#include "TextCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace penwell {

struct TEncodingList {
    QList<QByteArray> Common;   // the ones most files use, in this order
    QList<QByteArray> Others;   // every other one the converters know, by name
};
// Computed once; only names that both decode and encode are listed.
const TEncodingList& AvailableEncodings();

// "UTF-16LE" -> "UTF-16 LE"; other names as they are.
QString EncodingLabel(const QByteArray& encoding);
// The status bar's encoding: "UTF-8", "UTF-8 with BOM", "windows-1252".
QString FormatEncodingLabel(const TTextFormat& format);
// The status bar's line ends: "LF", "CR LF", "CR", or "Mixed (mostly CR LF)".
QString LineEndLabel(const TTextFormat& format);
QString LineEndName(TLineEnd end);

// A character that an encoding cannot hold, where the user finds it (both counted from 1;
// the column in characters).
struct TUnencodable {
    char32_t Char = 0;
    qsizetype Line = 0;
    qsizetype Column = 0;
};
struct TUnencodableReport {
    QList<TUnencodable> First;   // at most the limit, in text order
    qsizetype Count = 0;         // every occurrence
    bool IsEmpty() const { return Count == 0; }
};
// Line breaks are "\n".
TUnencodableReport FindUnencodable(const QString& text, const QByteArray& encoding, int limit = 5);
// "windows-1252 cannot hold 2 characters of this document:\n  'ā' (U+0101), line 2, column 5\n..."
QString DescribeUnencodable(const TUnencodableReport& report, const QByteArray& encoding);

// What the encoding and line-end commands may do for the current document.
struct TFormatCommands {
    bool Reopen = false;     // a plain document with a file to read again
    bool Save = false;       // a plain document, named or not
    bool LineEnds = false;   // a plain document whose kind does not fix its line ends
    std::optional<TLineEnd> Checked;   // none while the line ends are mixed
    QString EncodingText, LineEndText;   // empty for documents whose format fixes both
};
// `plain`: the shown document's bytes go through the plain-text codec; `titled`: it has a
// file; `fixedLineEnds`: its kind writes one line end whatever is chosen.
TFormatCommands FormatCommandsFor(bool plain, bool titled, bool fixedLineEnds, const TTextFormat& format);

} // namespace penwell
