#pragma once

// The Wren text document (".wrenTXT"): an INI file with a "Header" section of document
// properties and a "Content" section holding the body as a numbered list. The encrypted form
// is the same INI text with each line encrypted on its own. Everything here works on bytes in
// memory, so the plaintext of an encrypted document never has to reach the disk.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace penwell {

class TBigIniFile;

struct TWrenTextData {
    QString Title, Author, Subject, Email, Website, Category;
    bool Encrypt = false;
    qint32 WordCountGoal = 0, WordCountCurrent = 0, Pos = 1;
    bool RichPenwell = false;
    // One item per line, without line ends; when RichPenwell is set, the lines of RTF text.
    QStringList Content;
};

// Missing keys take their defaults; Author defaults to `defaultAuthor`. Pos is returned as
// stored, for the caller to clamp. A damaged "Count" yields no more lines than are stored.
TWrenTextData ReadWrenText(const TBigIniFile& ini, const QString& defaultAuthor);
// The same pieces apart, for the window: the header alone (Content left empty), and the body
// as the editors hold it (UTF-8, lines joined by "\n"), without a string per line.
TWrenTextData ReadWrenHeader(const TBigIniFile& ini, const QString& defaultAuthor);
// `stored`, when given, receives the number of lines read (the body ends at the last line
// stored), to compare with the count the file gives.
QByteArray ReadWrenBody(const TBigIniFile& ini, qint32* stored = nullptr);
qint32 WrenBodyCount(const TBigIniFile& ini);
// Writes the header keys in their fixed order, then the body; sections and keys it does not
// write are left as they are. A line break inside a header value becomes a blank, as a value
// cannot span lines.
void WriteWrenText(TBigIniFile& ini, const TWrenTextData& data);
void WriteWrenHeader(TBigIniFile& ini, const TWrenTextData& data);
void WriteWrenBody(TBigIniFile& ini, const QByteArray& text);
// The file bytes of `ini` with `text` (the editor's text, lines joined by "\n") as its body,
// written straight out rather than as a list of every line. The body section goes last; keys
// of it that are not lines are kept.
QByteArray WrenFileBytes(TBigIniFile& ini, const QByteArray& text);

// The same two paths straight on a file's bytes, for big documents: only the sections around
// the body go through the engine. None when the file is not in the plain shape these expect
// (one body section, lines numbered 1 to Count in order); the engine's way then decides.
struct TWrenFast { TWrenTextData Header; QByteArray Body; };
std::optional<TWrenFast> ReadWrenFast(const QByteArray& fileBytes, const QString& defaultAuthor);
std::optional<QByteArray> WrenFileBytesFast(const QByteArray& fileBytes, const TWrenTextData& header,
                                            const QByteArray& text);
// The same in two steps, so that a big body goes to the file in pieces and the whole new
// file never stands in memory: the file up to the body section with `header` written into
// it, and the body section's other keys; then the writing itself.
struct TWrenFastParts { QByteArray Head, Extras; };
std::optional<TWrenFastParts> WrenFastParts(const QByteArray& fileBytes, const TWrenTextData& header);
bool WriteWrenFile(QIODevice& out, const TWrenFastParts& parts, const QByteArray& text);
// The parts of a file that holds nothing but `header`, for a file written from scratch.
TWrenFastParts NewWrenFastParts(const TWrenTextData& header);
// The same file encrypted line by line as it goes out, so neither the whole plain text nor the
// whole cipher text stands in memory. Throws EPassphraseError for an empty password.
bool WriteEncryptedWrenFile(QIODevice& out, const TWrenFastParts& parts, const QByteArray& text,
                            const QString& password);

enum class TWrenFileForm { Empty, Plain, Encrypted };
// Plain when the first line, lower-cased, is exactly "[header]"; Empty when there are no lines.
TWrenFileForm WrenFileFormOf(const QByteArray& fileBytes);
bool WrenFileIsEmpty(const QByteArray& fileBytes);
bool IsEncryptedWrenFile(const QByteArray& fileBytes);   // false for an empty file

// Each line of the INI text becomes its cipher line (an empty line stays empty), each ended by
// CR LF. Throws EPassphraseError for an empty password.
QByteArray EncryptWrenFile(const QByteArray& iniBytes, const QString& password);
// The INI text back, lines ended by CR LF; nothing when a line is not Base64 of whole blocks,
// or when the first line does not come out as the "[Header]" line (a wrong password).
std::optional<QByteArray> DecryptWrenFile(const QByteArray& fileBytes, const QString& password);

} // namespace penwell
