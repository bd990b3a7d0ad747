// Boilerplate stores: read as the loader reads them, then every entry whose name can be stored
// is written into a new store and read back, which must give the same names and texts.
#include "FuzzCommon.h"
#include "Sectioned.h"
#include "uBigIni.h"

using namespace penwell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBigIniFile ini(QString{});
    ini.LoadFromBytes(fuzz::Bytes(data, size));
    QStringList kept;
    QList<QByteArray> texts;
    for (const QString& name : ReadNames(ini, kBoilerTexts)) {
        // The list may hold one name twice (in other case too); the store keeps the first.
        if (NameProblem(kBoilerTexts, name) || IndexOfName(kept, name) >= 0)
            continue;
        kept << name;
        texts << ReadNamedText(ini, kBoilerTexts, name);
    }

    TBigIniFile copy(QString{});
    for (qsizetype i = 0; i < kept.size(); ++i)
        WriteNamedText(copy, kBoilerTexts, kept[i], texts[i]);
    WriteNames(copy, kBoilerTexts, kept);
    TBigIniFile back(QString{});
    back.LoadFromBytes(copy.ToBytes());
    if (ReadNames(back, kBoilerTexts) != kept)
        std::abort();
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (ReadNamedText(back, kBoilerTexts, kept[i]) != texts[i])
            std::abort();
    return 0;
}
