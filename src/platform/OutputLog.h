#pragma once

// The output log of the search pane: time-stamped lines, newest on top.

#include <QDateTime>
#include <QString>
#include <QStringList>

class QListWidget;
class QWidget;

namespace penwell {

struct TPlatform;

// The line as the log shows it: the local short date and long time (no time at exactly
// midnight), " : " and the message.
QString OutputLine(const QDateTime& when, const QString& message);

class TOutputLog {
public:
    TOutputLog(TPlatform& platform, QWidget* dialogParent, QListWidget* lbOutput);

    void AddOutputLine(const QString& message);
    // Newest first, as shown; a project keeps its log this way.
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    // The pane's clear button: asks first, clears only on Yes.
    void btnClearOutputClick();
    // The pane's save button: the lines, newest first, to a file the user names.
    void btnSaveOutputClick();

private:
    TPlatform& m_platform;
    QWidget* m_parent;
    QListWidget* m_list;
};

} // namespace penwell
