#pragma once

// Document kinds: what a file is, decided by its lower-cased extension alone, and the
// highlighter memory kept per extension in the settings file.

#include <QString>

namespace penwell {

class TBigIniFile;

enum class TDocumentKind {
    dkPlainText, dkRichText, dkSectioned, dkWrenText, dkSourceCode,
    dkCompressedText, dkBoilerplate, dkTemplate, dkOther
};

inline const char* const ExtPlainText = " .txt ";
inline const char* const ExtRichText = " .rtf ";
inline const char* const ExtSectioned = " .ctd .stxt ";
inline const char* const ExtWrenText = " .wrentxt ";
inline const char* const ExtSourceCode =
    " .ini .c .cs .pas .p .cfg .cpp .settings .config .lua .iss .bat .cmd .wrens .btnp .wsscript .xml .wcscript ";
inline const char* const ExtCompressedText = " .ctxt ";
inline const char* const ExtBoilerplate = " .wgboiler ";
inline const char* const ExtTemplate = " .wgplate .wgtemplate ";

// The extension with its dot, lower-cased; empty when the name has no dot after its folder or
// its only dot is its first character.
QString ExtractExtension(const QString& path);
// Whether the extension is one of the items of a blank-padded class literal.
bool InClass(const QString& ext, const char* extClass);

TDocumentKind DocumentKindOf(const QString& path);
QString DocumentKindName(const QString& extension);
// The editor page that shows a kind (the Wren text kind: 3, or 1 when rich).
int PageOfKind(TDocumentKind kind);

// The highlighter tag for a file's extension, or 0 when the list has none for it.
int HighlighterTagForExtension(const QString& ext);

// The highlighter memory ("ExtRegistry" of the settings file). An empty extension is never
// remembered: as a key it would erase the section.
int RecallHighlighterTag(const TBigIniFile& settings, const QString& ext);   // -1: none
void RegisterExtension(TBigIniFile& settings, const QString& ext);
void RememberHighlighterTag(TBigIniFile& settings, const QString& ext, int tag);

} // namespace penwell
