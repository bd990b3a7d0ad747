/*
 * Puts bracket tags around selected text and strips unwanted characters from a string. A command's
 * name is looked up in one constant table, and the entry found there supplies the opening and
 * closing tags that ApplyMarkup writes around the selection. RemoveIllegalChars stands apart and
 * works on its argument alone.
 */
#include "Markup.h"

#include "EditorPages.h"
#include "TextTools.h"
#include "uEditorPage.h"

namespace penwell {

namespace {

const TMarkupTag kTags[] = {
    {"actFolioBold", "[B]", "[/B]", TMarkupGroup::Character},
    {"actFolioItalic", "[I]", "[/I]", TMarkupGroup::Character},
    {"actFolioUnderline", "[U]", "[/U]", TMarkupGroup::Character},
    {"actFolioAlignLeft", "[LEFT]", "[/LEFT]", TMarkupGroup::Character},
    {"actFolioAlignCenter", "[CENTER]", "[/CENTER]", TMarkupGroup::Character},
    {"actFolioAlignRight", "[RIGHT]", "[/RIGHT]", TMarkupGroup::Character},
    {"actFolioTitle", "[TITLE]", "[/TITLE]", TMarkupGroup::Heading},
    {"actFolioScene", "[SCENE]", "[/SCENE]", TMarkupGroup::Heading},
    {"actFolioH1", "[H1]", "[/H1]", TMarkupGroup::Heading},
    {"actFolioH2", "[H2]", "[/H2]", TMarkupGroup::Heading},
    {"actFolioH3", "[H3]", "[/H3]", TMarkupGroup::Heading},
    {"actFolioH4", "[H4]", "[/H4]", TMarkupGroup::Heading},
    {"actFolioSpeech", "[SPEECH]", "[/SPEECH]", TMarkupGroup::Heading},
    {"actFolioThought", "[THOUGHT]", "[/THOUGHT]", TMarkupGroup::Heading},
};

} // namespace

// The pointer leads into the constant table, so it stays valid and the caller must not free it.
// The comparison is exact, including case.
const TMarkupTag* MarkupTagOf(const QString& action)
{
    for (const TMarkupTag& tag : kTags)
        if (action == QLatin1String(tag.Action))
            return &tag;
    return nullptr;
}

QString RemoveIllegalChars(const QString& text)
{
    // Characters found here are dropped, not replaced, so neighbours close up: "a: b?" becomes "a
    // b", and a text made only of these characters comes back empty.
    static const QString kIllegal = QStringLiteral("*?\"<>/|{}~!#$%&'()+[]:;\\\t\n\r");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!kIllegal.contains(c))
            out += c;
    return out;
}

bool ApplyMarkup(TEditorPages& pages, TTextTools& tools, const TMarkupTag& tag)
{
    const TEditorPages::Page page = pages.Shown();
    if (page != TEditorPages::pgPlainText && page != TEditorPages::pgCTDEditor)
        return false;
    // A trailing blank of the selection (a double-clicked word brings one) stays outside.
    TEditorPage& editor = pages.Editor(page);
    const QString selected = editor.SelText();
    // Only one blank is cut off. With "word " selected from 10 with length 5, the selection
    // becomes 10 with length 4, so bold gives "[B]word[/B]" with the blank after it. This must
    // come before the text is read again below, or the blank would end up inside the tags.
    if (!selected.isEmpty() && selected.endsWith(QLatin1Char(' ')))
        editor.Select(editor.SelStart(), editor.SelLength() - 1);
    tools.SetActiveSelText(QLatin1String(tag.Open) + tools.GetActiveSelText() + QLatin1String(tag.Close));
    return true;
}

} // namespace penwell
