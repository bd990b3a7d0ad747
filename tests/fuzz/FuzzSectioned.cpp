// Sectioned documents, compressed (zlib) and plain, and the boilerplate store that shares
// their layout.
#include "FuzzCommon.h"
#include "Sectioned.h"
#include "uBigIni.h"

using namespace penwell;

// Offers the same input bytes to SectionedTextOf under two file names. Each text it yields is
// loaded into the INI engine and put through the property, panel width and named text readers.
static void ReadAll(const QByteArray& iniText)
{
    TBigIniFile ini(QString{});
    ini.LoadFromBytes(iniText);
    (void)ReadSectionedProperties(ini, QStringLiteral("A"));
    (void)ReadPanelWidth(ini);
    // The names are read from the input itself, so ReadNamedText looks up names that ReadNames has
    // just listed.
    for (const TNamedTexts* texts : {&kSectionTexts, &kBoilerTexts}) {
        const QStringList names = ReadNames(ini, *texts);
        for (const QString& name : names)
            (void)ReadNamedText(ini, *texts, name);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    if (auto text = SectionedTextOf(QStringLiteral("f.ctd"), bytes))
        ReadAll(*text);
    if (auto text = SectionedTextOf(QStringLiteral("f.stxt"), bytes))
        ReadAll(*text);
    return 0;
}
