/*
 * Stores tool definitions in the ini file and turns a tool's parameter line into program
 * arguments. One list holds the titles, and a tool's own section is named after its title, so a
 * rename means a new section. For a run, ToolArguments passes the line through SplitParams and
 * then the words through ExpandMacros, while TCappedOutput gathers what the program prints.
 */
#include "ExternalTools.h"

#include "uBigIni.h"

namespace penwell {

namespace {

const char* const kTools = "Tools";

// Keeps the final slash: "/w/a.txt" gives "/w/", so "#EditorDir#out" becomes "/w/out". A path
// without a slash gives an empty folder, as -1 + 1 takes no characters.
QString folderOf(const QString& path)
{
    if (path.isEmpty())
        return {};
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString ToolSection(const QString& title)
{
    return QStringLiteral("Tool_") + title;
}

QStringList ReadToolTitles(const TBigIniFile& ini)
{
    QStringList titles;
    ini.ReadList(kTools, titles);
    return titles;
}

void WriteToolTitles(TBigIniFile& ini, const QStringList& titles)
{
    ini.WriteList(kTools, titles);
}

TToolDefinition ReadTool(const TBigIniFile& ini, const QString& section)
{
    TToolDefinition t;
    t.Title = ini.ReadText(section, "Title");
    t.EXEFilename = ini.ReadText(section, "EXEFilename");
    t.Params = ini.ReadText(section, "Params");
    t.Directory = ini.ReadText(section, "Directory");
    t.Wait = ini.ReadBool(section, "Wait", false);
    t.SaveEditor = ini.ReadBool(section, "SaveEditor", false);
    t.SaveProject = ini.ReadBool(section, "SaveProject", false);
    t.ReloadEditor = ini.ReadBool(section, "ReloadEditor", false);
    t.ReloadProject = ini.ReadBool(section, "ReloadProject", false);
    return t;
}

void WriteTool(TBigIniFile& ini, const QString& section, const TToolDefinition& t)
{
    ini.WriteString(section, "Title", t.Title);
    ini.WriteString(section, "EXEFilename", t.EXEFilename);
    ini.WriteString(section, "Params", t.Params);
    ini.WriteString(section, "Directory", t.Directory);
    ini.WriteBool(section, "Wait", t.Wait);
    ini.WriteBool(section, "SaveEditor", t.SaveEditor);
    ini.WriteBool(section, "SaveProject", t.SaveProject);
    ini.WriteBool(section, "ReloadEditor", t.ReloadEditor);
    ini.WriteBool(section, "ReloadProject", t.ReloadProject);
}

int FindToolTitle(const QStringList& titles, const QString& title)
{
    for (int i = 0; i < titles.size(); ++i)
        if (SameName(titles[i].toUtf8(), title.toUtf8()))
            return i;
    return -1;
}

QList<TParamWord> SplitParams(const QString& params)
{
    QList<TParamWord> words;
    TParamWord word;
    // Kept apart from the text because "" is a word with no characters.
    bool inWord = false;
    QChar quote;   // the open quote, or null
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QChar c = params[i];
        if (quote.isNull() && c.isSpace()) {
            if (inWord)
                words.append(std::exchange(word, {}));
            inWord = false;
            continue;
        }
        inWord = true;
        // Tested before the quotes, so an escaped quote neither opens nor closes anything. C:\tmp
        // comes out as C:tmp unless the backslash is doubled or single-quoted; one at the very end
        // stays as a plain character.
        if (c == QLatin1Char('\\') && quote != QLatin1Char('\'') && i + 1 < params.size()) {
            word.Text += params[++i];
        } else if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
            quote = c;
            word.Quoted = true;
        } else if (!quote.isNull() && c == quote) {
            quote = QChar();
        } else {
            word.Text += c;
        }
    }
    // Also reached with a quote still open: that word runs to the end of the line and is kept.
    if (inWord)
        words.append(word);
    return words;
}

QString ExpandMacros(const QString& text, const TMacroValues& values)
{
    const std::pair<QLatin1String, QString> macros[] = {
        {QLatin1String("#EditorFile#"), values.EditorFile},
        {QLatin1String("#ProjectFile#"), values.ProjectFile},
        {QLatin1String("#ProjectDir#"), folderOf(values.ProjectFile)},
        {QLatin1String("#EditorDir#"), folderOf(values.EditorFile)},
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == QLatin1Char('#')) {
            // The names end in "#", so none is the start of another and the table's order does not
            // matter.
            for (const auto& [name, value] : macros) {
                if (QStringView(text).mid(i).startsWith(name, Qt::CaseInsensitive)) {
                    out += value;
                    i += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

QStringList ToolArguments(const QString& params, const TMacroValues& values)
{
    QStringList args;
    for (const TParamWord& word : SplitParams(params)) {
        // With no project open, the line -p #ProjectFile# "#ProjectFile#" gives two arguments,
        // "-p" and an empty one.
        const QString arg = ExpandMacros(word.Text, values);
        if (!arg.isEmpty() || word.Quoted)
            args << arg;
    }
    return args;
}

void TCappedOutput::Append(const QByteArray& bytes)
{
    m_total += bytes.size();
    // With a limit of 10 and 8 bytes kept, a chunk of 5 adds 2; the total reaches 13 and Text
    // reports 3 more bytes.
    if (m_kept.size() < m_limit)
        m_kept += bytes.left(m_limit - m_kept.size());
}

QString TCappedOutput::Text() const
{
    QString text = QString::fromUtf8(m_kept);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Needs the breaks already turned into "\n", and runs before the note is added so that a
    // single break stands in front of it.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (m_total > m_kept.size())
        text += QStringLiteral("\n[... %1 more bytes of output not shown]").arg(m_total - m_kept.size());
    return text;
}

} // namespace penwell
