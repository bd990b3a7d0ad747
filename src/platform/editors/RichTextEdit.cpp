#include "RichTextEdit.h"

#include <QMimeData>

namespace penwell {

void TRichTextEdit::insertFromMimeData(const QMimeData* source)
{
    // The larger of the two forms the editor may take: the plain text or the markup.
    const qsizetype size = std::max(source->hasText() ? source->text().size() : 0,
                                    source->hasHtml() && acceptRichText() ? source->html().size() : 0);
    if (size > kLargestRichPaste) {
        emit PasteRefused(size);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

} // namespace penwell
