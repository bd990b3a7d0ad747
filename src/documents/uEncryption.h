#pragma once

// Password encryption of document text: Blowfish in ECB mode over zero-padded 8-byte blocks
// whose two halves are read and written little-endian, shown as one line of Base64.

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace penwell {

// Raised when a text is to be encrypted or decrypted with an empty password.
class EPassphraseError : public std::runtime_error {
public:
    EPassphraseError() : std::runtime_error("Empty passphrase is not allowed in constructor") {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// The cipher text of `text` (its UTF-8 bytes), or an empty string for an empty text.
// The key is the password's UTF-8 bytes, cut to the first 56. Throws EPassphraseError for an
// empty password and a non-empty text.
QString EncryptString(const QString& text, const QString& password);
QString EncryptString(const QByteArray& text, const QString& password);

// The decrypted bytes of a cipher text, with the zero bytes that padded the last block still
// at the end (callers trim them); empty for an empty text. Characters outside the Base64
// alphabet (line breaks, spaces, "=") are skipped. A wrong password gives meaningless bytes,
// not an error. Throws EPassphraseError for an empty password and a non-empty text.
QByteArray DecryptString(const QString& text, const QString& password);

// A key made ready once for many texts: setting Blowfish up costs as much as encrypting a few
// kilobytes, so a file of many short lines shares one. Throws EPassphraseError for an empty
// key; longer keys than 56 bytes are cut.
class TCipherKey {
public:
    explicit TCipherKey(const QByteArray& key);
    ~TCipherKey();
    TCipherKey(const TCipherKey&) = delete;
    TCipherKey& operator=(const TCipherKey&) = delete;
    // `data` zero-padded to whole blocks, then run through the cipher.
    QByteArray Encrypt(const QByteArray& data) const;
    QByteArray Decrypt(const QByteArray& data) const;
    // In place, on data already a whole number of blocks long.
    void EncryptBlocksInPlace(QByteArray& blocks) const;
    void DecryptBlocksInPlace(QByteArray& blocks) const;

private:
    struct TState;
    std::unique_ptr<TState> m_state;
};

// The block layer underneath, on raw key bytes (1 to 56 of them; longer keys are cut):
// `data` is zero-padded to whole blocks and the result has that padded length.
QByteArray EncryptBlocks(const QByteArray& data, const QByteArray& key);
QByteArray DecryptBlocks(const QByteArray& data, const QByteArray& key);

// Base64 the lenient way: every character outside "A-Za-z0-9+/" is skipped, and a last group
// of fewer than four characters gives the bytes it completes.
QByteArray DecodeBase64Lenient(QStringView text);

} // namespace penwell
