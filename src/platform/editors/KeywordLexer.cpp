/*
 * Colours text for QScintilla by a hand-written scan driven by a TKeywordLanguage. The three
 * factory functions fill in word lists, switches and colours; the constructor turns the lists into
 * hash sets. styleText then works line by line: it picks up the comment state left by the line
 * before, classifies the tokens, asks WordStyle about words, and stores the state each line ends
 * in. Those stored states let a later call start in the middle of the document, so they must be
 * written for every line scanned. Styles are collected in a buffer and handed to Scintilla at the
 * end in one message.
 */
#include "KeywordLexer.h"

#include <Qsci/qsciscintilla.h>

#include <vector>

namespace penwell {

namespace {

using Base = QsciScintillaBase;

// Bytes from 0x80 up count as letters, so a word with UTF-8 letters in it is scanned as one piece.
bool IsWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsSymbol(unsigned char c) { return c > ' ' && c < 0x7f && !IsWordChar(c); }

// Folds ASCII letters only and leaves other bytes alone. The word lists and the scanned words both
// go through here; folded differently, they would not match.
std::string Folded(const char* p, int n, bool caseSensitive)
{
    std::string s(p, size_t(n));
    if (!caseSensitive)
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    return s;
}

void Fill(std::unordered_set<std::string>& set, const QStringList& words, bool caseSensitive)
{
    for (const QString& w : words) {
        const QByteArray u = w.toUtf8();
        set.insert(Folded(u.constData(), int(u.size()), caseSensitive));
    }
}

// Colours chosen for white paper; the editor adapts them to a dark palette.
const QColor kRed(0xC6, 0x28, 0x28);
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kBlue(0x15, 0x65, 0xC0);
const QColor kGrey(0x6A, 0x73, 0x7D);
const QColor kPurple(0x7B, 0x1F, 0xA2);
const QColor kTeal(0x00, 0x79, 0x6B);
const QColor kBrown(0x8D, 0x5A, 0x1B);
const QColor kText(0, 0, 0);

} // namespace

TKeywordLanguage TKeywordLanguage::Ctd()
{
    TKeywordLanguage l;
    l.Name = QStringLiteral("CTD");
    l.Keywords = {"B", "I", "U", "LEFT", "CENTER", "RIGHT", "TITLE", "SCENE",
                  "H1", "H2", "H3", "H4", "SPEECH", "THOUGHT"};
    l.CaseSensitive = true;
    l.KeywordsInBrackets = true;   // prose is full of "I" and "a"; only tags count
    l.Styles[Default] = {kText};
    l.Styles[Keyword] = {kRed, true, true};
    l.Styles[Number] = {kGreen};
    l.Styles[String] = {kBlue, false, true};
    // The same red as the keywords, so the brackets of a tag match its name; other punctuation
    // gets it too.
    l.Styles[Symbol] = {kRed};
    l.Styles[Comment] = {kGrey, false, true};
    l.Styles[Constant] = {kText};
    l.Styles[Object] = {kText};
    l.Styles[Preprocessor] = {kText};
    return l;
}

TKeywordLanguage TKeywordLanguage::WrenScript()
{
    TKeywordLanguage l;
    l.Name = QStringLiteral("wrenScript");
    l.Keywords = {"and", "as", "break", "case", "continue", "default", "do", "each", "else",
                  "elseif", "end", "for", "function", "if", "import", "in", "is", "local",
                  "loop", "not", "or", "repeat", "return", "step", "switch", "then", "to",
                  "until", "var", "while"};
    l.Constants = {"true", "false", "nil", "pi", "newline", "tab", "empty"};
    l.Objects = {"Array", "Clipboard", "Console", "Date", "Dialog", "Document", "Editor",
                 "File", "Folder", "List", "Map", "Math", "Project", "Random", "Selection",
                 "String", "System", "Text", "Time"};
    l.CaseSensitive = true;
    l.SlashLineComments = true;
    l.SlashStarComments = true;
    l.SingleQuoteStrings = true;
    l.Styles[Default] = {kText};
    l.Styles[Comment] = {kGrey, false, true};
    l.Styles[Keyword] = {kBlue, true};
    l.Styles[Number] = {kGreen};
    l.Styles[String] = {kRed};
    l.Styles[Symbol] = {kBrown};
    l.Styles[Constant] = {kPurple, true};
    l.Styles[Object] = {kTeal};
    l.Styles[Preprocessor] = {kText};
    return l;
}

TKeywordLanguage TKeywordLanguage::PascalScript()
{
    TKeywordLanguage l;
    l.Name = QStringLiteral("PascalScript");
    // CaseSensitive stays false here, so BEGIN and Begin match the entry begin.
    l.Keywords = {"and", "array", "as", "begin", "break", "case", "const", "continue", "div",
                  "do", "downto", "else", "end", "except", "exit", "finally", "for",
                  "forward", "function", "goto", "if", "in", "is", "label", "mod", "nil",
                  "not", "of", "or", "out", "procedure", "program", "record", "repeat",
                  "set", "shl", "shr", "then", "to", "try", "type", "until", "uses", "var",
                  "while", "with", "xor", "class", "private", "public", "property",
                  "external", "export", "unit", "interface", "implementation", "raise"};
    l.Constants = {"true", "false", "maxint", "pi"};
    l.Objects = {"boolean", "byte", "cardinal", "char", "currency", "double", "extended",
                 "int64", "integer", "longint", "longword", "pchar", "shortint", "single",
                 "smallint", "string", "tobject", "tstringlist", "tstrings", "variant",
                 "widestring", "word"};
    l.SlashLineComments = true;
    l.BraceComments = true;
    l.ParenStarComments = true;
    l.HashPreprocessor = true;
    // Turned off because the default is on; a double quote is then scanned as a plain symbol.
    l.DoubleQuoteStrings = false;
    l.SingleQuoteStrings = true;
    l.DollarHexNumbers = true;
    l.Styles[Default] = {kText};
    l.Styles[Comment] = {kGrey, false, true};
    l.Styles[Keyword] = {kBlue, true};
    l.Styles[Number] = {kGreen};
    l.Styles[String] = {kRed};
    l.Styles[Symbol] = {kBrown};
    l.Styles[Constant] = {kPurple};
    l.Styles[Object] = {kTeal};
    l.Styles[Preprocessor] = {kPurple, true};
    return l;
}

// m_name keeps the UTF-8 bytes because language() hands out a bare pointer, which has to stay
// valid as long as the lexer lives.
TKeywordLexer::TKeywordLexer(const TKeywordLanguage& language, QObject* parent)
    : QsciLexerCustom(parent), m_language(language), m_name(language.Name.toUtf8())
{
    Fill(m_keywords, language.Keywords, language.CaseSensitive);
    Fill(m_constants, language.Constants, language.CaseSensitive);
    Fill(m_objects, language.Objects, language.CaseSensitive);
}

const char* TKeywordLexer::language() const { return m_name.constData(); }

QString TKeywordLexer::description(int style) const
{
    // In the order of TKeywordLanguage::Style, which indexes it; a style added to the enum needs
    // its name at the same place.
    static const char* const names[] = {"Default", "Comment", "Keyword", "Number", "String",
                                        "Symbol", "Constant", "Object", "Preprocessor"};
    return style >= 0 && style < TKeywordLanguage::StyleCount ? QString::fromLatin1(names[style])
                                                              : QString();
}

QColor TKeywordLexer::defaultColor(int style) const
{
    if (style >= 0 && style < TKeywordLanguage::StyleCount)
        return m_language.Styles[style].Colour;
    return QsciLexerCustom::defaultColor(style);
}

QFont TKeywordLexer::defaultFont(int style) const
{
    QFont f(QStringLiteral("Courier New"), 10);
    if (style >= 0 && style < TKeywordLanguage::StyleCount) {
        f.setBold(m_language.Styles[style].Bold);
        f.setItalic(m_language.Styles[style].Italic);
    }
    return f;
}

int TKeywordLexer::WordStyle(const char* word, int length, bool afterBracket) const
{
    const std::string w = Folded(word, length, m_language.CaseSensitive);
    if (m_keywords.count(w) && (!m_language.KeywordsInBrackets || afterBracket))
        return TKeywordLanguage::Keyword;
    if (m_constants.count(w))
        return TKeywordLanguage::Constant;
    if (m_objects.count(w))
        return TKeywordLanguage::Object;
    return TKeywordLanguage::Default;
}

void TKeywordLexer::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed || end <= start)
        return;
    // Always style whole lines, so that each line's closing state is known.
    const long length = ed->SendScintilla(Base::SCI_GETLENGTH);
    long firstLine = ed->SendScintilla(Base::SCI_LINEFROMPOSITION, start);
    start = int(ed->SendScintilla(Base::SCI_POSITIONFROMLINE, firstLine));
    const long lastLine = ed->SendScintilla(Base::SCI_LINEFROMPOSITION, end - 1);
    end = int(std::min(length, ed->SendScintilla(Base::SCI_POSITIONFROMLINE, lastLine + 1)));
    // Falls back to the end of the text when the lookup gives no position beyond start, such as
    // -1.
    if (end <= start)
        end = int(length);
    const int n = end - start;
    if (n <= 0)
        return;

    // Points straight into the document's buffer, without a copy, so the text must not change
    // while t is in use.
    const auto* t = reinterpret_cast<const unsigned char*>(
        ed->SendScintilla(Base::SCI_GETRANGEPOINTER, start, long(n)));
    if (!t)
        return;
    std::vector<char> styles(size_t(n), static_cast<char>(TKeywordLanguage::Default));
    // The line state holds an Open value as a number. A line with no state set reads 0, so None
    // has to stay the first enumerator.
    Open open = firstLine > 0 ? Open(ed->SendScintilla(Base::SCI_GETLINESTATE, firstLine - 1))
                              : Open::None;
    const auto& L = m_language;
    // Offsets here count from start, not from the beginning of the document, and the end offset is
    // exclusive.
    auto mark = [&](int from, int to, int style) {
        std::fill(styles.begin() + from, styles.begin() + to, char(style));
    };

    int i = 0;
    long line = firstLine;
    while (i < n) {
        int lineEnd = i;
        while (lineEnd < n && t[lineEnd] != '\n')
            ++lineEnd;
        // Stays true over leading blanks, so an indented # still opens a preprocessor line.
        bool lineStart = true;
        while (i < lineEnd) {
            // Inside a comment only its own closer matters, so comments do not nest. With no
            // closer on the line, j runs to lineEnd and open stays set for the next line. In (* a
            // *) the opener took offsets 0 and 1; the closer is found at 5, j becomes 7, and 2 up
            // to 7 is marked.
            if (open != Open::None) {
                const bool pre = open == Open::BracePre || open == Open::ParenStarPre;
                const int style = pre ? TKeywordLanguage::Preprocessor : TKeywordLanguage::Comment;
                int j = i;
                for (; j < lineEnd; ++j) {
                    if (open == Open::SlashStar && t[j] == '*' && j + 1 < lineEnd && t[j + 1] == '/') {
                        j += 2;
                        open = Open::None;
                        break;
                    }
                    if ((open == Open::Brace || open == Open::BracePre) && t[j] == '}') {
                        j += 1;
                        open = Open::None;
                        break;
                    }
                    if ((open == Open::ParenStar || open == Open::ParenStarPre) && t[j] == '*' &&
                        j + 1 < lineEnd && t[j + 1] == ')') {
                        j += 2;
                        open = Open::None;
                        break;
                    }
                }
                mark(i, j, style);
                i = j;
                lineStart = false;
                continue;
            }
            const unsigned char c = t[i];
            // Zero at the end of the line, so a two-character opener is never matched across a
            // line break.
            const unsigned char next = i + 1 < lineEnd ? t[i + 1] : 0;
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            if (L.HashPreprocessor && lineStart && c == '#') {
                mark(i, lineEnd, TKeywordLanguage::Preprocessor);
                i = lineEnd;
            } else if (L.SlashLineComments && c == '/' && next == '/') {
                mark(i, lineEnd, TKeywordLanguage::Comment);
                i = lineEnd;
            } else if (L.SlashStarComments && c == '/' && next == '*') {
                open = Open::SlashStar;
                mark(i, i + 2, TKeywordLanguage::Comment);
                i += 2;
            } else if (L.BraceComments && c == '{') {
                // The kind is remembered in open, so a directive that spans lines keeps the
                // Preprocessor style on the following ones.
                open = next == '$' ? Open::BracePre : Open::Brace;
                mark(i, i + 1, open == Open::BracePre ? TKeywordLanguage::Preprocessor
                                                      : TKeywordLanguage::Comment);
                i += 1;
            } else if (L.ParenStarComments && c == '(' && next == '*') {
                open = i + 2 < lineEnd && t[i + 2] == '$' ? Open::ParenStarPre : Open::ParenStar;
                mark(i, i + 2, open == Open::ParenStarPre ? TKeywordLanguage::Preprocessor
                                                          : TKeywordLanguage::Comment);
                i += 2;
            } else if ((c == '"' && L.DoubleQuoteStrings) || (c == '\'' && L.SingleQuoteStrings)) {
                // An unclosed string stops at the end of the line. A doubled quote needs no
                // special case: 'it''s' scans as two strings that touch, all in String style.
                int j = i + 1;
                while (j < lineEnd && t[j] != c)
                    ++j;
                j = std::min(lineEnd, j + 1);
                mark(i, j, TKeywordLanguage::String);
                i = j;
            } else if (IsDigit(c) || (L.DollarHexNumbers && c == '$' && IsHexDigit(next))) {
                // Letters are taken along, which covers 0xFF, 1e5 and $FF. A dot belongs to the
                // number only before a digit: 3.14 is one number, while 1..10 gives 1, two symbols
                // and 10.
                int j = i + 1;
                while (j < lineEnd && (IsWordChar(t[j]) || (t[j] == '.' && j + 1 < lineEnd && IsDigit(t[j + 1]))))
                    ++j;
                mark(i, j, TKeywordLanguage::Number);
                i = j;
            } else if (IsWordStart(c)) {
                int j = i + 1;
                while (j < lineEnd && IsWordChar(t[j]))
                    ++j;
                // Looking back is possible because the buffer begins at the start of a line. In
                // [/B] the word is at offset 2, with / and [ before it.
                const bool afterBracket = (i >= 1 && t[i - 1] == '[') ||
                                          (i >= 2 && t[i - 1] == '/' && t[i - 2] == '[');
                mark(i, j, WordStyle(reinterpret_cast<const char*>(t + i), j - i, afterBracket));
                i = j;
            } else {
                mark(i, i + 1, IsSymbol(c) ? TKeywordLanguage::Symbol : TKeywordLanguage::Default);
                ++i;
            }
            lineStart = false;
        }
        if (lineEnd < n) {   // the line break itself, and the state the next line starts in
            if (open != Open::None)
                styles[size_t(lineEnd)] = char(open == Open::BracePre || open == Open::ParenStarPre
                                                   ? TKeywordLanguage::Preprocessor
                                                   : TKeywordLanguage::Comment);
            ed->SendScintilla(Base::SCI_SETLINESTATE, line, long(open));
            i = lineEnd + 1;
        } else {
            ed->SendScintilla(Base::SCI_SETLINESTATE, line, long(open));
            i = lineEnd;
        }
        ++line;
    }
    // The styling position must be the line start worked out above, as styles[0] belongs to that
    // byte; the message then writes n styles from there.
    startStyling(start);
    ed->SendScintilla(Base::SCI_SETSTYLINGEX, static_cast<unsigned long>(n),
                      static_cast<const char*>(styles.data()));
}

} // namespace penwell
