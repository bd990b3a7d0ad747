#pragma once

// RTF bytes to a QTextDocument and back.
//
// The reader takes what word processors write (groups, font/colour/list tables, fields, tables
// as tab-separated rows, pictures skipped) and never fails hard: on bad input it keeps what it
// could read and reports the problem. The writer produces RTF 1.x with a font and a colour
// table, non-ASCII as \uN, and lists both in the list-table form and the older \pn form.

#include <QByteArray>
#include <QString>
#include <QTextFormat>

class QTextDocument;
class QTextListFormat;

namespace penwell {

struct TRtfReadResult {
    bool Ok = false;   // false: the input was damaged or not RTF; what could be read is in the document
    QString Error;     // empty when Ok
};

// Replaces the content of doc with the RTF text. The undo history is cleared.
TRtfReadResult ReadRtf(const QByteArray& rtf, QTextDocument& doc);

// The whole document as RTF. Lines end in CR LF and break only where RTF ignores the break,
// so the text survives being stored line by line.
QByteArray WriteRtf(const QTextDocument& doc);

// QTextListFormat has no first number in this Qt version; numbered lists keep it here (int).
inline constexpr int RtfListStartProperty = QTextFormat::UserProperty + 0x5201;

// The first number of a list: the property above, 1 when unset.
int RtfListStart(const QTextListFormat& format);

} // namespace penwell
