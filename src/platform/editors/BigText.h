#pragma once

// Loading and saving the text of every Scintilla page, built for files of hundreds of MB.

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;
class QsciScintilla;

namespace penwell {

// Above this size a document loses brace matching.
inline constexpr qint64 kLargeDocumentBytes = 16 * 1024 * 1024;
// A line longer than this is never wrapped: wrapping it would stall the window.
inline constexpr qint64 kLongestWrappedLine = 1024 * 1024;

// Replaces the editor's text with UTF-8 bytes, as a new unmodified document without undo
// history or change marks. A UTF-8 byte-order mark is dropped; CR LF and lone CR become LF
// (the editors work in LF; writers add CR LF). The text goes to Scintilla in blocks, so the
// only full copy is Scintilla's own. The highlighter, word wrap and font stay as they were.
// On failure (a read error, no memory) the editor keeps its old text and false is returned.
bool LoadText(QsciScintilla* editor, const QByteArray& utf8Bytes, bool isMemo);
// The same, reading the device to its end in blocks.
bool LoadText(QsciScintilla* editor, QIODevice& source, bool isMemo);

// The editor's bytes (LF line breaks), one copy.
QByteArray SaveText(QsciScintilla* editor);
// The editor's bytes without a copy; valid until the text next changes.
QByteArrayView TextBytes(QsciScintilla* editor);

// Writes the text as lines, each ending in CR LF, the last one included (no line at all for
// an empty text, and no extra empty line when the text already ends in a line break).
// Streams in blocks; false when the device refuses a write.
bool WriteLines(QsciScintilla* editor, QIODevice& out);

} // namespace penwell
