// The RTF reader on outside bytes, and the writer on whatever it built.
#include "FuzzCommon.h"
#include "RtfCodec.h"

#include <QTextDocument>

using namespace penwell;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureGuiApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTextDocument doc;
    (void)ReadRtf(fuzz::Bytes(data, size), doc);
    (void)WriteRtf(doc);
    return 0;
}
