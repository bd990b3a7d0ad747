/*
 * Turns a text document into strings that a test can compare with a literal. Two small resolvers
 * fill in the font family and size from the document when a run sets none. attrs() builds on them
 * for characters, and blockDesc() with listDesc() does the same for paragraphs. dump() walks the
 * blocks and fragments through these helpers, while attrsAt() and blockAt() first search for a
 * piece of text and describe just that spot. Nothing here changes the document.
 */
#pragma once

// Readable descriptions of QTextDocuments for the RTF tests: every attribute the codec carries,
// resolved against the document's default font, so two documents compare as text.

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "RtfCodec.h"

namespace rtftest {

inline QString family(const QTextCharFormat& f, const QTextDocument& doc)
{
    QString fam;
    // An empty family list, or an empty first name, counts as unset and gives way to the default
    // font.
    if (f.hasProperty(QTextFormat::FontFamilies))
        fam = f.property(QTextFormat::FontFamilies).toStringList().value(0);
    return fam.isEmpty() ? doc.defaultFont().families().value(0, doc.defaultFont().family()) : fam;
}

inline double pointSize(const QTextCharFormat& f, const QTextDocument& doc)
{
    // fontPointSize() returns 0 for an unset size, so the property itself has to be tested.
    if (f.hasProperty(QTextFormat::FontPointSize))
        return f.fontPointSize();
    return doc.defaultFont().pointSizeF();
}

// "b i u s sup fg=#ff0000 bg=#00ff00 href=x" (only what is set), then font and size.
inline QString attrs(const QTextCharFormat& f, const QTextDocument& doc, bool withFont = true)
{
    QStringList a;
    // Weights from DemiBold up all read as "b", so a change from Bold to Black would not show.
    if (f.fontWeight() >= QFont::DemiBold) a << "b";
    if (f.fontItalic()) a << "i";
    if (f.fontUnderline()) a << "u";
    if (f.fontStrikeOut()) a << "s";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) a << "sup";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) a << "sub";
    if (f.foreground().style() != Qt::NoBrush) a << "fg=" + f.foreground().color().name();
    if (f.background().style() != Qt::NoBrush) a << "bg=" + f.background().color().name();
    if (f.isAnchor()) a << "href=" + f.anchorHref();
    if (withFont) {
        a << family(f, doc);
        a << QString::number(pointSize(f, doc)) + "pt";
    }
    return a.join(' ');
}

inline QString listDesc(const QTextList* l)
{
    // A null list gives an empty string.
    if (!l)
        return {};
    const QTextListFormat f = l->format();
    static const QMap<int, QString> names = {
        {QTextListFormat::ListDisc, "disc"}, {QTextListFormat::ListCircle, "circle"},
        {QTextListFormat::ListSquare, "square"}, {QTextListFormat::ListDecimal, "decimal"},
        {QTextListFormat::ListLowerAlpha, "alpha"}, {QTextListFormat::ListUpperAlpha, "ALPHA"},
        {QTextListFormat::ListLowerRoman, "roman"}, {QTextListFormat::ListUpperRoman, "ROMAN"}};
    // A first-level bullet list reads "disc/1"; a style outside the table reads "?".
    QString s = names.value(f.style(), "?") + "/" + QString::number(f.indent());
    if (penwell::RtfListStart(f) != 1)
        s += " start=" + QString::number(penwell::RtfListStart(f));
    if (f.hasProperty(QTextFormat::ListNumberPrefix)) s += " pre=" + f.numberPrefix();
    if (f.hasProperty(QTextFormat::ListNumberSuffix)) s += " suf=" + f.numberSuffix();
    return s;
}

inline QString blockDesc(const QTextBlock& b)
{
    const QTextBlockFormat f = b.blockFormat();
    QStringList a;
    // The mask removes vertical bits, and whatever is not justified, centred or right falls
    // through to "L".
    const Qt::Alignment al = f.alignment() & Qt::AlignHorizontal_Mask;
    a << ((al & Qt::AlignJustify) ? "J" : (al & Qt::AlignHCenter) ? "C" : (al & Qt::AlignRight) ? "R" : "L");
    // Zero and unset look the same here and below: neither is written.
    if (f.leftMargin()) a << "li=" + QString::number(f.leftMargin());
    if (f.rightMargin()) a << "ri=" + QString::number(f.rightMargin());
    if (f.textIndent()) a << "fi=" + QString::number(f.textIndent());
    if (f.topMargin()) a << "sb=" + QString::number(f.topMargin());
    if (f.bottomMargin()) a << "sa=" + QString::number(f.bottomMargin());
    // The number after the slash is the Qt height type, so 150 percent proportional spacing reads
    // "lh=150/1".
    if (f.lineHeightType() != QTextBlockFormat::SingleHeight)
        a << QString("lh=%1/%2").arg(f.lineHeight()).arg(f.lineHeightType());
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) a << "pagebb";
    if (b.textList()) a << "list=" + listDesc(b.textList());
    return a.join(' ');
}

// One line per block: "[block] {attrs}text{attrs}text"; adjacent runs of equal attributes merge.
inline QString dump(const QTextDocument& doc, bool withFont = true)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line = "[" + blockDesc(b) + "]";
        QString lastAttrs;
        bool any = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QString a = attrs(fr.charFormat(), doc, withFont);
            // A plain first run has empty attributes, equal to the initial lastAttrs; without
            // "any" its "{}" would be missing.
            if (!any || a != lastAttrs)
                line += "{" + a + "}";
            line += fr.text();
            lastAttrs = a;
            any = true;
        }
        // An empty block has no fragments, so its own character format is shown instead.
        if (!any)
            line += "{" + attrs(b.charFormat(), doc, withFont) + "}";
        lines << line;
    }
    return lines.join('\n');
}

// Attributes of the first character of `needle`; "missing" when the text is not there.
inline QString attrsAt(const QTextDocument& doc, const QString& needle, bool withFont = false)
{
    const QTextCursor found = doc.find(needle, 0, QTextDocument::FindCaseSensitively);
    if (found.isNull())
        return "missing";
    // A cursor needs a non-const document, but this one is just moved and read.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // charFormat() describes the character before the cursor. For a match starting at 6 the cursor
    // goes to 7, which gives the format of character 6.
    c.setPosition(found.selectionStart() + 1);
    return attrs(c.charFormat(), doc, withFont);
}

inline QString blockAt(const QTextDocument& doc, const QString& needle)
{
    const QTextCursor found = doc.find(needle, 0, QTextDocument::FindCaseSensitively);
    return found.isNull() ? QString("missing") : blockDesc(found.block());
}

} // namespace rtftest
