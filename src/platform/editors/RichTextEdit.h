#pragma once

// The rich page's editor. A rich text document lays out every character it holds, so a paste
// or a drop of tens of megabytes would hold the window for minutes: above a size it is refused
// and the refusal reported, for the caller to tell the user.

#include <QTextEdit>

namespace penwell {

inline constexpr qsizetype kLargestRichPaste = qsizetype(10) << 20;   // characters

class TRichTextEdit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

signals:
    void PasteRefused(qsizetype characters);

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace penwell
