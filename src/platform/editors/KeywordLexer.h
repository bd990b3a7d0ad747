#pragma once

// The generic keyword highlighter: one QsciLexerCustom driven by a language description
// (word lists, comment and string forms, colours). Configured three ways: the sectioned
// document markup, wrenScript and PascalScript.

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QStringList>

#include <string>
#include <unordered_set>

namespace penwell {

struct TKeywordStyle {
    QColor Colour;
    bool Bold = false;
    bool Italic = false;
};

struct TKeywordLanguage {
    enum Style { Default, Comment, Keyword, Number, String, Symbol, Constant, Object,
                 Preprocessor, StyleCount };

    QString Name;
    QStringList Keywords, Constants, Objects;
    bool CaseSensitive = false;
    bool KeywordsInBrackets = false;   // a keyword counts only right after "[" or "[/"
    bool SlashLineComments = false;    // "//" to the end of the line
    bool SlashStarComments = false;    // "/*" ... "*/"
    bool BraceComments = false;        // "{" ... "}", with "{$" ... "}" a preprocessor line
    bool ParenStarComments = false;    // "(*" ... "*)", with "(*$" ... "*)" likewise
    bool HashPreprocessor = false;     // "#" first on a line, to the end of the line
    bool DoubleQuoteStrings = true;
    bool SingleQuoteStrings = false;
    bool DollarHexNumbers = false;     // Pascal's $FF
    TKeywordStyle Styles[StyleCount];

    static TKeywordLanguage Ctd();
    static TKeywordLanguage WrenScript();
    static TKeywordLanguage PascalScript();
};

class TKeywordLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    explicit TKeywordLexer(const TKeywordLanguage& language, QObject* parent = nullptr);

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;

    const TKeywordLanguage& Language() const { return m_language; }

private:
    enum class Open { None, SlashStar, Brace, ParenStar, BracePre, ParenStarPre };
    int WordStyle(const char* word, int length, bool afterBracket) const;

    TKeywordLanguage m_language;
    QByteArray m_name;
    std::unordered_set<std::string> m_keywords, m_constants, m_objects;
};

} // namespace penwell
