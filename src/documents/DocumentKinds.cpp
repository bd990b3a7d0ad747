/*
 * Sorts files by the text after their last dot and ties each sort to an editor page and a
 * highlighter tag. ExtractExtension feeds DocumentKindOf, which tests the blank-padded class
 * literals through InClass; the highlighter table uses the same test. The memory functions keep
 * one tag per extension in the settings, beside a sorted list of the extensions met. Nothing here
 * opens the file itself, so a path need not exist.
 */
#include "DocumentKinds.h"

#include "uBigIni.h"

#include <QStringList>

namespace penwell {

QString ExtractExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype delimiter = std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                                          path.lastIndexOf(QLatin1Char(':'))});
    // With no dot, -1 <= delimiter + 1 holds too. In "/a/.txt" the delimiter is at 2 and the dot
    // at 3, so the result is empty; "/a/b.txt" gives ".txt".
    if (dot <= delimiter + 1)
        return {};
    return path.mid(dot).toLower();
}

bool InClass(const QString& ext, const char* extClass)
{
    if (ext.isEmpty())
        return false;
    // The blanks on both sides force a whole-item match: " .c " is not found in " .cs .cpp ". A
    // literal without its outer blanks would lose its first or last item.
    return QString::fromLatin1(extClass).contains(QLatin1Char(' ') + ext + QLatin1Char(' '));
}

TDocumentKind DocumentKindOf(const QString& path)
{
    const QString ext = ExtractExtension(path);
    if (InClass(ext, ExtPlainText)) return TDocumentKind::dkPlainText;
    if (InClass(ext, ExtRichText)) return TDocumentKind::dkRichText;
    if (InClass(ext, ExtSectioned)) return TDocumentKind::dkSectioned;
    if (InClass(ext, ExtWrenText)) return TDocumentKind::dkWrenText;
    if (InClass(ext, ExtSourceCode)) return TDocumentKind::dkSourceCode;
    if (InClass(ext, ExtCompressedText)) return TDocumentKind::dkCompressedText;
    if (InClass(ext, ExtBoilerplate)) return TDocumentKind::dkBoilerplate;
    if (InClass(ext, ExtTemplate)) return TDocumentKind::dkTemplate;
    return TDocumentKind::dkOther;
}

QString DocumentKindName(const QString& extension)
{
    // The "x" stands in for a file name: ".txt" alone has its dot first and would count as having
    // no extension.
    switch (DocumentKindOf(QStringLiteral("x") + extension.toLower())) {
    case TDocumentKind::dkPlainText: return QStringLiteral("Plain Text");
    case TDocumentKind::dkRichText: return QStringLiteral("Rich Text File");
    case TDocumentKind::dkSectioned: return QStringLiteral("CTD File");
    case TDocumentKind::dkWrenText: return QStringLiteral("Wren Text File");
    case TDocumentKind::dkSourceCode: return QStringLiteral("Source Code");
    case TDocumentKind::dkCompressedText: return QStringLiteral("Compressed Plain Text File");
    case TDocumentKind::dkBoilerplate: return QStringLiteral("wrenTextGen Boiler Plate File");
    case TDocumentKind::dkTemplate: return QStringLiteral("wrenTextGen File");
    case TDocumentKind::dkOther: break;
    }
    return QStringLiteral("Unknown");
}

int PageOfKind(TDocumentKind kind)
{
    switch (kind) {
    case TDocumentKind::dkPlainText:
    case TDocumentKind::dkCompressedText: return 0;
    case TDocumentKind::dkRichText: return 1;
    case TDocumentKind::dkSectioned: return 2;
    case TDocumentKind::dkWrenText: return 3;
    case TDocumentKind::dkBoilerplate: return 5;
    // Source code, templates and unknown kinds share the source page.
    default: return 4;
    }
}

int HighlighterTagForExtension(const QString& ext)
{
    static const std::pair<const char*, int> table[] = {
        {" .c ", 2}, {" .cpp ", 9}, {" .iss ", 4}, {" .cs ", 3}, {" .pas ", 6}, {" .p ", 7}, {" .lua ", 5},
        {" .wrens ", 11}, {" .wrenscript ", 11}, {" .xml ", 13}, {" .wsscript ", 12},
        {" .ini .cfg .config .settings ", 10}, {" .bat .cmd ", 8},
    };
    for (const auto& [list, tag] : table)
        if (InClass(ext, list))
            return tag;
    // Source kinds without an entry, such as .btnp, end here too.
    return 0;
}

namespace {
const char* const kRegistry = "ExtRegistry";
}

int RecallHighlighterTag(const TBigIniFile& ini, const QString& ext)
{
    if (ext.isEmpty())
        return -1;
    // -1 also comes back for an extension that was registered but never given a tag.
    return ini.ReadInteger(kRegistry, ext, -1);
}

void RegisterExtension(TBigIniFile& ini, const QString& ext)
{
    if (ext.isEmpty())
        return;
    QStringList list;
    ini.ReadList(kRegistry, list);
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const QString& e) { return e.compare(ext, Qt::CaseInsensitive) == 0; });
    if (!known) {
        list.append(ext);
        // Written for a new extension only, so registering a known one again keeps its remembered
        // tag.
        ini.WriteInteger(kRegistry, ext, -1);
    }
    list.sort();
    ini.WriteList(kRegistry, list);
}

void RememberHighlighterTag(TBigIniFile& ini, const QString& ext, int tag)
{
    if (ext.isEmpty())
        return;
    // Registering must come first: for a new extension it writes -1, which would otherwise replace
    // the tag.
    RegisterExtension(ini, ext);
    ini.WriteInteger(kRegistry, ext, tag);
}

} // namespace penwell
