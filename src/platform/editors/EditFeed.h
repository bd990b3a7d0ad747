#pragma once

// Insertions and deletions of an editor's text, told once each is done.
//
// QScintilla counts the characters from the start of the document for an accessibility event
// on every insertion and deletion Scintilla reports to it, and again on every caret move once
// an accessibility object exists for the editor: about 4 ms per MB before the caret, each
// time, so every key press far into a big document was slow. While no assistive technology
// listens, an editor gets a plain accessibility object, and Scintilla reports insertions and
// deletions only before they happen (which QScintilla passes on without counting). The feed
// turns those into notices after the fact: at once for an edit near the start of the text or a
// large one, otherwise at the editor's next notice or on Flush(). When assistive technology
// listens, QScintilla's own accessibility is used and every edit is reported as it happens.

#include <QObject>

class QsciScintilla;

namespace penwell {

class TEditFeed : public QObject {
    Q_OBJECT

public:
    // The editor's feed, made on first use.
    static TEditFeed& Of(QsciScintilla* editor);

    // Tells of an edit still pending.
    void Flush();

    // For the tests: what the window does when assistive technology starts or stops listening.
    static void AccessibilityListening(bool listening);

signals:
    // length > 0: inserted at position; length < 0: deleted from position. linesAdded is
    // negative when lines were removed.
    void Edited(long position, long length, long linesAdded);

private:
    explicit TEditFeed(QsciScintilla* editor);
    void Modified(int position, int type, int length, int linesAdded);
    void ApplyMask(bool reportText);

    struct TPending {
        void* Document = nullptr;
        long Position = 0;
        long Length = 0;
        long LinesAdded = 0;
        long LinesBefore = -1;   // an insertion's line count before it, -1 for a deletion
    };

    QsciScintilla* m_editor;
    TPending m_pending;
    bool m_letThrough = false;
};

} // namespace penwell
