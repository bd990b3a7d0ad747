#include "BigText.h"

#include "EditorSetup.h"
#include "EditorState.h"
#include "Highlighters.h"
#include "LongLines.h"

#include <Qsci/qsciscintilla.h>

#include <QIODevice>

#include <cstddef>
#include <cstring>
#include <vector>

// Scintilla's document loader, as SCI_CREATELOADER hands it out. QScintilla does not install
// the header that declares it; this is Scintilla's own declaration (name and layout), which
// is a stable interface.
class ILoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;
};

namespace penwell {

namespace {

using Base = QsciScintillaBase;

constexpr qsizetype kBlock = qsizetype(4) << 20;

class TLoader {
public:
    TLoader(QsciScintilla* editor, qint64 sizeHint, bool withoutStyles)
    {
        const long options = Base::SC_DOCUMENTOPTION_TEXT_LARGE |
                             (withoutStyles ? Base::SC_DOCUMENTOPTION_STYLES_NONE : 0);
        // One byte to spare: Scintilla grows its buffer (by a copy) when an insertion would
        // fill the gap exactly, which the last block of a file of the announced size does.
        m_loader = reinterpret_cast<ILoader*>(editor->SendScintilla(
            Base::SCI_CREATELOADER, static_cast<unsigned long>(std::max<qint64>(0, sizeHint) + 1), options));
    }
    ~TLoader()
    {
        if (m_loader)
            m_loader->Release();
    }
    TLoader(const TLoader&) = delete;
    TLoader& operator=(const TLoader&) = delete;

    bool Ok() const { return m_loader && m_status == 0; }

    bool Feed(const char* p, qsizetype n)
    {
        if (m_first && n > 0) {
            m_first = false;
            if (n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
                p += 3;
                n -= 3;
            }
        }
        if (m_skipLF && n > 0) {
            m_skipLF = false;
            if (*p == '\n') {
                ++p;
                --n;
            }
        }
        if (n <= 0)
            return Ok();
        if (!std::memchr(p, '\r', size_t(n)))
            return Add(p, n);
        // CR LF and lone CR become LF; a CR at the block's end may pair with the next block.
        m_scratch.resize(size_t(n));
        char* o = m_scratch.data();
        const char* s = p;
        const char* e = p + n;
        while (s < e) {
            const auto* cr = static_cast<const char*>(std::memchr(s, '\r', size_t(e - s)));
            if (!cr) {
                std::memcpy(o, s, size_t(e - s));
                o += e - s;
                break;
            }
            std::memcpy(o, s, size_t(cr - s));
            o += cr - s;
            *o++ = '\n';
            s = cr + 1;
            if (s == e)
                m_skipLF = true;
            else if (*s == '\n')
                ++s;
        }
        return Add(m_scratch.data(), o - m_scratch.data());
    }

    void* Finish()
    {
        if (!Ok())
            return nullptr;
        void* doc = m_loader->ConvertToDocument();
        m_loader = nullptr;
        return doc;
    }

    qint64 Bytes() const { return m_bytes; }
    qint64 LongestLine() const { return m_lines.Longest(); }

private:
    bool Add(const char* p, qsizetype n)
    {
        m_lines.Feed(QByteArrayView(p, n));
        m_bytes += n;
        m_status = m_loader->AddData(p, n);
        return Ok();
    }

    ILoader* m_loader = nullptr;
    int m_status = 0;
    bool m_first = true;
    bool m_skipLF = false;
    std::vector<char> m_scratch;
    qint64 m_bytes = 0;
    TLineMeter m_lines;
};

bool Install(QsciScintilla* editor, TLoader& loader, bool memo)
{
    TEditorState& state = TEditorState::Of(editor);
    // Wrapping waits until the text is in place; then only the visible lines are wrapped
    // at once and the rest in idle time.
    editor->SendScintilla(Base::SCI_SETWRAPMODE, static_cast<unsigned long>(Base::SC_WRAP_NONE));
    void* doc = loader.Finish();
    if (!doc) {
        ApplyWordWrap(editor, state.WrapWanted);
        return false;
    }
    editor->SendScintilla(Base::SCI_SETDOCPOINTER, 0ul, doc);
    editor->SendScintilla(Base::SCI_RELEASEDOCUMENT, 0ul, doc);
    editor->SendScintilla(Base::SCI_SETEOLMODE, static_cast<unsigned long>(Base::SC_EOL_LF));
    // A loader's document is built without undo; without it edits never leave the save point.
    editor->SendScintilla(Base::SCI_SETUNDOCOLLECTION, 1ul);
    editor->SendScintilla(Base::SCI_EMPTYUNDOBUFFER);
    editor->SendScintilla(Base::SCI_SETSAVEPOINT);

    state.LargeDocument = loader.Bytes() > kLargeDocumentBytes;
    state.WrapBlocked = loader.LongestLine() > kLongestWrappedLine;
    state.LongLines = loader.LongestLine() > kLongLineBytes;
    // Styled before anything measures the text: one layout of a long line in a single style
    // costs seconds.
    if (state.LongLines)
        StyleLongLines(editor);
    if (!memo) {
        editor->setBraceMatching(state.LargeDocument ? QsciScintilla::NoBraceMatch
                                                     : QsciScintilla::SloppyBraceMatch);
        SetHighlighter(editor, state.HighlighterTag);   // the lexer belongs to the document
        UpdateLineNumberWidth(editor);
    }
    ApplyWordWrap(editor, state.WrapWanted);
    return true;
}

// A big memo keeps no styles (a byte per character) unless a long line needs them, which a scan
// finds before the document is made. Smaller ones keep them, so that a long line pasted later
// can still be styled.
bool NeedsNoStyles(const QByteArray& bytes, bool memo)
{
    if (!memo || bytes.size() <= kLargeDocumentBytes)
        return false;
    TLineMeter meter;
    meter.Feed(bytes);
    return meter.Longest() <= kLongLineBytes;
}

bool NeedsNoStyles(QIODevice& source, bool memo)
{
    if (!memo || source.isSequential() || source.size() - source.pos() <= kLargeDocumentBytes)
        return false;
    const qint64 start = source.pos();
    TLineMeter meter;
    std::vector<char> block(static_cast<size_t>(kBlock));
    for (qint64 got; (got = source.read(block.data(), kBlock)) > 0;)
        meter.Feed(QByteArrayView(block.data(), got));
    return source.seek(start) && meter.Longest() <= kLongLineBytes;
}

} // namespace

bool LoadText(QsciScintilla* editor, const QByteArray& utf8Bytes, bool isMemo)
{
    TLoader loader(editor, utf8Bytes.size(), NeedsNoStyles(utf8Bytes, isMemo));
    const char* p = utf8Bytes.constData();
    for (qsizetype done = 0; done < utf8Bytes.size() && loader.Ok(); done += kBlock)
        loader.Feed(p + done, std::min(kBlock, utf8Bytes.size() - done));
    return Install(editor, loader, isMemo);
}

bool LoadText(QsciScintilla* editor, QIODevice& source, bool isMemo)
{
    if (!source.isReadable())
        return false;
    const qint64 hint = source.isSequential() ? 0 : source.size() - source.pos();
    const qint64 start = source.pos();
    const bool noStyles = NeedsNoStyles(source, isMemo);
    if (source.pos() != start)
        return false;
    TLoader loader(editor, hint, noStyles);
    std::vector<char> block(static_cast<size_t>(kBlock));
    while (loader.Ok()) {
        const qint64 got = source.read(block.data(), kBlock);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        loader.Feed(block.data(), got);
    }
    block = {};
    return Install(editor, loader, isMemo);
}

QByteArrayView TextBytes(QsciScintilla* editor)
{
    const long length = editor->SendScintilla(Base::SCI_GETLENGTH);
    const auto* p = reinterpret_cast<const char*>(editor->SendScintilla(Base::SCI_GETCHARACTERPOINTER));
    return length > 0 && p ? QByteArrayView(p, length) : QByteArrayView();
}

QByteArray SaveText(QsciScintilla* editor) { return TextBytes(editor).toByteArray(); }

bool WriteLines(QsciScintilla* editor, QIODevice& out)
{
    const QByteArrayView text = TextBytes(editor);
    QByteArray buffer;
    buffer.reserve(1 << 20);
    auto flush = [&] {
        const bool ok = out.write(buffer) == buffer.size();
        buffer.clear();
        return ok;
    };
    const char* s = text.data();
    const char* e = s + text.size();
    while (s < e) {
        const auto* nl = static_cast<const char*>(std::memchr(s, '\n', size_t(e - s)));
        const char* lineEnd = nl ? nl : e;
        buffer.append(s, lineEnd - s);
        buffer.append("\r\n", 2);
        s = nl ? nl + 1 : e;
        if (buffer.size() >= (1 << 20) && !flush())
            return false;
    }
    return flush();
}

} // namespace penwell
