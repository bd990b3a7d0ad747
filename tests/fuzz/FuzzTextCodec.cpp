// The plain-text codec: decoding outside bytes must give a text and format that encode back
// without trouble.
#include "FuzzCommon.h"
#include "TextCodec.h"

using namespace penwell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const TDecodedText decoded = DecodeText(bytes);
    (void)DetectUtf8Format(bytes);
    TTextFormat written;
    const QByteArray again = EncodeText(decoded.Text, decoded.Format, &written);
    (void)DecodeText(again);
    return 0;
}
