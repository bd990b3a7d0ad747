#pragma once

// The source editor's text as highlighted HTML.

#include <QByteArray>
#include <QString>

class QIODevice;
class QsciScintilla;

namespace penwell {

// A UTF-8 HTML page titled `title` ("Untitled" when empty) that shows the text with the
// fore colours, bold and italic of its current styles, in "Courier New" at 13 pixels (HTML
// font size 3), on no background colour. Linear in the text; the whole text is styled first.
bool ExportHtml(QsciScintilla* editor, const QString& title, QIODevice& out);
bool ExportHtml(QsciScintilla* editor, const QString& title, QByteArray& html);

} // namespace penwell
