// Penwell text documents: the fast path, the engine's path, and the encrypted form with
// its Base64 and block cipher layers.
#include "FuzzCommon.h"
#include "WrenText.h"
#include "uBigIni.h"
#include "uEncryption.h"

using namespace penwell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString author = QStringLiteral("A");
    (void)WrenFileFormOf(bytes);
    (void)WrenFileIsEmpty(bytes);
    if (IsEncryptedWrenFile(bytes)) {
        if (auto plain = DecryptWrenFile(bytes, QStringLiteral("secret"))) {
            TBigIniFile ini(QString{});
            ini.LoadFromBytes(*plain);
            (void)ReadWrenText(ini, author);
        }
    }
    if (auto fast = ReadWrenFast(bytes, author))
        (void)WrenFileBytesFast(bytes, fast->Header, fast->Body + "\nmore");
    TBigIniFile ini(QString{});
    ini.LoadFromBytes(bytes);
    (void)ReadWrenText(ini, author);
    qint32 stored = 0;
    (void)ReadWrenBody(ini, &stored);
    // The cipher layers on the raw text too: lenient Base64, then the blocks.
    const QString text = QString::fromLatin1(bytes);
    (void)DecodeBase64Lenient(text);
    (void)DecryptString(text, QStringLiteral("secret"));
    return 0;
}
