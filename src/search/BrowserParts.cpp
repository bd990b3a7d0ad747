/*
 * Turns the browser pane's combo box texts into values the file models can use: a drive item into
 * a folder path, a filter entry into wildcard patterns. The functions keep no state between calls,
 * and the output of FilterMask is meant as the input of MaskPatterns.
 */
#include "BrowserParts.h"

#include <QRegularExpression>

namespace penwell {

QString DriveRoot(const QString& item)
{
    static const char* const labels[] = {"- Floppy Drive", "- Fixed Drive", "- Network Drive", "- CD-ROM Drive",
                                         "- RAM Disk"};
    QString root = item.trimmed();
    for (const char* label : labels)
        if (root.endsWith(QLatin1String(label))) {
            root.chop(qsizetype(qstrlen(label)));
            break;
        }
    return root.trimmed();
}

QString FilterMask(const QString& entry)
{
    const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
    const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
    // Without a closed pair of brackets the entire entry is the mask; otherwise the last pair
    // counts, so "Code (old) (*.c)" gives "*.c".
    if (open < 0 || close < open)
        return entry.trimmed();
    return entry.mid(open + 1, close - open - 1).trimmed();
}

QStringList MaskPatterns(const QString& mask)
{
    QStringList patterns;
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    for (QString m : mask.split(separators, Qt::SkipEmptyParts)) {
        m = m.trimmed();
        if (m == QLatin1String("*.*") || m == QLatin1String("*"))
            return {QStringLiteral("*")};
        QString p;
        for (const QChar c : std::as_const(m)) {
            const QChar lower = c.toLower(), upper = c.toUpper();
            // A cased letter becomes a set of both forms, so "*.c" turns into "*.[cC]". A literal
            // bracket is put in a set of its own, or it would open or close one.
            if (lower != upper)
                p += QLatin1Char('[') + lower + upper + QLatin1Char(']');
            else if (c == QLatin1Char('[') || c == QLatin1Char(']'))
                p += QLatin1Char('[') + c + QLatin1Char(']');
            else
                p += c;
        }
        if (!patterns.contains(p))
            patterns << p;
    }
    return patterns;
}

} // namespace penwell
