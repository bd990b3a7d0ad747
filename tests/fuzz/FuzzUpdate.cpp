// The update description, as downloaded.
#include "FuzzCommon.h"
#include "UpdateCheck.h"

using namespace penwell;

// Parses the input as an update description, then its version; the first 64 bytes go to
// ParseVersion regardless, so rejected descriptions reach it too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    QString why;
    if (auto info = ParseUpdateDescription(bytes, QStringLiteral("https://site.example"), &why))
        (void)ParseVersion(info->Version);
    (void)ParseVersion(QString::fromUtf8(bytes.left(64)));
    return 0;
}
