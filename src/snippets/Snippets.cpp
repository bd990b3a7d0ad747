/*
 * Turns snippet folders, typed names and file contents into plain values, with failures returned
 * as a state or a message instead of being shown. A typed name becomes a path below the snippet
 * folder, a file becomes text plus the format needed to write it back, and edited text becomes
 * bytes again. SnipInsertText sets the line ends both for inserting and for saving, so the two
 * agree.
 */
#include "Snippets.h"

#include "uSystem.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace penwell {

QList<TSnipEntry> ListSnips(const QString& folder, const QString& ext, int image)
{
    QList<TSnipEntry> out;
    if (folder.isEmpty())
        return out;   // an empty path would list the current folder
    const QString base = AddTrailingBackslash(folder);
    // The iterator knows each entry's type from the directory itself, so nothing is stat'ed.
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString name = it.nextFileInfo().fileName();
        // The name must be longer than the extension, so a file called just ".snp" is not listed
        // with an empty name. "Note.SNP" gives the name "Note" and keeps its own spelling in the
        // path.
        if (name.size() > ext.size() && name.endsWith(ext, Qt::CaseInsensitive))
            out.append({name.left(name.size() - ext.size()), base + name, image});
    }
    return out;
}

void SortSnips(QList<TSnipEntry>& entries)
{
    std::sort(entries.begin(), entries.end(), [](const TSnipEntry& a, const TSnipEntry& b) {
        // std::sort is not stable, so "Sig" and "sig", equal here, need the path to settle their
        // order.
        const int byName = a.Name.compare(b.Name, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.FileName < b.FileName;
    });
}

// For example, "mail\reply.txt" becomes "mail/reply.txt", splits into "mail" and "reply.txt",
// loses ".txt" and ends as "mail/reply.snp" below `folder`. Only the last dot counts: "a.b.c"
// gives "a.b.snp".
TSnipName SnipFileName(const QString& folder, const QString& answer)
{
    QString typed = answer;
    // A name typed the Windows way still means folders below the snippet folder.
    typed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const auto refuse = [&](const QString& why) { return TSnipName{QString(), why + QStringLiteral(":\n\r") + answer}; };
    if (std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
        return refuse(QStringLiteral("A snippet name cannot hold control characters"));
    // This must come before the split, which skips empty parts and would quietly turn "/etc/x"
    // into "etc/x" below the folder.
    if (typed.startsWith(QLatin1Char('/')))
        return refuse(QStringLiteral("A snippet stays inside the snippet folder; this name leads out of it"));
    QStringList parts;
    for (const QString& part : typed.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return refuse(QStringLiteral("A snippet stays inside the snippet folder; this name leads out of it"));
        if (part != QLatin1String("."))
            parts << part;
    }
    if (!parts.isEmpty()) {
        QString& last = parts.last();
        const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            last.truncate(dot);
    }
    // A name that ends at a folder ("a/", "a/.") names no file.
    const QString lastTyped = typed.section(QLatin1Char('/'), -1);
    // `parts` has lost empty and "." pieces, so the typed ending is tested as well. The trimmed
    // test catches names that were all extension, such as ".txt".
    if (lastTyped.isEmpty() || lastTyped == QLatin1String(".") || parts.isEmpty() || parts.last().trimmed().isEmpty())
        return refuse(QStringLiteral("That is not a snippet name"));
    return {AddTrailingBackslash(folder) + parts.join(QLatin1Char('/')) + QStringLiteral(".snp"), QString()};
}

TSnipText ReadSnip(const QString& path, qint64 limit)
{
    // The state starts as Missing, so a return that sets nothing reports the file as gone.
    TSnipText out;
    const QFileInfo info(path);
    if (!info.exists())
        return out;
    // Folders, pipes and devices stop here, before open(), which could block on a pipe.
    if (!info.isFile()) {
        out.State = TSnipText::Unreadable;
        out.Error = QStringLiteral("It is not a file.");
        return out;
    }
    if (info.size() > limit) {
        out.State = TSnipText::TooLarge;
        return out;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // The file can vanish between the first check and open(); it then stays Missing rather
        // than Unreadable.
        if (QFileInfo::exists(path)) {
            out.State = TSnipText::Unreadable;
            out.Error = f.errorString();
        }
        return out;
    }
    // The file may have grown since it was measured: never read more than the limit.
    const QByteArray bytes = f.read(limit + 1);
    // read() gives an empty array on failure, which would otherwise pass for an empty snippet.
    if (f.error() != QFileDevice::NoError) {
        out.State = TSnipText::Unreadable;
        out.Error = f.errorString();
        return out;
    }
    // The one extra byte requested tells a full file from an oversized one: at 4194304 bytes it
    // passes, at 4194305 it is too large.
    if (bytes.size() > limit) {
        out.State = TSnipText::TooLarge;
        return out;
    }
    TDecodedText decoded = DecodeText(bytes);
    // The test is on decoded text because some encodings use zero bytes within ordinary
    // characters.
    if (decoded.Text.contains(QChar(0))) {
        out.State = TSnipText::NotText;
        return out;
    }
    out.State = TSnipText::Ok;
    out.Text = std::move(decoded.Text);
    out.Format = decoded.Format;
    return out;
}

QString SnipReadProblem(const TSnipText& snip, const QString& path)
{
    switch (snip.State) {
    case TSnipText::Unreadable:
        return QStringLiteral("The snippet could not be read:\n\r") + path + QLatin1Char('\n') + snip.Error;
    // The shift turns bytes into megabytes: 4194304 >> 20 is 4. The path is added after arg(), so
    // a "%1" in it is left alone.
    case TSnipText::TooLarge:
        return QStringLiteral("The snippet is too large to use (more than %1 MB):\n\r").arg(kMaxSnipBytes >> 20) + path;
    case TSnipText::NotText:
        return QStringLiteral("The snippet is not text:\n\r") + path;
    case TSnipText::Ok:
    case TSnipText::Missing:
        break;
    }
    return QString();
}

QString SnipInsertText(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString lines = text;
    // CR LF has to shrink first, or its CR would become a second line break. "a\r\nb" goes to
    // "a\nb", gains a final "\n" and ends as "a\r\nb\r\n". Running the result through again
    // changes nothing.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!lines.endsWith(QLatin1Char('\n')))
        lines += QLatin1Char('\n');
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return lines;
}

QByteArray SnipFileBytes(const QString& text, const TTextFormat& format)
{
    // Works on a copy: the line ends recorded in the caller's format are replaced by CR LF, and
    // its other settings stay.
    TTextFormat f = format;
    f.LineEnd = TLineEnd::CRLF;
    f.MixedLineEnds.clear();
    return EncodeText(SnipInsertText(text), f);
}

} // namespace penwell
