/*
 * Keeps the log in the list widget itself, so the rows on screen are also what a project stores
 * and what a saved file holds. New messages are stamped once, on the way in, and go to row 0;
 * Lines() and SetLines() move finished rows and leave their stamps alone. Clearing and saving go
 * through dialogs first.
 */
#include "OutputLog.h"

#include "uAsk.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uSafeFile.h"
#include "uWarning.h"

#include <QListWidget>
#include <QLocale>

namespace penwell {

QString OutputLine(const QDateTime& when, const QString& message)
{
    const QLocale locale;
    QString stamp = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() != QTime(0, 0)) {
        // The long time format without its time-zone name.
        QString format = locale.timeFormat(QLocale::LongFormat);
        // With the zone letter gone a space is left over: "HH:mm:ss t" becomes "HH:mm:ss ", which
        // trimmed() tidies.
        format.remove(QLatin1Char('t')).remove(QStringLiteral("  "));
        stamp += QLatin1Char(' ') + when.time().toString(format.trimmed());
    }
    return stamp + QStringLiteral(" : ") + message;
}

TOutputLog::TOutputLog(TPlatform& platform, QWidget* dialogParent, QListWidget* lbOutput)
    : m_platform(platform), m_parent(dialogParent), m_list(lbOutput)
{
}

void TOutputLog::AddOutputLine(const QString& message)
{
    m_list->insertItem(0, OutputLine(QDateTime::currentDateTime(), message));
}

QStringList TOutputLog::Lines() const
{
    QStringList lines;
    lines.reserve(m_list->count());
    for (int i = 0; i < m_list->count(); ++i)
        lines << m_list->item(i)->text();
    return lines;
}

void TOutputLog::SetLines(const QStringList& lines)
{
    m_list->clear();
    // Appends in the given order, so a list taken from Lines() comes back with its newest line
    // still on top.
    m_list->addItems(lines);
}

void TOutputLog::btnClearOutputClick()
{
    if (AskYesNo(m_platform.Modal, QStringLiteral("Are you sure?"), m_parent) == mrYes)
        m_list->clear();
}

void TOutputLog::btnSaveOutputClick()
{
    TFileDialogOptions o;
    o.Title = QStringLiteral("Export Output Log to...");
    o.Filter = QStringLiteral("Plain Text Files|*.txt;*.log");
    o.DefaultExt = QStringLiteral(".log");
    const QString path = PromptSaveFile(m_platform.Modal, m_parent, o);
    if (path.isEmpty())
        return;
    QByteArray text;
    // The last line gets its CR LF too: rows "a" and "b" give six bytes, and an empty log gives
    // none.
    for (const QString& line : Lines())
        text += line.toUtf8() + "\r\n";
    QString error;
    if (!WriteFileSafely(path, text, &error))
        ShowWarning(m_platform.Modal, QStringLiteral("Penwell"), error, m_parent);
}

} // namespace penwell
