// Project and Folio files: the INI engine's text read as either.
#include "FuzzCommon.h"
#include "FolioFile.h"
#include "ProjectFile.h"
#include "uBigIni.h"

using namespace penwell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBigIniFile ini(QString{});
    ini.LoadFromBytes(fuzz::Bytes(data, size));
    (void)ReadProject(ini);
    const TFolioIndex index = ReadFolioIndex(ini);
    for (const TChapterRow& row : index.Chapters)
        (void)TextToLines(ReadChapter(ini, row.Id).Text);
    return 0;
}
