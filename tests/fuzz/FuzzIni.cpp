// The INI engine loading outside bytes, then read and written through as the program does.
#include "FuzzCommon.h"
#include "uBigIni.h"

using namespace penwell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBigIniFile ini(QString{});
    ini.LoadFromBytes(fuzz::Bytes(data, size));
    (void)ini.ReadString("Header", "Version", "");
    (void)ini.ReadText("Header", "Title");
    (void)ini.ReadInteger("Header", "Count", 0);
    (void)ini.ReadBool("Options", "WordWrap", false);
    (void)ini.ReadColor("Colors", "Back", 0);
    ini.WriteString("Header", "Version", "2");
    ini.WriteInteger("New", "Count", 7);
    (void)ini.ReadInteger("New", "Count", 0);
    ini.Changed = false;   // nameless: nothing to write at the end anyway
    return 0;
}
