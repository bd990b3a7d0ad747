// The plain-text codec: decoding outside bytes must give a text and format that encode back
// without trouble; bytes read in a chosen encoding give a text that survives a write and a
// read in it.
#include "Encodings.h"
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

    // The first byte picks the encoding the rest is read in.
    static const QByteArray kChosen[] = {"UTF-8",  "UTF-16LE", "UTF-16BE",    "UTF-32BE", "windows-1252",
                                         "KOI8-R", "Shift_JIS", "ISO-2022-JP", "GB18030",  "IBM037"};
    if (bytes.isEmpty())
        return 0;
    const QByteArray& encoding = kChosen[uint8_t(bytes[0]) % std::size(kChosen)];
    const std::optional<TDecodedText> chosen = DecodeTextAs(bytes.mid(1), encoding);
    if (!chosen)
        return 0;
    (void)FindUnencodable(chosen->Text, "ISO-8859-1");
    const QByteArray out = EncodeText(chosen->Text, chosen->Format, &written);
    if (written.Encoding == encoding) {
        const std::optional<TDecodedText> back = DecodeTextAs(out, encoding);
        if (!back || back->Text != chosen->Text)
            std::abort();
    }
    return 0;
}
