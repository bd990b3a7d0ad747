#pragma once

// Turns the bytes of a plain text file into editor text and back without loss: an unchanged
// document saves byte for byte as it was read.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace penwell {

enum class TLineEnd { LF, CRLF, CR };

struct TTextFormat {
    // Found on reading: "UTF-8", "ISO-8859-1" (every byte one character; what a file that is
    // not UTF-8 reads as), or "UTF-16LE"/"UTF-16BE" for files that start with that byte-order
    // mark. Chosen by the user: any name the converters know ("windows-1252", "KOI8-R", ...).
    QByteArray Encoding = "UTF-8";
    // The file starts with a byte-order mark in the UTF form (EF BB BF for UTF-8; also for an
    // encoding without a mark of its own, whose file began with those three bytes).
    bool Bom = false;
    TLineEnd LineEnd = TLineEnd::LF;   // the file's dominant line end; LF when it has none

    // Only for a file whose line ends are mixed: one byte per line break, in order, 'n' (LF),
    // 'w' (CR LF) or 'r' (CR). Written back while the text has the same number of breaks
    // (so an unchanged or in-line edited text keeps its bytes); otherwise every break is
    // written as LineEnd.
    QByteArray MixedLineEnds;
};

// The code point at `i` of an editor text, and how many UTF-16 units it takes (a lone
// surrogate is a code point of its own).
inline char32_t CodePointAt(QStringView s, qsizetype i, qsizetype& units)
{
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    units = 1;
    return c.unicode();
}

struct TDecodedText {
    QString Text;   // line breaks are "\n" only
    TTextFormat Format;
};

TDecodedText DecodeText(const QByteArray& bytes);

// Reads the bytes as `encoding`, whatever they look like; a leading byte-order mark of that
// encoding is taken as the mark. None when the bytes are not valid in it (or the name is
// unknown): nothing is replaced.
std::optional<TDecodedText> DecodeTextAs(const QByteArray& bytes, const QByteArray& encoding);

// The byte-order mark of a UTF encoding; empty for the others.
QByteArray BomOf(const QByteArray& encoding);

// True when `encoding` holds every character of `text` and gives it back unchanged.
bool CanEncode(const QString& text, const QByteArray& encoding);

// For valid UTF-8 (a byte-order mark allowed): the format DecodeText would find, without
// decoding the text, so that the bytes can go to an editor as they are. None otherwise.
std::optional<TTextFormat> DetectUtf8Format(QByteArrayView bytes);

// Any of "\n", "\r\n" or "\r" in `text` counts as one line break. Never lossy: a text that
// the encoding cannot hold is written as UTF-8 instead (and so is an unknown encoding);
// `written`, when given, receives the format that was actually used, for the caller to keep.
// Callers that must not switch ask CanEncode first.
QByteArray EncodeText(const QString& text, const TTextFormat& format, TTextFormat* written = nullptr);

} // namespace penwell
