#include "Occurrences.h"

#include <QChar>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace penwell {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;   // a byte that is not UTF-8: equal to no character

// The character at p and the bytes it takes; an invalid byte takes one.
inline int decodeUtf8(const unsigned char* p, const unsigned char* end, char32_t& cp)
{
    const unsigned char c = p[0];
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    int n;
    char32_t v;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        v = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        v = c & 0x07;
    } else {
        cp = kInvalid;
        return 1;
    }
    if (end - p < n) {
        cp = kInvalid;
        return 1;
    }
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            cp = kInvalid;
            return 1;
        }
        v = (v << 6) | (p[i] & 0x3F);
    }
    if ((n == 3 && v < 0x800) || (v >= 0xD800 && v <= 0xDFFF) || (n == 4 && (v < 0x10000 || v > 0x10FFFF))) {
        cp = kInvalid;
        return 1;
    }
    cp = v;
    return n;
}

inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return c == kInvalid ? c : QChar::toCaseFolded(c);
}

unsigned char leadByte(char32_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    if (c < 0x800)
        return static_cast<unsigned char>(0xC0 | (c >> 6));
    if (c < 0x10000)
        return static_cast<unsigned char>(0xE0 | (c >> 12));
    return static_cast<unsigned char>(0xF0 | (c >> 18));
}

// The characters other than itself that fold to `c`, from a table made once.
const std::vector<char32_t>& unfolded(char32_t c)
{
    static const std::unordered_map<char32_t, std::vector<char32_t>> table = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> t;
        for (char32_t x = 0x80; x <= 0x10FFFF; ++x) {
            if (x == 0xD800)
                x = 0xE000;
            const char32_t f = fold(x);
            if (f != x)
                t[f].push_back(x);
        }
        for (char32_t x = 'A'; x <= 'Z'; ++x)
            t[x + 32].push_back(x);
        return t;
    }();
    static const std::vector<char32_t> none;
    const auto it = table.find(c);
    return it == table.end() ? none : it->second;
}

// The first position in [from, to) holding `lower` or its upper case, else `to`.
qsizetype findLetter(const unsigned char* bytes, qsizetype from, qsizetype to, unsigned char lower)
{
    qsizetype s = from;
#ifdef __SSE2__
    const __m128i bit = _mm_set1_epi8(0x20);
    const __m128i want = _mm_set1_epi8(static_cast<char>(lower));
    for (; s + 16 <= to; s += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + s));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, bit), want));
        if (mask)
            return s + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; s < to; ++s)
        if ((bytes[s] | 0x20) == lower)
            return s;
    return to;
}

// Line breaks counted through the stream so far, to turn a stream offset into the file text's
// position, line and column.
struct TLineCounter {
    qint64 CountedTo = 0;   // stream offset counted up to
    qint64 Lines = 0;
    qint64 Extra = 0;       // bytes the file text adds: one per break that is not CR LF
    qint64 LineStart = 0;
    bool PendingCR = false;

    void CountTo(const char* buffer, qint64 bufferBase, qint64 to)
    {
        for (qint64 at = CountedTo; at < to; ++at) {
            const char c = buffer[at - bufferBase];
            if (c == '\n') {
                if (PendingCR) {
                    --Extra;   // the CR counted as a lone break was half of a CR LF
                    PendingCR = false;
                } else {
                    ++Lines;
                    ++Extra;
                }
                LineStart = at + 1;
            } else if (c == '\r') {
                ++Lines;
                ++Extra;
                PendingCR = true;
                LineStart = at + 1;
            } else {
                PendingCR = false;
            }
        }
        CountedTo = std::max(CountedTo, to);
    }
};

// Appends `n` raw bytes to `out` with every line break as CR LF; `pendingCR` carries a CR at
// the end of one chunk to the next, whose LF then belongs to it.
void appendNormalized(std::vector<char>& out, const char* raw, qsizetype n, bool& pendingCR)
{
    for (qsizetype i = 0; i < n; ++i) {
        const char c = raw[i];
        if (c == '\n') {
            if (!pendingCR) {
                out.push_back('\r');
                out.push_back('\n');
            }
            pendingCR = false;
        } else if (c == '\r') {
            out.push_back('\r');
            out.push_back('\n');
            pendingCR = true;
        } else {
            out.push_back(c);
            pendingCR = false;
        }
    }
}

// Fills `buffer` from the file: false on a read error; `got` is less than `size` only at the end.
bool readFull(int fd, char* buffer, qsizetype size, qsizetype& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size_t(size - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    return true;
}

} // namespace

// From the last dot of the name on, when that dot is not the name's first character.
static QString extensionOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return dot > slash + 1 ? path.mid(dot) : QString();
}

bool ExtensionInFilter(const QString& fileName, const QString& filter)
{
    const QString ext = extensionOf(fileName.trimmed());
    return !ext.isEmpty() && filter.contains(ext, Qt::CaseInsensitive);
}

bool IsPlainTextType(const QString& path)
{
    return ExtensionInFilter(path, QString::fromLatin1(kPlainTextTypes));
}

TTermMatcher::TTermMatcher(const QString& term, bool ignoreCase)
    : m_bytes(term.toUtf8()), m_ignoreCase(ignoreCase)
{
    m_spansLines = term.contains(QLatin1Char('\n')) || term.contains(QLatin1Char('\r'));
    if (!m_ignoreCase || m_bytes.isEmpty()) {
        m_maxBytes = int(m_bytes.size());
        return;
    }
    for (char32_t c : term.toUcs4())
        m_folded.append(fold(c));
    // A folded character is at most four bytes in any of its cases.
    m_maxBytes = int(m_folded.size()) * 4;
    const char32_t first = m_folded.first();
    m_firstByte[leadByte(first)] = true;
    for (const char32_t c : unfolded(first))
        m_firstByte[leadByte(c)] = true;
    if (first >= 'a' && first <= 'z' && std::count(std::begin(m_firstByte), std::end(m_firstByte), true) == 2)
        m_asciiFirst = static_cast<unsigned char>(first);
}

int TTermMatcher::matchAt(const unsigned char* p, const unsigned char* end) const
{
    const unsigned char* start = p;
    for (const char32_t want : m_folded) {
        if (p >= end)
            return -1;
        char32_t c;
        if (*p < 0x80) {
            c = fold(*p);
            ++p;
        } else {
            p += decodeUtf8(p, end, c);
            c = fold(c);
        }
        if (c != want)
            return -1;
    }
    return int(p - start);
}

qsizetype TTermMatcher::Find(const char* data, qsizetype size, qsizetype from, qsizetype lastStart,
                             int& length) const
{
    if (m_bytes.isEmpty() || from > lastStart || from >= size)
        return -1;
    if (!m_ignoreCase) {
        const qsizetype limit = std::min(size, lastStart + m_bytes.size());
        if (limit - from < m_bytes.size())
            return -1;
        const void* hit = ::memmem(data + from, size_t(limit - from), m_bytes.constData(), size_t(m_bytes.size()));
        if (!hit)
            return -1;
        length = int(m_bytes.size());
        return static_cast<const char*>(hit) - data;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const qsizetype last = std::min(lastStart, size - 1);
    if (m_asciiFirst) {
        for (qsizetype s = from; s <= last;) {
            s = findLetter(bytes, s, last + 1, m_asciiFirst);
            if (s > last)
                break;
            const int n = matchAt(bytes + s, bytes + size);
            if (n > 0) {
                length = n;
                return s;
            }
            ++s;
        }
        return -1;
    }
    for (qsizetype s = from; s <= last; ++s) {
        if (!m_firstByte[bytes[s]])
            continue;
        const int n = matchAt(bytes + s, bytes + size);
        if (n > 0) {
            length = n;
            return s;
        }
    }
    return -1;
}

QList<qint64> ScanText(QByteArrayView text, const TTermMatcher& term)
{
    QList<qint64> hits;
    qsizetype from = 0;
    int length = 0;
    for (qsizetype s; (s = term.Find(text.data(), text.size(), from, text.size() - 1, length)) >= 0; from = s + 1)
        hits.append(s + 1);
    return hits;
}

QByteArray FileText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    std::vector<char> out;
    out.reserve(size_t(bytes.size()) + 2);
    bool pendingCR = false;
    appendNormalized(out, bytes.data(), bytes.size(), pendingCR);
    if (!bytes.isEmpty() && bytes.back() != '\n' && bytes.back() != '\r')
        out.insert(out.end(), {'\r', '\n'});
    return QByteArray(out.data(), qsizetype(out.size()));
}

TScanResult ScanFile(const QByteArray& nativePath, const TTermMatcher& term,
                     const std::function<void(const TFileHit&)>& hit, const std::atomic_bool* cancel,
                     qsizetype chunkSize)
{
    // Not blocking: a pipe that happens to carry a text extension must not hang the search.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return TScanResult::Unreadable;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return TScanResult::Unreadable;
    if (term.Empty())
        return TScanResult::Done;

    // A file shorter than a chunk is read whole at once, into no more memory than it needs.
    chunkSize = std::max<qsizetype>(std::min<qsizetype>(chunkSize, qsizetype(st.st_size) + 1), 4);
    const bool normalize = term.SpansLines();
    const qsizetype maxMatch = term.MaxMatchBytes();
    std::vector<char> raw(normalize ? static_cast<size_t>(chunkSize) : 0);
    std::vector<char> buf;   // the bytes still to examine, from stream offset `base` on
    buf.reserve(size_t(normalize ? 2 * chunkSize + maxMatch + 2 : chunkSize + maxMatch));
    qint64 base = 0;
    qsizetype from = 0;
    TLineCounter lines;
    bool first = true, pendingCR = false, streamEmpty = true;
    char lastByte = '\n';

    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return TScanResult::Cancelled;
        qsizetype n = 0;
        const size_t kept = buf.size();
        // Without line ends to rewrite, the file is read straight after the bytes kept.
        if (!normalize)
            buf.resize(kept + size_t(chunkSize));
        char* data = normalize ? raw.data() : buf.data() + kept;
        if (!readFull(fd, data, chunkSize, n))
            return TScanResult::Unreadable;
        const bool final = n < chunkSize;
        if (!normalize)
            buf.resize(kept + size_t(n));
        if (first) {
            first = false;
            if (n >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
                if (normalize)
                    data += 3;
                else
                    buf.erase(buf.begin() + qsizetype(kept), buf.begin() + qsizetype(kept) + 3);
                n -= 3;
            }
        }
        if (normalize) {
            if (n > 0) {
                streamEmpty = false;
                lastByte = data[n - 1];
            }
            appendNormalized(buf, data, n, pendingCR);
            if (final && !streamEmpty && lastByte != '\n' && lastByte != '\r')
                buf.insert(buf.end(), {'\r', '\n'});
        }

        const qsizetype size = qsizetype(buf.size());
        // Until the end, a start is examined only once every byte a match there may take is in.
        const qsizetype lastStart = final ? size - 1 : size - maxMatch;
        int length = 0;
        for (qsizetype s; (s = term.Find(buf.data(), size, from, lastStart, length)) >= 0; from = s + 1) {
            lines.CountTo(buf.data(), base, base + s);
            TFileHit h;
            h.Pos = base + s + lines.Extra + 1;
            h.Line = lines.Lines;
            h.ByteCol = base + s - lines.LineStart;
            h.ByteLength = length;
            hit(h);
        }
        if (final)
            return TScanResult::Done;
        from = std::max(from, lastStart + 1);
        if (from > 0) {
            lines.CountTo(buf.data(), base, base + from);
            buf.erase(buf.begin(), buf.begin() + from);
            base += from;
            from = 0;
        }
    }
}

void ByteSpanToChars(const QString& lineText, qint64 byteCol, int byteLength, bool latin1, int& col, int& length)
{
    if (latin1) {
        col = int(std::min<qint64>(byteCol, lineText.size()));
        length = int(std::min<qint64>(byteLength, lineText.size() - col));
        return;
    }
    const qint64 end = byteCol + byteLength;
    qint64 bytes = 0;
    int i = 0;
    col = -1;
    while (i < lineText.size()) {
        if (col < 0 && bytes >= byteCol)
            col = i;
        if (bytes >= end)
            break;
        const char16_t c = lineText.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < lineText.size() && QChar::isLowSurrogate(lineText.at(i + 1).unicode())) {
            bytes += 4;
            i += 2;
        } else {
            bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            ++i;
        }
    }
    if (col < 0)
        col = i;
    length = i - col;
}

} // namespace penwell
