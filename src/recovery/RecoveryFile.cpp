/*
 * Turns a recovery record into the bytes of one file and back. Writing puts the fields through the
 * INI engine and frames the result between the magic line and the body line, with the raw body
 * last. Reading goes the other way in one pass, from the outer frame to the header fields to the
 * body's length and hash, and stops at the first thing that fails, so a caller gets either a whole
 * record or a reason. Both directions share the constants and the kind table, and each text helper
 * has a counterpart that must change with it.
 */
#include "RecoveryFile.h"

#include "uBigIni.h"

#include <QCryptographicHash>

#include <algorithm>
#include <array>
#include <limits>

namespace penwell {

namespace {

// Compared byte for byte, line break included, so changing the number here makes parse() refuse
// files written with the old one.
const QByteArray kMagic = "PenwellRecovery 1\r\n";
// The leading line break both ends the last header line and ties the marker to the start of a
// line.
const QByteArray kBodyLine = "\r\n[Body]\r\n";
const char* const kSection = "Recovery";
// A header is a few hundred bytes; anything far larger is not one of ours.
constexpr qsizetype kMaxHeader = 64 * 1024;

struct TKindName {
    TRecoveryKind Kind;
    const char* Name;
};
// Serves both directions. A kind left out of the table would be written with an empty name, which
// matches no row when read back.
constexpr std::array<TKindName, 6> kKinds{{{TRecoveryKind::Plain, "plain"},
                                           {TRecoveryKind::Source, "source"},
                                           {TRecoveryKind::Rich, "rich"},
                                           {TRecoveryKind::Wren, "wren"},
                                           {TRecoveryKind::Sectioned, "sectioned"},
                                           {TRecoveryKind::Boiler, "boiler"}}};

// Paths and names may hold line breaks, which an INI value cannot.
QByteArray escaped(const QString& text)
{
    // Letters, digits and the characters listed stay readable; the rest becomes %XX, so "a\nb" is
    // kept as "a%0Ab". The percent sign itself is always encoded, which lets unescaped() restore
    // the exact text.
    return text.toUtf8().toPercentEncoding("/ ._-~()[]{},:+@");
}

QString unescaped(const QByteArray& value)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
}

const char* lineEndName(TLineEnd end)
{
    switch (end) {
    case TLineEnd::CRLF:
        return "CRLF";
    case TLineEnd::CR:
        return "CR";
    case TLineEnd::LF:
        break;
    }
    return "LF";
}

std::optional<TLineEnd> lineEndFromName(QByteArrayView name)
{
    if (name == "LF")
        return TLineEnd::LF;
    if (name == "CRLF")
        return TLineEnd::CRLF;
    if (name == "CR")
        return TLineEnd::CR;
    return std::nullopt;
}

QByteArray stampText(const TDiskStamp& s)
{
    return QByteArray::number(s.Exists ? 1 : 0) + ':' + QByteArray::number(s.Device) + ':' +
           QByteArray::number(s.Inode) + ':' + QByteArray::number(s.Size) + ':' + QByteArray::number(s.MTimeNs);
}

std::optional<TDiskStamp> stampFromText(const QByteArray& text)
{
    // Empty parts are kept by the split, so "1::3:4:5" still has five parts and is refused because
    // the second is no number.
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 5)
        return std::nullopt;
    bool ok[5] = {};
    TDiskStamp s;
    const int exists = parts[0].toInt(&ok[0]);
    s.Device = parts[1].toULongLong(&ok[1]);
    s.Inode = parts[2].toULongLong(&ok[2]);
    // Signed, since the stamp of a file that does not exist may carry a size of -1.
    s.Size = parts[3].toLongLong(&ok[3]);
    s.MTimeNs = parts[4].toLongLong(&ok[4]);
    for (const bool b : ok)
        if (!b)
            return std::nullopt;
    if (exists != 0 && exists != 1)
        return std::nullopt;
    s.Exists = exists == 1;
    return s;
}

QByteArray hashOf(QByteArrayView body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
}

TRecoveryParse refused(const QString& why)
{
    return {std::nullopt, why};
}

// Reads a required number: a missing key gives empty text, which does not convert and so fails
// like a value out of range. `out` is written only on success.
bool readInt(const TBigIniFile& ini, const char* key, qint64 low, qint64 high, qint64& out)
{
    const QByteArray text = ini.ReadString(kSection, key, QByteArray()).trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < low || value > high)
        return false;
    out = value;
    return true;
}

TRecoveryParse parse(const QByteArray& bytes)
{
    if (!bytes.startsWith(kMagic))
        return refused(QStringLiteral("not a recovery file of this version"));
    // The search starts on the magic line's own line break, so a body line directly after it is
    // found too. The first match ends the header; the same bytes later on belong to the body.
    const qsizetype bodyLine = bytes.indexOf(kBodyLine, kMagic.size() - 2);
    if (bodyLine < 0 || bodyLine > kMaxHeader)
        return refused(QStringLiteral("no body, or a header too long"));
    TBigIniFile ini{QString()};
    try {
        // The 2 keeps the line break that ends the last header line. With the 19-byte magic and a
        // body line found at 100, the header is the 83 bytes from 19 to 101.
        ini.LoadFromBytes(bytes.mid(kMagic.size(), bodyLine + 2 - kMagic.size()));
    } catch (const std::exception&) {
        return refused(QStringLiteral("unreadable header"));
    }
    TRecoveryData d;
    const std::optional<TRecoveryKind> kind = RecoveryKindFromName(ini.ReadString(kSection, "Kind", QByteArray()));
    if (!kind)
        return refused(QStringLiteral("unknown kind"));
    d.Kind = *kind;
    d.Path = unescaped(ini.ReadString(kSection, "Path", QByteArray()));
    d.Time = QDateTime::fromString(QString::fromLatin1(ini.ReadString(kSection, "Time", QByteArray())), Qt::ISODate);
    if (!d.Time.isValid())
        return refused(QStringLiteral("no valid time"));
    // Shared by the numeric fields below; each range fits the field it goes to, so the casts lose
    // nothing.
    qint64 n = 0;
    if (!readInt(ini, "CaretLine", 0, std::numeric_limits<qint32>::max(), n))
        return refused(QStringLiteral("no valid caret"));
    d.CaretLine = qint32(n);
    if (!readInt(ini, "CaretColumn", 0, std::numeric_limits<qint32>::max(), n))
        return refused(QStringLiteral("no valid caret"));
    d.CaretColumn = qint32(n);
    if (!readInt(ini, "Highlighter", -1, 64, n))
        return refused(QStringLiteral("no valid highlighter"));
    d.Highlighter = qint32(n);
    if (!readInt(ini, "Entry", -1, std::numeric_limits<qint32>::max(), n))
        return refused(QStringLiteral("no valid entry"));
    d.Entry = qint32(n);
    d.EntryName = unescaped(ini.ReadString(kSection, "EntryName", QByteArray()));
    const QByteArray encoding = ini.ReadString(kSection, "Encoding", "UTF-8").trimmed();
    if (encoding.isEmpty() || encoding.size() > 64)
        return refused(QStringLiteral("no valid encoding"));
    d.Format.Encoding = encoding;
    d.Format.Bom = ini.ReadBool(kSection, "Bom", false);
    const std::optional<TLineEnd> end = lineEndFromName(ini.ReadString(kSection, "LineEnd", "LF").trimmed());
    if (!end)
        return refused(QStringLiteral("no valid line end"));
    d.Format.LineEnd = *end;
    // The default stands for a file that does not exist and passes stampFromText() like any
    // written stamp.
    const std::optional<TDiskStamp> stamp = stampFromText(ini.ReadString(kSection, "Stamp", "0:0:0:-1:0").trimmed());
    if (!stamp)
        return refused(QStringLiteral("no valid file stamp"));
    d.Stamp = *stamp;
    d.Encrypted = ini.ReadBool(kSection, "Encrypted", false);
    if (d.Encrypted && d.Kind != TRecoveryKind::Wren)
        return refused(QStringLiteral("only Penwell text is kept encrypted"));
    const qsizetype bodyStart = bodyLine + kBodyLine.size();
    if (!readInt(ini, "BodySize", 0, std::numeric_limits<qint64>::max(), n))
        return refused(QStringLiteral("no valid body size"));
    // Must match exactly: a file cut short and one with extra bytes at the end are both refused,
    // before the cost of hashing.
    if (n != bytes.size() - bodyStart)
        return refused(QStringLiteral("the body is not as long as the header says"));
    const QByteArrayView body(bytes.constData() + bodyStart, bytes.size() - bodyStart);
    // The view hashes the body in place; it is copied only once the hash agrees. Lower-casing the
    // stored text matches the digits hashOf() produces.
    if (hashOf(body) != ini.ReadString(kSection, "BodyHash", QByteArray()).trimmed().toLower())
        return refused(QStringLiteral("the body is damaged"));
    d.Body = body.toByteArray();
    return {std::move(d), {}};
}

} // namespace

QString RecoveryKindName(TRecoveryKind kind)
{
    for (const TKindName& k : kKinds)
        if (k.Kind == kind)
            return QString::fromLatin1(k.Name);
    return {};
}

std::optional<TRecoveryKind> RecoveryKindFromName(QByteArrayView name)
{
    // Surrounding blanks are ignored but case counts: " rich " is found, "Rich" is not.
    for (const TKindName& k : kKinds)
        if (name.trimmed() == k.Name)
            return k.Kind;
    return std::nullopt;
}

// Builds the whole file in memory. The size and hash are taken from the same Body that is appended
// at the end, so parse() finds them in agreement.
QByteArray RecoveryFileBytes(const TRecoveryData& d)
{
    TBigIniFile ini{QString()};
    ini.WriteString(kSection, "Kind", RecoveryKindName(d.Kind));
    ini.WriteString(kSection, "Path", escaped(d.Path));
    ini.WriteString(kSection, "Time", d.Time.toUTC().toString(Qt::ISODateWithMs));
    // A negative caret is kept as 0, because parse() refuses a file with anything lower.
    ini.WriteInteger(kSection, "CaretLine", std::max(0, d.CaretLine));
    ini.WriteInteger(kSection, "CaretColumn", std::max(0, d.CaretColumn));
    ini.WriteInteger(kSection, "Highlighter", d.Highlighter);
    ini.WriteString(kSection, "Encoding", d.Format.Encoding);
    ini.WriteBool(kSection, "Bom", d.Format.Bom);
    ini.WriteString(kSection, "LineEnd", lineEndName(d.Format.LineEnd));
    ini.WriteInteger(kSection, "Entry", d.Entry);
    ini.WriteString(kSection, "EntryName", escaped(d.EntryName));
    ini.WriteString(kSection, "Stamp", stampText(d.Stamp));
    ini.WriteBool(kSection, "Encrypted", d.Encrypted);
    ini.WriteString(kSection, "BodySize", QByteArray::number(d.Body.size()));
    ini.WriteString(kSection, "BodyHash", hashOf(d.Body));
    QByteArray header = ini.ToBytes();
    // kBodyLine brings its own line break, so those the INI text ends with are dropped to leave no
    // blank lines before the marker.
    while (header.endsWith("\r\n"))
        header.chop(2);
    QByteArray out;
    // Sized up front so that a large body is not moved again as the parts are appended.
    out.reserve(kMagic.size() + header.size() + kBodyLine.size() + d.Body.size());
    out += kMagic;
    out += header;
    out += kBodyLine;
    out += d.Body;
    return out;
}

TRecoveryParse ParseRecoveryFile(const QByteArray& bytes)
{
    return parse(bytes);
}

} // namespace penwell
