/*
 * Puts two different text widgets behind one set of operations whose positions count UTF-16 code
 * units. The Scintilla side stores UTF-8 and works in byte positions, so its methods translate
 * through ToChar() and ToByte(); the rich text side already counts in UTF-16 and mostly needs
 * clamping and its separators turned into line feeds. Both collect changes between calls of
 * TakeChangedLines(): Scintilla as a line range grown edit by edit, the rich page as a single
 * flag. Neither page owns its widget, which has to be alive whenever a page method uses it.
 */
#include "uEditorPage.h"

#include "BigText.h"
#include "EditFeed.h"
#include "EditorSetup.h"

#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace penwell {

namespace {

using Base = QsciScintillaBase;

QString WithLF(QString text)
{
    if (text.contains(QLatin1Char('\r'))) {
        // CRLF goes first: with the lone CR replaced before it, one CRLF would become two line
        // feeds. "a\r\nb\rc" gives "a\nb\nc".
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

// Grows a range of changed lines as edits arrive; see TEditorPage::TakeChangedLines.
class TChangedLines {
public:
    void Edit(int line, int linesAdded)
    {
        if (m_first >= 0 && linesAdded != 0) {
            // Removing lines may pull a bound above the edited line; it stops there, because the
            // lines between were merged into that one.
            if (m_first > line)
                m_first = std::max(line, m_first + linesAdded);
            if (m_last > line)
                m_last = std::max(line, m_last + linesAdded);
        }
        // Added lines follow the edited one and count as changed; removed lines leave just the
        // edited line.
        const int last = line + std::max(0, linesAdded);
        m_first = m_first < 0 ? line : std::min(m_first, line);
        m_last = std::max(m_last, last);
        m_delta += linesAdded;
    }
    void Everything() { m_everything = true; }
    // Hands out the pending range and starts a new one. Without changes it returns false and
    // leaves the three outputs as they were.
    bool Take(int lineCount, int& first, int& last, int& delta)
    {
        const bool any = m_everything || m_first >= 0;
        if (m_everything) {
            // Edits recorded beside the flag are ignored, as the full range covers them. On the
            // first call m_linesAtTake is 0, so 10 lines give 0..9 with delta 10, which replaces
            // no old line.
            first = 0;
            last = lineCount - 1;
            delta = lineCount - m_linesAtTake;
        } else if (any) {
            first = m_first;
            // Later removals can leave the end beyond the text, hence the cap at the last line.
            last = std::min(m_last, lineCount - 1);
            delta = m_delta;
        }
        m_everything = false;
        m_first = m_last = -1;
        m_delta = 0;
        m_linesAtTake = lineCount;
        return any;
    }

private:
    bool m_everything = true;
    int m_first = -1, m_last = -1, m_delta = 0, m_linesAtTake = 0;
};

class TScintillaPage final : public TEditorPage {
public:
    // The editor is the context object of the connection, so the slot goes away with it; the
    // destructor disconnects for the other case, a page that dies first and would leave the lambda
    // a dangling this.
    explicit TScintillaPage(QsciScintilla* editor) : m_ed(editor), m_doc(Doc())
    {
        m_connection = QObject::connect(&TEditFeed::Of(editor), &TEditFeed::Edited, editor,
                                        [this](long position, long, long linesAdded) {
                                            // A document switch has to be noticed before the edit
                                            // is recorded, so that the whole text is marked as
                                            // changed.
                                            Follow();
                                            m_changes.Edit(int(Send(Base::SCI_LINEFROMPOSITION, position)),
                                                           int(linesAdded));
                                        });
    }
    ~TScintillaPage() override { QObject::disconnect(m_connection); }

    QWidget* Widget() const override { return m_ed; }

    QString SelText() const override { return m_ed->selectedText(); }

    void SetSelText(const QString& text) override
    {
        const QByteArray bytes = WithLF(text).toUtf8();
        m_ed->SendScintilla(Base::SCI_REPLACESEL, 0ul, bytes.constData());
    }

    int SelStart() const override { return ToChar(Send(Base::SCI_GETSELECTIONSTART)); }

    int SelLength() const override
    {
        // Counts code units, not bytes: a selected "é" is 2 bytes but has length 1.
        return int(Send(Base::SCI_COUNTCODEUNITS, Send(Base::SCI_GETSELECTIONSTART),
                        Send(Base::SCI_GETSELECTIONEND)));
    }

    void SetSelStart(int pos) override { Send(Base::SCI_GOTOPOS, ToByte(pos)); }

    void Select(int start, int length) override
    {
        const long from = ToByte(start);
        // The end is converted from its own character position; adding length to a byte position
        // would be wrong after any non-ASCII character. The caret ends up at the end of the
        // selection.
        Send(Base::SCI_SETSEL, from, ToByte(start + std::max(0, length)));
    }

    void SelectAll() override { Send(Base::SCI_SELECTALL); }
    void Cut() override { m_ed->cut(); }
    void Copy() override { m_ed->copy(); }
    void Paste() override { m_ed->paste(); }

    QString Text() const override
    {
        const QByteArrayView bytes = TextBytes(m_ed);
        return QString::fromUtf8(bytes.data(), bytes.size());
    }

    QByteArray Utf8Text() const override { return SaveText(m_ed); }
    QByteArrayView Utf8View() const override { return TextBytes(m_ed); }
    int CharFromByte(qsizetype byte) const override { return ToChar(long(byte)); }
    qsizetype ByteFromChar(int pos) const override { return ToByte(pos); }
    void SetText(const QString& text) override
    {
        // Replaces the text within the same document, so Follow() sees no switch here. The byte
        // array has to outlive the call, which gets a bare pointer.
        const QByteArray bytes = WithLF(text).toUtf8();
        m_ed->SendScintilla(Base::SCI_SETTEXT, 0ul, bytes.constData());
    }

    int LineCount() const override { return int(Send(Base::SCI_GETLINECOUNT)); }

    QString LineText(int line) const override
    {
        if (line < 0 || line >= LineCount())
            return QString();
        const long from = Send(Base::SCI_POSITIONFROMLINE, line);
        const long to = Send(Base::SCI_GETLINEENDPOSITION, line);
        if (to <= from)
            return QString();
        // The pointer leads into Scintilla's own buffer and holds only until the next change, so
        // the bytes are decoded into a string at once.
        const auto* p = reinterpret_cast<const char*>(Send(Base::SCI_GETRANGEPOINTER, from, to - from));
        return QString::fromUtf8(p, to - from);
    }

    void CaretLineCol(int& line, int& col) const override
    {
        const long caret = Send(Base::SCI_GETCURRENTPOS);
        const long l = Send(Base::SCI_LINEFROMPOSITION, caret);
        line = int(l);
        col = int(Send(Base::SCI_COUNTCODEUNITS, Send(Base::SCI_POSITIONFROMLINE, l), caret));
    }

    void SetCaretLineCol(int line, int col) override
    {
        line = std::clamp(line, 0, LineCount() - 1);
        const long from = Send(Base::SCI_POSITIONFROMLINE, line);
        const long end = Send(Base::SCI_GETLINEENDPOSITION, line);
        // Steps col code units on from the line start. Too large a column either runs into a later
        // line, which the min() below cuts back to this line's end, or off the text, where
        // Scintilla answers 0.
        long pos = col > 0 ? Send(Base::SCI_POSITIONRELATIVECODEUNITS, from, col) : from;
        if (pos <= from && col > 0)   // past the end of the text
            pos = end;
        Send(Base::SCI_GOTOPOS, std::min(pos, end));
    }

    bool Modified() const override
    {
        // The forced mark counts only while the document it was set on is shown; otherwise the
        // save point decides.
        return (m_forcedModified && m_forcedDoc == Doc()) || Send(Base::SCI_GETMODIFY) != 0;
    }

    void SetModified(bool modified) override
    {
        // Scintilla only knows "at the save point"; a page told it is modified remembers it
        // for as long as it shows the same document.
        m_forcedModified = modified;
        m_forcedDoc = Doc();
        if (!modified)
            Send(Base::SCI_SETSAVEPOINT);
    }

    void SetWordWrap(bool on) override { ApplyWordWrap(m_ed, on); }

    void SetEditorFont(const QFont& font, const QColor& color) override
    {
        ApplyEditorFont(m_ed, font, color);
    }

    void Clear() override
    {
        // The mark is dropped by hand, since loading empty text says nothing about this page's own
        // flag.
        m_forcedModified = false;
        LoadText(m_ed, QByteArray(), IsMemo(m_ed));
    }

    bool TakeChangedLines(int& firstLine, int& lastLine, int& lineDelta) override
    {
        // The order matters: edits that the flush reports must reach m_changes before Take()
        // empties it, and Follow() catches a document put in place without any edit.
        TEditFeed::Of(m_ed).Flush();
        Follow();
        return m_changes.Take(LineCount(), firstLine, lastLine, lineDelta);
    }

private:
    long Send(unsigned int msg) const { return m_ed->SendScintilla(msg); }
    long Send(unsigned int msg, long w) const { return m_ed->SendScintilla(msg, w); }
    long Send(unsigned int msg, long w, long l) const
    {
        return m_ed->SendScintilla(msg, static_cast<unsigned long>(w), l);
    }

    long Doc() const { return m_ed->SendScintilla(Base::SCI_GETDOCPOINTER); }

    // A load puts a new document in place: everything changed, and its character index
    // is built on the first position asked for.
    void Follow()
    {
        const long doc = Doc();
        if (doc != m_doc) {
            m_doc = doc;
            m_changes.Everything();
        }
    }

    void EnsureIndex() const
    {
        // The index belongs to the document, so each conversion checks for it. Scintilla counts
        // allocations, and the test keeps them from piling up.
        if (!(Send(Base::SCI_GETLINECHARACTERINDEX) & Base::SC_LINECHARACTERINDEX_UTF16))
            Send(Base::SCI_ALLOCATELINECHARACTERINDEX, long(Base::SC_LINECHARACTERINDEX_UTF16));
    }

    int ToChar(long bytePos) const
    {
        EnsureIndex();
        const long line = Send(Base::SCI_LINEFROMPOSITION, bytePos);
        const long lineStart = Send(Base::SCI_POSITIONFROMLINE, line);
        return int(Send(Base::SCI_INDEXPOSITIONFROMLINE, line, long(Base::SC_LINECHARACTERINDEX_UTF16)) +
                   Send(Base::SCI_COUNTCODEUNITS, lineStart, bytePos));
    }

    long ToByte(int charPos) const
    {
        if (charPos <= 0)
            return 0;
        EnsureIndex();
        const long line = Send(Base::SCI_LINEFROMINDEXPOSITION, long(charPos),
                               long(Base::SC_LINECHARACTERINDEX_UTF16));
        const long lineStart = Send(Base::SCI_POSITIONFROMLINE, line);
        const long offset = charPos - Send(Base::SCI_INDEXPOSITIONFROMLINE, line,
                                           long(Base::SC_LINECHARACTERINDEX_UTF16));
        const long pos = Send(Base::SCI_POSITIONRELATIVECODEUNITS, lineStart, offset);
        // Scintilla answers 0 when the step leaves the text; with a positive offset 0 can't be a
        // real result.
        if (pos <= 0 && offset > 0)   // past the end
            return Send(Base::SCI_GETLENGTH);
        return pos;
    }

    QsciScintilla* m_ed;
    QMetaObject::Connection m_connection;
    // Declared after m_ed because its initial value comes from Doc(), which reads m_ed.
    long m_doc;
    TChangedLines m_changes;
    bool m_forcedModified = false;
    long m_forcedDoc = 0;
};

class TRichPage final : public TEditorPage {
public:
    explicit TRichPage(QTextEdit* editor) : m_ed(editor)
    {
        // The signal also fires for formatting changes, so those too make the next
        // TakeChangedLines() report the whole text.
        m_connection = QObject::connect(editor->document(), &QTextDocument::contentsChanged,
                                        editor, [this] { m_changed = true; });
    }
    ~TRichPage() override { QObject::disconnect(m_connection); }

    QWidget* Widget() const override { return m_ed; }

    QString SelText() const override { return Plain(m_ed->textCursor().selectedText()); }

    void SetSelText(const QString& text) override
    {
        // textCursor() returns a copy; the insertion replaces its selection, and setting it back
        // puts the visible caret behind the new text.
        QTextCursor c = m_ed->textCursor();
        c.insertText(WithLF(text));
        m_ed->setTextCursor(c);
    }

    int SelStart() const override { return m_ed->textCursor().selectionStart(); }
    int SelLength() const override
    {
        const QTextCursor c = m_ed->textCursor();
        return c.selectionEnd() - c.selectionStart();
    }

    void SetSelStart(int pos) override { Select(pos, 0); }

    void Select(int start, int length) override
    {
        // The start is clamped before the length is added, so Select(-3, 5) covers 0..5.
        // QTextCursor ignores a position out of range, which is why both ends are clamped.
        const int end = Clamp(Clamp(start) + std::max(0, length));
        QTextCursor c = m_ed->textCursor();
        c.setPosition(Clamp(start));
        c.setPosition(end, QTextCursor::KeepAnchor);
        m_ed->setTextCursor(c);
        m_ed->ensureCursorVisible();
    }

    void SelectAll() override { m_ed->selectAll(); }
    void Cut() override { m_ed->cut(); }
    void Copy() override { m_ed->copy(); }
    void Paste() override { m_ed->paste(); }
    QString Text() const override { return m_ed->toPlainText(); }
    QByteArray Utf8Text() const override { return Text().toUtf8(); }
    QByteArrayView Utf8View() const override
    {
        // The widget holds no UTF-8, so the page keeps the bytes the view points to; the next call
        // replaces them and ends the earlier view.
        m_utf8 = Utf8Text();
        return m_utf8;
    }
    // Decodes the bytes before the offset and counts the resulting units. Each call converts the
    // whole text, so it is costly in a loop over a long one.
    int CharFromByte(qsizetype byte) const override
    {
        const QByteArray bytes = Utf8Text();
        return int(QString::fromUtf8(bytes.constData(), std::clamp<qsizetype>(byte, 0, bytes.size())).size());
    }
    qsizetype ByteFromChar(int pos) const override { return Text().left(std::max(0, pos)).toUtf8().size(); }
    void SetText(const QString& text) override { m_ed->setPlainText(WithLF(text)); }
    int LineCount() const override { return m_ed->document()->blockCount(); }

    QString LineText(int line) const override
    {
        const QTextBlock b = m_ed->document()->findBlockByNumber(line);
        return b.isValid() ? Plain(b.text()) : QString();
    }

    void CaretLineCol(int& line, int& col) const override
    {
        const QTextCursor c = m_ed->textCursor();
        line = c.blockNumber();
        col = c.positionInBlock();
    }

    void SetCaretLineCol(int line, int col) override
    {
        const QTextDocument* doc = m_ed->document();
        const QTextBlock b = doc->findBlockByNumber(std::clamp(line, 0, doc->blockCount() - 1));
        // A block's length includes its separator: "abc" has length 4 and its last column is 3.
        Select(b.position() + std::clamp(col, 0, std::max(0, b.length() - 1)), 0);
    }

    bool Modified() const override { return m_ed->document()->isModified(); }
    void SetModified(bool modified) override { m_ed->document()->setModified(modified); }

    void SetWordWrap(bool on) override
    {
        m_ed->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    }

    void SetEditorFont(const QFont& font, const QColor& color) override
    {
        // The default font reaches text without a font of its own, the current font the selection
        // or what is typed next. An invalid colour leaves the text colour alone.
        m_ed->document()->setDefaultFont(font);
        m_ed->setCurrentFont(font);
        if (color.isValid())
            m_ed->setTextColor(color);
    }

    void Clear() override
    {
        m_ed->clear();
        m_ed->document()->clearUndoRedoStacks();
        m_ed->document()->setModified(false);
    }

    bool TakeChangedLines(int& firstLine, int& lastLine, int& lineDelta) override
    {
        const int count = LineCount();
        const bool any = m_changed;
        if (any) {
            firstLine = 0;
            lastLine = count - 1;
            lineDelta = count - m_linesAtTake;
        }
        m_changed = false;
        m_linesAtTake = count;
        return any;
    }

private:
    // Qt marks paragraph ends and soft breaks inside a string with U+2029 and U+2028. Each is
    // swapped for one character, so lengths and positions still agree.
    static QString Plain(QString s)
    {
        s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        s.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return s;
    }
    int Clamp(int pos) const
    {
        // characterCount() includes the final separator, so an empty document counts 1 and its
        // only position is 0.
        return std::clamp(pos, 0, std::max(0, m_ed->document()->characterCount() - 1));
    }

    QTextEdit* m_ed;
    QMetaObject::Connection m_connection;
    mutable QByteArray m_utf8;
    bool m_changed = true;
    int m_linesAtTake = 0;
};

} // namespace

// The caller owns the page but the page does not own the editor.
std::unique_ptr<TEditorPage> MakeScintillaPage(QsciScintilla* editor)
{
    return std::make_unique<TScintillaPage>(editor);
}

std::unique_ptr<TEditorPage> MakeRichPage(QTextEdit* editor)
{
    return std::make_unique<TRichPage>(editor);
}

} // namespace penwell
