#include "WrenText.h"

#include "uBigIni.h"
#include "uEncryption.h"
#include "uSafeFile.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <future>

namespace penwell {
namespace {

const char* const kHeader = "Header";
const char* const kContent = "Content";

// A value cannot span lines in the file: every break becomes one blank.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Lines the way the INI loader sees them: ended by CR LF, CR or LF, the last one maybe not
// ended at all. Stops early when `f` returns false; returns whether it ran to the end.
template <typename F>
bool forEachLine(QByteArrayView bytes, F f)
{
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* eol = p;
        while (eol < end && *eol != '\r' && *eol != '\n')
            ++eol;
        if (!f(QByteArrayView(p, eol - p)))
            return false;
        p = eol;
        if (p < end)
            p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
    }
    return true;
}

bool isHeaderLine(QByteArrayView line)
{
    static const char kLower[] = "[header]";
    if (line.size() != qsizetype(std::strlen(kLower)))
        return false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
        if (c != kLower[i])
            return false;
    }
    return true;
}

bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '+' || c == '/';
}

// Strict Base64 of whole cipher blocks: what EncryptString writes, and nothing looser, so
// that damage is reported instead of being decrypted into noise.
bool isCipherLine(QByteArrayView line)
{
    if (line.size() % 4 != 0)
        return false;
    qsizetype pads = 0;
    while (pads < 2 && pads < line.size() && line[line.size() - 1 - pads] == '=')
        ++pads;
    for (qsizetype i = 0; i < line.size() - pads; ++i)
        if (!isBase64Char(line[i]))
            return false;
    const qsizetype decoded = line.size() / 4 * 3 - pads;
    return decoded > 0 && decoded % 8 == 0;
}

} // namespace

TWrenTextData ReadWrenHeader(const TBigIniFile& ini, const QString& defaultAuthor)
{
    TWrenTextData d;
    d.Title = ini.ReadText(kHeader, "Title");
    d.Author = ini.ReadText(kHeader, "Author", defaultAuthor);
    d.Subject = ini.ReadText(kHeader, "Subject");
    d.Email = ini.ReadText(kHeader, "Email");
    d.Website = ini.ReadText(kHeader, "Website");
    d.Category = ini.ReadText(kHeader, "Category");
    d.Encrypt = ini.ReadBool(kHeader, "Encrypt", false);
    d.WordCountGoal = ini.ReadInteger(kHeader, "WordCountGoal", 0);
    d.WordCountCurrent = ini.ReadInteger(kHeader, "WordCountCurrent", 0);
    d.Pos = ini.ReadInteger(kHeader, "Pos", 1);
    d.RichPenwell = ini.ReadBool(kHeader, "RichPenwell", false);
    return d;
}

qint32 WrenBodyCount(const TBigIniFile& ini)
{
    return ini.ReadInteger(kContent, "Count", 0);
}

namespace {

// Not ReadList: a damaged count would pad the body with thousands of empty lines. The body
// ends at its last stored line instead; a gap before it still reads as empty. Calls
// line(i, value) for every line 1..last, with a null value for a gap.
template <typename F>
qint32 forEachBodyLine(const TBigIniFile& ini, F line)
{
    const qint32 count = WrenBodyCount(ini);
    const int si = ini.Sections.IndexOf(QByteArrayView(kContent));
    if (count <= 0 || si < 0)
        return 0;
    const TIniSection& s = ini.Sections[si];
    qint32 n = 0;
    s.ForEachPosition([&](int pos, QByteArrayView) {
        const auto key = s.Key(pos);
        if (!key || key->isEmpty() || key->size() > 10 || key->front() < '1' || key->front() > '9')
            return;
        bool ok = false;
        const qint64 number = key->toLongLong(&ok);
        if (ok && number <= count && number > n && QByteArray::number(number) == *key)
            n = qint32(number);
    });
    for (qint32 i = 1; i <= n; ++i) {
        const int pos = s.FindNumber(i);
        line(i, pos < 0 ? QByteArrayView() : s.Value(pos));
    }
    return n;
}

} // namespace

TWrenTextData ReadWrenText(const TBigIniFile& ini, const QString& defaultAuthor)
{
    TWrenTextData d = ReadWrenHeader(ini, defaultAuthor);
    forEachBodyLine(ini, [&](qint32, QByteArrayView value) { d.Content.append(QString::fromUtf8(value)); });
    return d;
}

QByteArray ReadWrenBody(const TBigIniFile& ini, qint32* stored)
{
    QByteArray text;
    const qint32 n = forEachBodyLine(ini, [&](qint32 i, QByteArrayView value) {
        if (i > 1)
            text.append('\n');
        text.append(value);
    });
    if (stored)
        *stored = n;
    return text;
}

void WriteWrenHeader(TBigIniFile& ini, const TWrenTextData& data)
{
    ini.WriteString(kHeader, "Title", oneLine(data.Title));
    ini.WriteString(kHeader, "Author", oneLine(data.Author));
    ini.WriteString(kHeader, "Subject", oneLine(data.Subject));
    ini.WriteString(kHeader, "Email", oneLine(data.Email));
    ini.WriteString(kHeader, "Website", oneLine(data.Website));
    ini.WriteString(kHeader, "Category", oneLine(data.Category));
    ini.WriteBool(kHeader, "Encrypt", data.Encrypt);
    ini.WriteInteger(kHeader, "WordCountGoal", data.WordCountGoal);
    ini.WriteInteger(kHeader, "WordCountCurrent", data.WordCountCurrent);
    ini.WriteInteger(kHeader, "Pos", data.Pos);
    ini.WriteBool(kHeader, "RichPenwell", data.RichPenwell);
}

void WriteWrenText(TBigIniFile& ini, const TWrenTextData& data)
{
    WriteWrenHeader(ini, data);
    ini.WriteList(kContent, data.Content);
}

void WriteWrenBody(TBigIniFile& ini, const QByteArray& text)
{
    // No line at all for an empty text, as the editors see it.
    ini.WriteList(kContent, text.isEmpty() ? QByteArrayList() : text.split('\n'));
}

namespace {

// "1", "2", … "10": a key of a body line (no sign, no leading zero).
bool isLineNumber(QByteArrayView key)
{
    if (key.isEmpty() || key.size() > 10 || key.front() < '1' || key.front() > '9')
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

namespace {

// Strict Base64 (already checked) decoded into `out`, reusing its room.
void decodeBase64(QByteArrayView text, QByteArray& out)
{
    static const auto table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    qsizetype pads = 0;
    while (pads < 2 && pads < text.size() && text[text.size() - 1 - pads] == '=')
        ++pads;
    out.resize(text.size() / 4 * 3 - pads);
    char* w = out.data();
    quint32 bits = 0;
    int count = 0;
    for (qsizetype i = 0; i < text.size() - pads; ++i) {
        bits = (bits << 6) | quint32(table[static_cast<unsigned char>(text[i])]);
        count += 6;
        if (count >= 8) {
            count -= 8;
            *w++ = char((bits >> count) & 0xFF);
        }
    }
}

// Standard Base64 with "=" padding, appended in place.
void appendBase64(QByteArray& out, const QByteArray& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const qsizetype start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* w = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const quint32 v = (quint32(p[i]) << 16) | (quint32(p[i + 1]) << 8) | p[i + 2];
        *w++ = kAlphabet[(v >> 18) & 63];
        *w++ = kAlphabet[(v >> 12) & 63];
        *w++ = kAlphabet[(v >> 6) & 63];
        *w++ = kAlphabet[v & 63];
    }
    if (i < n) {
        const quint32 v = (quint32(p[i]) << 16) | (i + 1 < n ? quint32(p[i + 1]) << 8 : 0);
        *w++ = kAlphabet[(v >> 18) & 63];
        *w++ = kAlphabet[(v >> 12) & 63];
        *w++ = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        *w++ = '=';
    }
}

// The decimal line numbers, counted up in place with no formatting per line.
class TLineNumber {
public:
    void Next()
    {
        int d = m_digits - 1;
        while (d >= 0 && m_text[d] == '9')
            m_text[d--] = '0';
        if (d < 0) {
            std::memmove(m_text + 1, m_text, size_t(m_digits));
            m_text[0] = '1';
            ++m_digits;
        } else {
            ++m_text[d];
        }
    }
    const char* Text() const { return m_text; }
    int Digits() const { return m_digits; }

private:
    char m_text[24] = "0";
    int m_digits = 1;
};

// Appends `count` lines of the text at `p` as numbered lines, written in place into room
// that grows only when a line does not fit; returns where the next line starts. `hint` is
// the room the caller expects the lines to take.
const char* appendLines(QByteArray& out, const char* p, const char* end, qsizetype count, TLineNumber& number,
                        qsizetype hint)
{
    qsizetype used = out.size();
    out.resize(used + hint);
    char* w = out.data() + used;
    for (qsizetype i = 0; i < count; ++i) {
        number.Next();
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!eol)
            eol = end;
        const qsizetype need = number.Digits() + 1 + (eol - p) + 2;
        if (out.data() + out.size() - w < need) {
            used = w - out.data();
            out.resize(std::max(out.size() * 2, used + need));
            w = out.data() + used;
        }
        std::memcpy(w, number.Text(), size_t(number.Digits()));
        w += number.Digits();
        *w++ = '=';
        std::memcpy(w, p, size_t(eol - p));
        w += eol - p;
        *w++ = '\r';
        *w++ = '\n';
        p = eol + 1;
    }
    out.truncate(w - out.constData());
    return p;
}

qsizetype lineCount(const QByteArray& text)
{
    if (text.isEmpty())
        return 0;
    // memchr, vectorised, is many times quicker over a big text than counting byte by byte.
    qsizetype lines = 1;
    const char* p = text.constData();
    const char* const end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr) {
        ++lines;
        ++p;
    }
    return lines;
}

QByteArray bodyHead(qsizetype lines)
{
    return "[Content]\r\nCount=" + QByteArray::number(lines) + "\r\n";
}

// Appends the body section: its count, the lines numbered from 1, then `extras` (whole lines).
void appendBody(QByteArray& out, const QByteArray& text, const QByteArray& extras)
{
    const qsizetype lines = lineCount(text);
    out.append(bodyHead(lines));
    TLineNumber number;
    appendLines(out, text.constData(), text.constData() + text.size(), lines, number, text.size() + lines * 22);
    out.append(extras).append("\r\n");
}

bool sameNameIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && QByteArrayView(a).compare(b, Qt::CaseInsensitive) == 0;
}

// The body section found in the bytes without parsing the rest.
struct TBodySplit {
    QByteArrayView Before, Lines, After;   // Lines: after the section line, up to the next section
};

std::optional<TBodySplit> splitBody(QByteArrayView bytes)
{
    qsizetype at = 0;
    qsizetype sectionLine = -1, linesStart = -1;
    while (at < bytes.size()) {
        qsizetype eol = bytes.indexOf('\n', at);
        const qsizetype next = eol < 0 ? bytes.size() : eol + 1;
        QByteArrayView line = bytes.sliced(at, (eol < 0 ? bytes.size() : eol) - at);
        if (line.endsWith('\r'))
            line.chop(1);
        if (sameNameIgnoringCase(line, "[Content]")) {
            sectionLine = at;
            linesStart = next;
            break;
        }
        at = next;
    }
    if (sectionLine < 0)
        return std::nullopt;
    // The next section line; "[" is rare in text, so looking for it alone is quickest.
    qsizetype end = bytes.size();
    for (const char* p = bytes.data() + linesStart; p < bytes.data() + bytes.size(); ++p) {
        p = static_cast<const char*>(std::memchr(p, '[', size_t(bytes.data() + bytes.size() - p)));
        if (!p)
            break;
        if (p[-1] == '\n') {
            end = p - bytes.data();
            break;
        }
    }
    const QByteArrayView after = bytes.sliced(end);
    // A second body section would be merged by the engine: leave that to it.
    for (qsizetype hit = -1; (hit = after.indexOf('[', hit + 1)) >= 0;) {
        if (hit > 0 && after[hit - 1] != '\n')
            continue;
        if (after.sliced(hit).startsWith("[") && after.sliced(hit, std::min<qsizetype>(9, after.size() - hit))
                                                      .compare("[Content]", Qt::CaseInsensitive) == 0)
            return std::nullopt;
    }
    return TBodySplit{bytes.first(sectionLine), bytes.sliced(linesStart, end - linesStart), after};
}

// Walks the lines of the body section: count() for "Count=", line(number, value) for a
// numbered line, other(line) for any other key. False at a line the engine would read
// differently than this does (a leading blank, a key with no "=").
template <typename Count, typename Line, typename Other>
bool walkBody(QByteArrayView lines, Count count, Line line, Other other)
{
    const char* p = lines.data();
    const char* const end = p + lines.size();
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!eol)
            eol = end;
        QByteArrayView text(p, eol - p);
        if (text.endsWith('\r'))
            text.chop(1);
        p = eol + 1;
        if (text.isEmpty())
            continue;
        if (text.front() >= '1' && text.front() <= '9') {
            qint64 n = 0;
            qsizetype i = 0;
            while (i < text.size() && i < 11 && text[i] >= '0' && text[i] <= '9')
                n = n * 10 + (text[i++] - '0');
            if (i < text.size() && text[i] == '=') {
                if (!line(n, text.sliced(i + 1)))
                    return false;
                continue;
            }
        }
        if (text.startsWith("Count=")) {
            bool ok = false;
            const qint64 c = text.sliced(6).toLongLong(&ok);
            if (!ok || !count(c))
                return false;
            continue;
        }
        if (text.front() == ' ' || text.front() == '\t' || text.front() == ';' || !text.contains('='))
            return false;
        other(text);
    }
    return true;
}

QByteArray joinedOutside(const TBodySplit& split)
{
    QByteArray rest;
    rest.reserve(split.Before.size() + split.After.size());
    rest.append(split.Before).append(split.After);
    return rest;
}

} // namespace

QByteArray WrenFileBytes(TBigIniFile& ini, const QByteArray& text)
{
    // Keys of the body section other than its count and lines stay, after the lines.
    QByteArray extras;
    if (const int si = ini.Sections.IndexOf(QByteArrayView(kContent)); si >= 0) {
        const TIniSection& s = ini.Sections[si];
        s.ForEachPosition([&](int pos, QByteArrayView line) {
            const auto key = s.Key(pos);
            if (!key || *key == QByteArrayView("Count") || isLineNumber(*key))
                return;
            extras.append(line.data(), line.size()).append("\r\n");
        });
        ini.EraseSection(kContent);
    }
    QByteArray out = ini.ToBytes();
    appendBody(out, text, extras);
    return out;
}

std::optional<TWrenFast> ReadWrenFast(const QByteArray& fileBytes, const QString& defaultAuthor)
{
    const std::optional<TBodySplit> split = splitBody(fileBytes);
    if (!split)
        return std::nullopt;
    TWrenFast out;
    qint64 count = -1, expected = 1;
    out.Body.reserve(split->Lines.size());
    const bool plain = walkBody(
        split->Lines, [&](qint64 c) { return count < 0 ? (count = c, true) : false; },
        [&](qint64 n, QByteArrayView value) {
            if (n != expected)
                return false;
            if (n > 1)
                out.Body.append('\n');
            out.Body.append(value);
            ++expected;
            return true;
        },
        [](QByteArrayView) {});
    if (!plain || count != expected - 1)
        return std::nullopt;
    TBigIniFile ini{QString()};
    ini.LoadFromBytes(joinedOutside(*split));
    out.Header = ReadWrenHeader(ini, defaultAuthor);
    return out;
}

std::optional<TWrenFastParts> WrenFastParts(const QByteArray& fileBytes, const TWrenTextData& header)
{
    const std::optional<TBodySplit> split = splitBody(fileBytes);
    if (!split)
        return std::nullopt;
    TWrenFastParts parts;
    qint64 counts = 0;
    const bool plain = walkBody(
        split->Lines, [&](qint64) { return ++counts == 1; }, [](qint64, QByteArrayView) { return true; },
        [&](QByteArrayView line) { parts.Extras.append(line).append("\r\n"); });
    if (!plain)
        return std::nullopt;
    TBigIniFile ini{QString()};
    ini.LoadFromBytes(joinedOutside(*split));
    WriteWrenHeader(ini, header);
    parts.Head = ini.ToBytes();
    return parts;
}

std::optional<QByteArray> WrenFileBytesFast(const QByteArray& fileBytes, const TWrenTextData& header,
                                            const QByteArray& text)
{
    std::optional<TWrenFastParts> parts = WrenFastParts(fileBytes, header);
    if (!parts)
        return std::nullopt;
    QByteArray out = std::move(parts->Head);
    appendBody(out, text, parts->Extras);
    return out;
}

TWrenFastParts NewWrenFastParts(const TWrenTextData& header)
{
    TBigIniFile ini{QString()};
    WriteWrenHeader(ini, header);
    return {ini.ToBytes(), QByteArray()};
}

namespace {

// The new file in pieces of whole lines, each handed to `sink`; stops when the sink fails.
template <typename Sink>
bool writeWrenPieces(const TWrenFastParts& parts, const QByteArray& text, Sink sink)
{
    const qsizetype lines = lineCount(text);
    if (!sink(parts.Head))
        return false;
    QByteArray piece = bodyHead(lines);
    TLineNumber number;
    const char* p = text.constData();
    const char* const end = p + text.size();
    // Pieces of about a megabyte keep the writes large and the memory small.
    constexpr qsizetype kLinesPerPiece = 16384;
    for (qsizetype done = 0; done < lines; done += kLinesPerPiece) {
        const qsizetype count = std::min(kLinesPerPiece, lines - done);
        p = appendLines(piece, p, end, count, number, count * 96);
        if (!sink(piece))
            return false;
        piece.truncate(0);   // keeps its room for the next piece
    }
    piece.append(parts.Extras).append("\r\n");
    return sink(piece);
}

// Each line's zero-padded blocks encrypted in `block` (reused) and appended as Base64 with CR LF.
void appendEncryptedLines(QByteArray& out, QByteArrayView lines, const TCipherKey& cipher, QByteArray& block)
{
    forEachLine(lines, [&](QByteArrayView line) {
        if (!line.isEmpty()) {
            const qsizetype padded = (line.size() + 7) / 8 * 8;
            block.resize(padded);
            std::memcpy(block.data(), line.data(), size_t(line.size()));
            std::memset(block.data() + line.size(), 0, size_t(padded - line.size()));
            cipher.EncryptBlocksInPlace(block);
            appendBase64(out, block);
        }
        out.append("\r\n");
        return true;
    });
}

} // namespace

bool WriteWrenFile(QIODevice& out, const TWrenFastParts& parts, const QByteArray& text)
{
    return writeWrenPieces(parts, text, [&](const QByteArray& piece) {
        if (out.write(piece) != piece.size())
            return false;
        StartWriteBack(out);
        return true;
    });
}

bool WriteEncryptedWrenFile(QIODevice& out, const TWrenFastParts& parts, const QByteArray& text,
                            const QString& password)
{
    if (password.isEmpty())
        throw EPassphraseError();
    const TCipherKey cipher(password.toUtf8());
    // Lines are encrypted each on its own, so two pieces go through the cipher at once: every
    // other piece on a second thread, written out in order.
    auto encrypt = [&cipher](const QByteArray& piece) {
        QByteArray cipherText, block;
        cipherText.reserve(piece.size() / 3 * 4 + piece.size() / 4 + 64);
        appendEncryptedLines(cipherText, piece, cipher, block);
        return cipherText;
    };
    auto put = [&out](const QByteArray& cipherText) {
        if (out.write(cipherText) != cipherText.size())
            return false;
        StartWriteBack(out);
        return true;
    };
    std::future<QByteArray> earlier;
    const bool written = writeWrenPieces(parts, text, [&](const QByteArray& piece) {
        if (!earlier.valid()) {
            earlier = std::async(std::launch::async, encrypt, QByteArray(piece.constData(), piece.size()));
            return true;
        }
        const QByteArray later = encrypt(piece);
        return put(earlier.get()) && put(later);
    });
    // A piece still on its way out; waited for also when the writing failed.
    const bool rest = !earlier.valid() || put(earlier.get());
    return written && rest;
}

TWrenFileForm WrenFileFormOf(const QByteArray& fileBytes)
{
    if (fileBytes.isEmpty())
        return TWrenFileForm::Empty;
    bool plain = false;
    forEachLine(fileBytes, [&](QByteArrayView first) {
        plain = isHeaderLine(first);
        return false;
    });
    return plain ? TWrenFileForm::Plain : TWrenFileForm::Encrypted;
}

bool WrenFileIsEmpty(const QByteArray& fileBytes)
{
    return WrenFileFormOf(fileBytes) == TWrenFileForm::Empty;
}

bool IsEncryptedWrenFile(const QByteArray& fileBytes)
{
    return WrenFileFormOf(fileBytes) == TWrenFileForm::Encrypted;
}

QByteArray EncryptWrenFile(const QByteArray& iniBytes, const QString& password)
{
    if (password.isEmpty())
        throw EPassphraseError();
    const TCipherKey cipher(password.toUtf8());
    QByteArray out, block;
    // Base64 of padded blocks: about four thirds of the text, plus the line ends.
    out.reserve(iniBytes.size() / 3 * 4 + iniBytes.size() / 4 + 64);
    appendEncryptedLines(out, iniBytes, cipher, block);
    return out;
}

std::optional<QByteArray> DecryptWrenFile(const QByteArray& fileBytes, const QString& password)
{
    // No password can have made a cipher text, and the cipher refuses an empty one.
    if (password.isEmpty())
        return std::nullopt;
    const TCipherKey cipher(password.toUtf8());
    QByteArray out;
    out.reserve(fileBytes.size());
    QByteArray block;   // one line's blocks, reused
    bool first = true;
    const bool whole = forEachLine(fileBytes, [&](QByteArrayView line) {
        if (line.isEmpty()) {
            if (first)
                return false;
            out.append("\r\n");
            return true;
        }
        if (!isCipherLine(line))
            return false;
        decodeBase64(line, block);   // whole blocks: the line was checked above
        cipher.DecryptBlocksInPlace(block);
        // Only the zero padding of the last block goes: blanks at the end are the text's own.
        qsizetype end = block.size();
        while (end > 0 && block.size() - end < 7 && block[end - 1] == '\0')
            --end;
        const QByteArrayView plain(block.constData(), end);
        if (first && !isHeaderLine(plain))
            return false;
        first = false;
        out.append(plain);
        out.append("\r\n");
        return true;
    });
    if (!whole || first)
        return std::nullopt;
    return out;
}

} // namespace penwell
