/*
 * Colours an editor's text for a numbered language and fits the colours to the palette's paper.
 * SetHighlighter normalises the tag, makes a QScintilla lexer for it, attaches that to the
 * document and deletes the one before. Inno Setup and long-line documents have no lexer object, so
 * there Scintilla's lexer is picked by number and the styles are set on the editor directly.
 * ApplyHighlighterLook repeats just the colours and fonts, as after a font change. Font, text
 * colour and the long-line flag come from TEditorState and have to be in place first.
 */
#include "Highlighters.h"

#include "EditorColours.h"
#include "EditorState.h"
#include "KeywordLexer.h"

#include <Qsci/qscilexerbatch.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexercsharp.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerlua.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QPalette>

namespace penwell {

namespace {

using Base = QsciScintillaBase;

// Widens the stock Pascal word list. The joined list is built once and kept in a member because
// keywords() hands out a bare pointer, which stays good only while the lexer and its bytes live.
// The added strings begin with a space so that their first word does not run into the last one
// before it.
class TPascalLexer : public QsciLexerPascal {
public:
    TPascalLexer(bool objFpc, QObject* parent) : QsciLexerPascal(parent)
    {
        // Delphi mode knows type helpers; ObjFPC mode adds its own words on top.
        m_words = QByteArray(QsciLexerPascal::keywords(1)) +
                  " helper strict sealed final reference";
        if (objFpc)
            m_words += " bitpacked cppclass cvar generic objccategory objcclass objcprotocol"
                       " operator otherwise specialize weakexternal";
    }
    const char* keywords(int set) const override
    {
        // Sets are numbered from 1 here; AttachLexer sends set 1 to Scintilla's list 0.
        return set == 1 ? m_words.constData() : QsciLexerPascal::keywords(set);
    }

private:
    QByteArray m_words;
};

// Scintilla's own Inno Setup lexer has no QScintilla class: it is selected by number and
// styled here (style numbers of that lexer).
constexpr int kSclexInno = 76;
constexpr int kSclexNull = 1;   // no styling at all: the text keeps style 0
constexpr int kSclexContainer = 0;   // the long-line styler

// Tag 4 is the one language for which MakeLexer gives no object, so this test stands in for "has a
// lexer". It turns false with long lines, whose styles must not be overwritten by the Inno lexer.
bool InnoShown(const TEditorState& state) { return state.HighlighterTag == 4 && !state.LongLines; }
struct TInnoStyle {
    int Style;
    QColor Colour;
    bool Bold, Italic;
};
// These colours are starting points: ApplyPlainLook passes them through ReadableOn for the current
// paper. Style numbers not listed, such as 0 and 9, keep the body text look.
const TInnoStyle kInnoStyles[] = {
    {1, QColor(0x6A, 0x73, 0x7D), false, true},   // comment
    {2, QColor(0x15, 0x65, 0xC0), true, false},   // directive
    {3, QColor(0x00, 0x79, 0x6B), false, false},  // parameter
    {4, QColor(0x7B, 0x1F, 0xA2), true, false},   // section
    {5, QColor(0x8D, 0x5A, 0x1B), false, false},  // preprocessor
    {6, QColor(0x7B, 0x1F, 0xA2), false, false},  // inline expansion
    {7, QColor(0x6A, 0x73, 0x7D), false, true},   // Pascal comment
    {8, QColor(0x15, 0x65, 0xC0), true, false},   // Pascal keyword
    {10, QColor(0xC6, 0x28, 0x28), false, false}, // string "..."
    {11, QColor(0xC6, 0x28, 0x28), false, false}, // string '...'
};
// The position of a string is the keyword list number sent to Scintilla, so the order is fixed:
// sections are list 0, directives 1, parameters 2, preprocessor words 3 and Pascal words 4.
// SetHighlighter's loop counts on exactly six entries.
const char* const kInnoWords[] = {
    // sections
    "code components custommessages dirs files icons ini installdelete languages messages "
    "registry run setup tasks types uninstalldelete uninstallrun",
    // [Setup] directives
    "allownoicons appcopyright appid appname apppublisher apppublisherurl appsupporturl "
    "appupdatesurl appvername appversion architecturesallowed "
    "architecturesinstallin64bitmode changesassociations compression createappdir "
    "defaultdirname defaultgroupname disabledirpage disableprogramgrouppage "
    "disablewelcomepage infoafterfile infobeforefile licensefile minversion "
    "outputbasefilename outputdir privilegesrequired setupiconfile solidcompression "
    "uninstalldisplayicon uninstalldisplayname versioninfoversion wizardstyle",
    // entry parameters
    "afterinstall attribs beforeinstall check comment components description destdir "
    "destname excludes filename flags iconfilename languages minversion name "
    "onlybelowversion parameters permissions root source statusmsg subkey tasks type "
    "types valuedata valuename valuetype workingdir",
    // preprocessor
    "append define dim elif else emit endif endsub error expr file if ifdef ifexist "
    "ifndef ifnexist include insert pragma sub undef",
    // Pascal of the [Code] section
    "and array begin boolean break case const continue div do downto else end except exit "
    "false finally for function if integer nil not of or procedure repeat result string "
    "then to true try until var while with",
    "",
};

// Brings any number into 0 to 14, so it can index the name table and be stored. 0 and -1 mean no
// highlighting; other numbers out of range, such as 99 or -5, become 14, the HTML entry.
int NormalTag(int tag)
{
    if (tag == 0 || tag == -1)
        return 0;
    return tag >= 1 && tag <= 14 ? tag : 14;
}

// Returns null for tag 0, which has no highlighting, and for tag 4, which SetHighlighter sets up
// by number. The parent owns the new lexer, though SetHighlighter deletes it sooner when another
// takes its place.
QsciLexer* MakeLexer(int tag, QObject* parent)
{
    QsciLexer* lexer = nullptr;
    switch (tag) {
    case 1: lexer = new TKeywordLexer(TKeywordLanguage::Ctd(), parent); break;
    case 2: lexer = new QsciLexerCSharp(parent); break;
    case 3: lexer = new QsciLexerCSharp(parent); break;
    case 5: lexer = new QsciLexerLua(parent); break;
    case 6: lexer = new TPascalLexer(false, parent); break;
    case 7: lexer = new TPascalLexer(true, parent); break;
    case 8: lexer = new QsciLexerBatch(parent); break;
    case 9: lexer = new QsciLexerCPP(parent); break;
    case 10: lexer = new QsciLexerProperties(parent); break;
    case 11: lexer = new TKeywordLexer(TKeywordLanguage::WrenScript(), parent); break;
    case 12: lexer = new TKeywordLexer(TKeywordLanguage::PascalScript(), parent); break;
    case 13: lexer = new QsciLexerXML(parent); break;
    case 14: lexer = new QsciLexerHTML(parent); break;
    default: return nullptr;
    }
    // The name carries the tag because the class alone does not tell it: tags 2 and 3 share one
    // class, and so do 6 and 7.
    lexer->setObjectName(QStringLiteral("highlighter%1").arg(tag));
    return lexer;
}

QColor Paper(QsciScintilla* editor) { return editor->palette().color(QPalette::Base); }

void StyleFont(QsciScintilla* editor, int style, const QFont& font, bool bold, bool italic)
{
    const QByteArray family = font.family().toUtf8();
    editor->SendScintilla(Base::SCI_STYLESETFONT, static_cast<uintptr_t>(style), family.constData());
    // QFont reports a point size of -1 when it was set in pixels; 10 is used then.
    editor->SendScintilla(Base::SCI_STYLESETSIZE, static_cast<unsigned long>(style),
                          long(font.pointSize() > 0 ? font.pointSize() : 10));
    editor->SendScintilla(Base::SCI_STYLESETBOLD, static_cast<unsigned long>(style), long(bold));
    editor->SendScintilla(Base::SCI_STYLESETITALIC, static_cast<unsigned long>(style), long(italic));
}

// One look for every style: the editor font and colour on the palette's paper. For a
// lexer-less editor that is all there is; the Inno lexer then colours its own styles.
void ApplyPlainLook(QsciScintilla* editor, const TEditorState& state, bool inno)
{
    const QColor paper = Paper(editor);
    const QColor text = BodyTextOn(state.TextColour, paper);
    editor->SendScintilla(Base::SCI_STYLESETFORE, static_cast<unsigned long>(Base::STYLE_DEFAULT), text);
    editor->SendScintilla(Base::SCI_STYLESETBACK, static_cast<unsigned long>(Base::STYLE_DEFAULT), paper);
    StyleFont(editor, Base::STYLE_DEFAULT, state.Font, state.Font.bold(), state.Font.italic());
    // Copies the default style over all others, so the default must be complete before it and the
    // Inno styles must come after it. It also resets the line-number style, which is why callers
    // run ApplyChrome afterwards.
    editor->SendScintilla(Base::SCI_STYLECLEARALL);
    if (!inno)
        return;
    for (const TInnoStyle& s : kInnoStyles) {
        editor->SendScintilla(Base::SCI_STYLESETFORE, static_cast<unsigned long>(s.Style),
                              ReadableOn(s.Colour, paper));
        StyleFont(editor, s.Style, state.Font, s.Bold, s.Italic);
    }
}

void ApplyLexerLook(QsciLexer* lexer, QsciScintilla* editor, const TEditorState& state)
{
    const QColor paper = Paper(editor);
    const QColor text = BodyTextOn(state.TextColour, paper);
    // Has to be read before setDefaultColor replaces it; the loop compares with it to find styles
    // that are plain text in this lexer.
    const QColor plain = lexer->defaultColor();
    lexer->setDefaultPaper(paper);
    lexer->setDefaultColor(text);
    lexer->setDefaultFont(state.Font);
    for (int style = 0; style <= 127; ++style) {
        // A lexer gives an empty description for style numbers it does not use.
        if (lexer->description(style).isEmpty())
            continue;
        // Three cases: the lexer's plain colour becomes the body text colour, a grey such as
        // 128,128,128 has saturation 0 and goes to BodyTextOn, and a real colour such as blue goes
        // to ReadableOn.
        const QColor own = lexer->defaultColor(style);
        // Greys are body text in another shade: they read as comfortably as the text itself.
        lexer->setColor(own == plain ? text : own.hslSaturation() == 0 ? BodyTextOn(own, paper) : ReadableOn(own, paper),
                        style);
        lexer->setPaper(paper, style);
        // Family and size come from the editor font, weight and slant from the lexer's own style,
        // so keywords keep their bold whatever font is chosen.
        QFont f = state.Font;
        const QFont lexerFont = lexer->defaultFont(style);
        f.setBold(lexerFont.bold());
        f.setItalic(lexerFont.italic());
        lexer->setFont(f, style);
    }
}

void ApplyChrome(QsciScintilla* editor, const TEditorState& state)
{
    const QPalette pal = editor->palette();
    editor->setCaretForegroundColor(pal.color(QPalette::Text));
    editor->setMarginsFont(state.Font);
    editor->setMarginsBackgroundColor(pal.color(QPalette::Window));
    editor->setMarginsForegroundColor(ReadableOn(pal.color(QPalette::PlaceholderText),
                                                 pal.color(QPalette::Window), 3.0));
    editor->setEdgeColor(ReadableOn(pal.color(QPalette::Mid), pal.color(QPalette::Base), 1.5));
}

// QsciScintilla::setLexer styles the whole text at once, seconds on a big file. So the lexer
// is attached while an empty document is shown, then given to the real document (language,
// keywords, properties), which is styled lazily: the visible part first, the rest when idle.
void AttachLexer(QsciScintilla* editor, QsciLexer* lexer)
{
    // Swapping documents resets selection and scroll position, so they are noted here and put back
    // at the end.
    const long anchor = editor->SendScintilla(Base::SCI_GETANCHOR);
    const long caret = editor->SendScintilla(Base::SCI_GETCURRENTPOS);
    const long firstLine = editor->SendScintilla(Base::SCI_GETFIRSTVISIBLELINE);
    const long xOffset = editor->SendScintilla(Base::SCI_GETXOFFSET);
    auto* doc = reinterpret_cast<void*>(editor->SendScintilla(Base::SCI_GETDOCPOINTER));
    // Keeps the real text alive while it is out of the editor. With the editor as sole holder the
    // count goes 1 to 2 here, 1 when the empty document is shown, 2 when the text returns, and 1
    // after the release.
    editor->SendScintilla(Base::SCI_ADDREFDOCUMENT, 0ul, doc);
    auto* empty = reinterpret_cast<void*>(editor->SendScintilla(Base::SCI_CREATEDOCUMENT));
    editor->SendScintilla(Base::SCI_SETDOCPOINTER, 0ul, empty);
    // Leaves the editor as the empty document's only holder, so it is freed when the real one
    // comes back.
    editor->SendScintilla(Base::SCI_RELEASEDOCUMENT, 0ul, empty);

    editor->setLexer(lexer);

    editor->SendScintilla(Base::SCI_SETDOCPOINTER, 0ul, doc);
    editor->SendScintilla(Base::SCI_RELEASEDOCUMENT, 0ul, doc);
    editor->SendScintilla(Base::SCI_SETEOLMODE, static_cast<unsigned long>(Base::SC_EOL_LF));
    if (lexer) {
        // Some lexers are known to Scintilla by name, others by number; a null name means the
        // number is the one to use.
        if (const char* language = lexer->lexer())
            editor->SendScintilla(Base::SCI_SETLEXERLANGUAGE, 0ul, language);
        else
            editor->SendScintilla(Base::SCI_SETLEXER, static_cast<unsigned long>(lexer->lexerId()));
        // QScintilla counts keyword sets from 1 and Scintilla from 0, so keywords(1) goes to list
        // 0 and keywords(9) to list 8. A null set is sent as an empty string, which clears words
        // left by the previous language.
        for (int set = 0; set <= 8; ++set) {
            const char* words = lexer->keywords(set + 1);
            editor->SendScintilla(Base::SCI_SETKEYWORDS, static_cast<uintptr_t>(set), words ? words : "");
        }
        lexer->refreshProperties();   // reaches the document through the editor's slot
    } else {
        // The call to setLexer reached only the empty document; without this line the real one
        // would go on being styled by its previous lexer.
        editor->SendScintilla(Base::SCI_SETLEXER, static_cast<unsigned long>(kSclexNull));
    }
    editor->SendScintilla(Base::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
    // Follows SCI_SETSEL because that scrolls the caret into view and would undo a scroll position
    // restored earlier.
    editor->SendScintilla(Base::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(firstLine));
    editor->SendScintilla(Base::SCI_SETXOFFSET, static_cast<unsigned long>(xOffset));
}

} // namespace

// Leaves language and keywords alone and refreshes only the look, by whichever route the editor
// uses. ApplyChrome comes last because the plain look resets the margin's style.
void ApplyHighlighterLook(QsciScintilla* editor)
{
    const TEditorState& state = TEditorState::Of(editor);
    if (QsciLexer* lexer = editor->lexer())
        ApplyLexerLook(lexer, editor, state);
    else
        ApplyPlainLook(editor, state, InnoShown(state));
    ApplyChrome(editor, state);
}

void SetHighlighter(QsciScintilla* editor, int tag)
{
    TEditorState& state = TEditorState::Of(editor);
    tag = NormalTag(tag);
    state.HighlighterTag = tag;
    // A document with long lines keeps the tag but shows no highlighting: its styles belong
    // to the long-line styler.
    QsciLexer* old = editor->lexer();
    QsciLexer* lexer = state.LongLines ? nullptr : MakeLexer(tag, editor);
    // The look is set before attaching, so the editor takes over finished colours instead of
    // reacting to each setter in turn.
    if (lexer)
        ApplyLexerLook(lexer, editor, state);
    AttachLexer(editor, lexer);
    // Safe to delete only now that AttachLexer has put another lexer, or none, in its place.
    delete old;
    if (!lexer) {
        // AttachLexer has left the document with the null lexer, so the number has to be set after
        // it. Tag 0 without long lines takes neither branch and stays unstyled.
        if (InnoShown(state)) {
            editor->SendScintilla(Base::SCI_SETLEXER, static_cast<unsigned long>(kSclexInno));
            for (int set = 0; set < 6; ++set)
                editor->SendScintilla(Base::SCI_SETKEYWORDS, static_cast<uintptr_t>(set), kInnoWords[set]);
        } else if (state.LongLines) {
            // With the container lexer Scintilla styles nothing itself and sends SCN_STYLENEEDED
            // instead, which the listener made in CommonSetup answers.
            editor->SendScintilla(Base::SCI_SETLEXER, static_cast<unsigned long>(kSclexContainer));
        }
        ApplyPlainLook(editor, state, InnoShown(state));
    }
    ApplyChrome(editor, state);
    // Restyled lazily from the top: visible text first, the rest in idle time.
    editor->SendScintilla(Base::SCI_STARTSTYLING, 0ul, 0l);
}

int HighlighterTag(QsciScintilla* editor) { return TEditorState::Of(editor).HighlighterTag; }

QString HighlighterName(int tag)
{
    // Indexed by normalised tag, so the fifteen entries must match the cases of MakeLexer: 9 gives
    // "C++", and 42 becomes 14 and gives "HTML". A new language needs a name here, a case there
    // and a higher limit in NormalTag.
    static const char* const names[] = {"", "CTD", "C", "C#", "Inno Script", "LUA Script",
                                        "Pascal", "Free Pascal", "CMD/Bat Script", "C++",
                                        "INI/Config Files", "wrenScript", "PascalScript",
                                        "XML", "HTML"};
    return QString::fromLatin1(names[NormalTag(tag)]);
}

} // namespace penwell
