/*
 * Encrypts and decrypts byte strings with Blowfish and converts the results to and from Base64
 * text. The string functions turn the password into UTF-8 key bytes and call the block functions,
 * which build a TCipherKey for that one call. The key object pads a copy of the data, and
 * TBlowfish::Run transforms that copy in place. The key schedule is the only state, and no call
 * changes it once it is built.
 */
#include "uEncryption.h"

#include <nettle/blowfish.h>

#include <algorithm>

namespace penwell {
namespace {

constexpr qsizetype kBlock = BLOWFISH_BLOCK_SIZE;

class TBlowfish {
public:
    explicit TBlowfish(const QByteArray& key)
    {
        // Throwing from the constructor means that no object with an unset key schedule can exist.
        if (key.isEmpty())
            throw EPassphraseError();
        const qsizetype length = std::min<qsizetype>(key.size(), BLOWFISH_MAX_KEY_SIZE);
        // A "weak" key (one whose S-boxes repeat an entry) still gets the full standard
        // schedule; the result only reports it. Every password must work the same way
        // everywhere, so the report is not acted on.
        (void)blowfish_set_key(&m_ctx, size_t(length), reinterpret_cast<const uint8_t*>(key.constData()));
    }
    // The writes go through a volatile pointer because the compiler may drop a plain fill of an
    // object that is about to die, leaving the key schedule in memory.
    ~TBlowfish() { std::fill_n(reinterpret_cast<volatile char*>(&m_ctx), sizeof m_ctx, 0); }
    TBlowfish(const TBlowfish&) = delete;
    TBlowfish& operator=(const TBlowfish&) = delete;

    // Runs every block of `data` (a whole number of blocks) in place. The block halves are
    // little-endian in our layout and big-endian to the cipher routine, so each half is
    // reversed on the way in and on the way out.
    void Run(QByteArray& data, bool encrypt) const
    {
        // The non-const data() detaches a shared QByteArray. The copy made by padded() may still
        // share its bytes with the caller's data, and this is what keeps that data unchanged.
        uint8_t* p = reinterpret_cast<uint8_t*>(data.data());
        const qsizetype n = data.size();
        // Each step touches 8 bytes, so a length of 12 would reach bytes 8 to 15, past the end.
        // The in-place methods do not pad, so their callers must pass whole blocks.
        for (qsizetype i = 0; i < n; i += kBlock)
            swapHalves(p + i);
        if (encrypt)
            blowfish_encrypt(&m_ctx, size_t(n), p, p);
        else
            blowfish_decrypt(&m_ctx, size_t(n), p, p);
        for (qsizetype i = 0; i < n; i += kBlock)
            swapHalves(p + i);
    }

private:
    static void swapHalves(uint8_t* b)
    {
        // Bytes 1 2 3 4 5 6 7 8 become 4 3 2 1 8 7 6 5; a second call restores them.
        std::reverse(b, b + 4);
        std::reverse(b + 4, b + 8);
    }

    blowfish_ctx m_ctx {};
};

QByteArray padded(const QByteArray& data)
{
    QByteArray out = data;
    // With 10 bytes the rest is 2, so 6 zeros bring the length to 16. Lengths of 0 or 16 stay as
    // they are.
    const qsizetype rest = out.size() % kBlock;
    if (rest != 0)
        out.append(kBlock - rest, '\0');
    return out;
}

int base64Value(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

} // namespace

struct TCipherKey::TState {
    explicit TState(const QByteArray& key) : Cipher(key) {}
    TBlowfish Cipher;
};

TCipherKey::TCipherKey(const QByteArray& key) : m_state(std::make_unique<TState>(key)) {}
// Defaulted here and not in the header, because unique_ptr can delete a TState only where that
// type is complete.
TCipherKey::~TCipherKey() = default;

QByteArray TCipherKey::Encrypt(const QByteArray& data) const
{
    QByteArray out = padded(data);
    m_state->Cipher.Run(out, true);
    return out;
}

void TCipherKey::EncryptBlocksInPlace(QByteArray& blocks) const
{
    m_state->Cipher.Run(blocks, true);
}

void TCipherKey::DecryptBlocksInPlace(QByteArray& blocks) const
{
    m_state->Cipher.Run(blocks, false);
}

QByteArray TCipherKey::Decrypt(const QByteArray& data) const
{
    QByteArray out = padded(data);
    m_state->Cipher.Run(out, false);
    return out;
}

QByteArray EncryptBlocks(const QByteArray& data, const QByteArray& key)
{
    return TCipherKey(key).Encrypt(data);
}

QByteArray DecryptBlocks(const QByteArray& data, const QByteArray& key)
{
    return TCipherKey(key).Decrypt(data);
}

QByteArray DecodeBase64Lenient(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 3 / 4 + 3);
    quint32 bits = 0;
    int count = 0;
    for (const QChar ch : text) {
        const int v = base64Value(ch.unicode());
        if (v < 0)
            continue;
        // Older bits run off the top of the 32, which is harmless: at most 12 are still needed.
        // "TWE=" gives 'M' after W with 4 bits left, then 'a' after E with 2 left, and those 2 are
        // dropped.
        bits = (bits << 6) | quint32(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.append(char((bits >> count) & 0xFF));
        }
    }
    return out;
}

QString EncryptString(const QByteArray& text, const QString& password)
{
    // Returns before a key is built, so an empty password throws only when there is text to
    // encrypt.
    if (text.isEmpty())
        return {};
    const QByteArray cipher = EncryptBlocks(text, password.toUtf8());
    return QString::fromLatin1(cipher.toBase64());
}

QString EncryptString(const QString& text, const QString& password)
{
    return EncryptString(text.toUtf8(), password);
}

QByteArray DecryptString(const QString& text, const QString& password)
{
    if (text.isEmpty())
        return {};
    const QByteArray cipher = DecodeBase64Lenient(text);
    QByteArray plain = DecryptBlocks(cipher, password.toUtf8());
    // Cuts off what padding the cipher text added: 10 decoded bytes are decrypted as 16 and come
    // back as 10. With whole blocks this changes nothing.
    plain.truncate(cipher.size());
    return plain;
}

} // namespace penwell
