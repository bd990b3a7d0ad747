#pragma once

// External tools: their definitions in the settings file, and how a tool's parameter line
// becomes the argument list of the program it runs. No shell ever sees a tool's command.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace penwell {

class TBigIniFile;

struct TToolDefinition {
    QString Title;
    QString EXEFilename;
    QString Params;
    QString Directory;   // with a trailing separator; empty: none
    bool Wait = false;
    bool SaveEditor = false;
    bool SaveProject = false;
    bool ReloadEditor = false;
    bool ReloadProject = false;
    bool operator==(const TToolDefinition&) const = default;
};

// "Tool_" followed by the title.
QString ToolSection(const QString& title);
QStringList ReadToolTitles(const TBigIniFile& ini);
void WriteToolTitles(TBigIniFile& ini, const QStringList& titles);
TToolDefinition ReadTool(const TBigIniFile& ini, const QString& section);
void WriteTool(TBigIniFile& ini, const QString& section, const TToolDefinition& tool);
// Position of `title` in `titles`, letter case ignored; -1 when absent.
int FindToolTitle(const QStringList& titles, const QString& title);

// What the macros stand for when a tool runs.
struct TMacroValues {
    QString EditorFile;    // the current document's path; empty when untitled
    QString ProjectFile;   // empty when no project is open
};

// One word of a parameter line: its text and whether any part of it was quoted.
struct TParamWord {
    QString Text;
    bool Quoted = false;
    bool operator==(const TParamWord&) const = default;
};

// Splits a parameter line at blanks. Double or single quotes keep blanks inside one word and
// are dropped; a backslash outside single quotes takes the next character as it is.
QList<TParamWord> SplitParams(const QString& params);

// Replaces "#EditorFile#", "#ProjectFile#", "#ProjectDir#" and "#EditorDir#" (letter case
// ignored, every occurrence) in one pass, so text a macro put in is never read as a macro.
QString ExpandMacros(const QString& text, const TMacroValues& values);

// The program's arguments: the line split first, then the macros expanded inside each word,
// so that a path with blanks, quotes or ";" stays one argument. A word left empty by a macro
// that stands for nothing goes; a quoted one stays as an empty argument.
QStringList ToolArguments(const QString& params, const TMacroValues& values);

// Output of a waited-for tool as kept for the log: the first `limit` bytes only, the rest
// counted. Reading goes on past the limit, so the program never blocks on a full pipe.
class TCappedOutput {
public:
    explicit TCappedOutput(qsizetype limit = 256 * 1024) : m_limit(limit) {}
    void Append(const QByteArray& bytes);
    qint64 Total() const { return m_total; }
    // The kept text, line breaks as "\n", no trailing break; a note when some was left out.
    QString Text() const;

private:
    qsizetype m_limit;
    QByteArray m_kept;
    qint64 m_total = 0;
};

} // namespace penwell
