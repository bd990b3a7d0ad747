#pragma once

// The occurrence scan of the searches: a term found in a file's text, every occurrence
// (overlapping ones too) at its position in the text the file's lines make when each of them,
// the last one included, ends in CR LF. Files are read in chunks, so a file of any size is
// scanned in bounded memory.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace penwell {

// The extensions the searches read; a substring test, so ".c" and ".p" are in, ".md" is not.
inline const char* const kPlainTextTypes =
    " .txt  .ini .c .cs .pas .p .cfg .cpp .settings .config .lua .iss .bat .cmd .wrens .btnp .wsscript "
    ".xml .wcscript  .wgplate .wgtemplate ";

// A file whose extension occurs in `filter` (letter case aside); a name without an
// extension never does.
bool ExtensionInFilter(const QString& fileName, const QString& filter);
bool IsPlainTextType(const QString& path);

// A term to look for: the exact bytes of its UTF-8 form, or, ignoring case, the same
// characters under Unicode case folding (é finds É), matched on the file's UTF-8 bytes.
class TTermMatcher {
public:
    TTermMatcher(const QString& term, bool ignoreCase);
    bool Empty() const { return m_bytes.isEmpty(); }
    // The longest run of file bytes one match can take.
    int MaxMatchBytes() const { return m_maxBytes; }
    // True when the term holds a line break, so that matches depend on the CR LF text.
    bool SpansLines() const { return m_spansLines; }
    // The first match starting in [from, lastStart] within data[0, size): its start, with its
    // length in `length`; -1 when there is none.
    qsizetype Find(const char* data, qsizetype size, qsizetype from, qsizetype lastStart, int& length) const;

private:
    int matchAt(const unsigned char* p, const unsigned char* end) const;

    QByteArray m_bytes;           // the term in UTF-8
    bool m_ignoreCase;
    bool m_spansLines = false;
    int m_maxBytes = 0;
    QList<char32_t> m_folded;     // ignoring case: the term's folded characters
    bool m_firstByte[256] = {};   // ignoring case: bytes a match can start with
    // Ignoring case, when a match can start only with a letter a-z in either case: that letter.
    unsigned char m_asciiFirst = 0;
};

// One-based positions of every occurrence of the term in `text`, overlapping ones too.
QList<qint64> ScanText(QByteArrayView text, const TTermMatcher& term);

// The text of a file's bytes as the searches count it: a UTF-8 byte-order mark dropped, every
// line (CR LF, LF or a lone CR ends one) followed by CR LF.
QByteArray FileText(QByteArrayView bytes);

struct TFileHit {
    qint64 Pos = 0;       // one-based, in the file text
    qint64 Line = 0;      // zero-based line of the start
    qint64 ByteCol = 0;   // bytes of that line before the start
    int ByteLength = 0;   // bytes the occurrence takes in the file
};

enum class TScanResult { Done, Unreadable, Cancelled };

// Scans one regular file chunk by chunk; anything else (a folder, a pipe) is unreadable.
// `cancel` is looked at between chunks.
TScanResult ScanFile(const QByteArray& nativePath, const TTermMatcher& term,
                     const std::function<void(const TFileHit&)>& hit,
                     const std::atomic_bool* cancel = nullptr, qsizetype chunkSize = 1 << 20);

// Where an occurrence lies in the editor's text of its line: the character column of
// `byteCol` and the characters of `byteLength` bytes from there. `latin1` when the document
// was read one byte per character.
void ByteSpanToChars(const QString& lineText, qint64 byteCol, int byteLength, bool latin1, int& col, int& length);

} // namespace penwell
