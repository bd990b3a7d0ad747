/*
 * Checks the Blowfish encryption of text at three levels. EncryptBlocks and DecryptBlocks work on
 * raw bytes and are held against known vectors, with twisted() translating the byte order.
 * EncryptString and DecryptString add the password, zero padding to whole blocks of 8 bytes and
 * Base64, and are compared with ciphertexts made elsewhere. DecodeBase64Lenient is tested alone
 * and through DecryptString, with white space and missing padding. Decrypted text keeps its
 * padding zeros, so the tests strip them or expect them.
 */
#include "uEncryption.h"

#include <QtTest>

using namespace penwell;

namespace {

// Our blocks keep each 32-bit half little-endian; the published vectors are big-endian.
QByteArray twisted(const QByteArray& block)
{
    QByteArray out = block;
    // Turns each group of four bytes around: 01 23 45 67 89 AB CD EF becomes 67 45 23 01 EF CD AB
    // 89. Doing it twice restores the input, so one function serves both directions. The length
    // must be a multiple of 4, or the last step would run past the end.
    for (qsizetype i = 0; i < out.size(); i += 4)
        std::reverse(out.begin() + i, out.begin() + i + 4);
    return out;
}

} // namespace

class tst_Encryption : public QObject {
    Q_OBJECT
private slots:
    void publishedVectors_data();
    void publishedVectors();
    void peerCipherTexts_data();
    void peerCipherTexts();
    void lengthsAndPadding_data();
    void lengthsAndPadding();
    void keyIsCutTo56Bytes();
    void emptyTextAndEmptyPassword();
    void base64Vectors_data();
    void base64Vectors();
    void lenientDecoding();
    void wrongPasswordGivesNoError();
};

void tst_Encryption::publishedVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    // Eric Young's Blowfish ECB vectors (hex, big-endian halves).
    const char* const fixed[][3] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    };
    for (const auto& v : fixed)
        QTest::newRow(v[0]) << QByteArray::fromHex(v[0]) << QByteArray::fromHex(v[1]) << QByteArray::fromHex(v[2]);
    // The variable-key vectors: the first n bytes of one key, n = 1 to 24.
    const QByteArray longKey = QByteArray::fromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    // Entry n - 1 belongs to the key of n bytes. The plain text is the same for each, so only the
    // key length and its bytes change the result.
    const char* const variable[] = {
        "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
        "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
        "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
        "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
        "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
        "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
    };
    for (int n = 1; n <= 24; ++n)
        QTest::addRow("key of %d bytes", n) << longKey.left(n) << QByteArray::fromHex("FEDCBA9876543210")
                                            << QByteArray::fromHex(variable[n - 1]);
}

void tst_Encryption::publishedVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    QCOMPARE(EncryptBlocks(twisted(plain), key).toHex(), twisted(cipher).toHex());
    // Decrypts the cipher text from the table and not the one just produced, so two errors that
    // cancel each other would still be found.
    QCOMPARE(DecryptBlocks(twisted(cipher), key).toHex(), twisted(plain).toHex());
}

void tst_Encryption::peerCipherTexts_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cipher");
    // Produced by an independent Blowfish implementation with the same block layout.
    QTest::newRow("ascii") << "secret" << "Hello, World!" << "e2WiUIr8Qfh2mi8RMvhced==";
    QTest::newRow("utf-8 text and key") << QString::fromUtf8("pässwörd")
                                        << QString::fromUtf8("Grüße aus Köln\tüber 8 Bytes")
                                        << "8fhN2WrhEW/AHV7hrcTfEgAthlxgxR+jY/cUK+uwLI4=";
    // Eight bytes fill one block, and no further block of padding is added: the 12 characters
    // decode to just 8 bytes.
    QTest::newRow("one whole block") << "abcd" << "12345678" << "5uveRCpXbGc=";
}

void tst_Encryption::peerCipherTexts()
{
    QFETCH(QString, password);
    QFETCH(QString, text);
    QFETCH(QString, cipher);
    QCOMPARE(EncryptString(text, password), cipher);
    QByteArray plain = DecryptString(cipher, password);
    // The padding is still there after decryption: "Hello, World!" has 13 bytes, is padded to 16
    // and comes back with three zeros.
    while (plain.endsWith('\0'))
        plain.chop(1);
    QCOMPARE(QString::fromUtf8(plain), text);
}

void tst_Encryption::lengthsAndPadding_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("cipherChars");
    // One byte is padded to a block of 8, and Base64 turns 8 bytes into 12 characters. Nine bytes
    // need two blocks, 16 bytes, and give 24 characters.
    QTest::newRow("1 byte") << 1 << 12;
    QTest::newRow("5 bytes") << 5 << 12;
    QTest::newRow("8 bytes") << 8 << 12;
    QTest::newRow("9 bytes") << 9 << 24;
    QTest::newRow("16 bytes") << 16 << 24;
}

void tst_Encryption::lengthsAndPadding()
{
    QFETCH(int, length);
    QFETCH(int, cipherChars);
    const QByteArray text = QByteArray("abcdefghijklmnop").left(length);
    const QString cipher = EncryptString(text, "pw");
    QCOMPARE(cipher.size(), cipherChars);
    // The Base64 text has to stay on one line.
    QVERIFY(!cipher.contains('\n'));
    if (length % 8 != 0)
        QVERIFY(cipher.endsWith('='));
    // Rounds up to whole blocks: for 9 bytes (9 + 7) / 8 is 2 in integer division, times 8 is 16,
    // so 7 zeros are expected after the text.
    const qsizetype paddedLength = (length + 7) / 8 * 8;
    QCOMPARE(DecryptString(cipher, "pw"), text + QByteArray(paddedLength - length, '\0'));
}

void tst_Encryption::keyIsCutTo56Bytes()
{
    const QString base = QString(56, 'k');
    QCOMPARE(EncryptString(QString("same text"), base + "tail one"), EncryptString(QString("same text"), base));
    QCOMPARE(EncryptString(QString("same text"), base + "X"), EncryptString(QString("same text"), base + "Y"));
    // The counterpart of the two checks above: a difference in byte 56 still changes the result,
    // so the cut is not made too early.
    QVERIFY(EncryptString(QString("same text"), base.left(55) + "X") !=
            EncryptString(QString("same text"), base.left(55) + "Y"));
    // A cut in the middle of a multi-byte character keeps its first bytes.
    const QString wide = QString(55, 'k') + QString::fromUtf8("é");
    // The é takes two bytes in UTF-8, so this key has 57 and the cut falls between them. The limit
    // counts bytes, not characters.
    QCOMPARE(EncryptBlocks("12345678", wide.toUtf8()), EncryptBlocks("12345678", wide.toUtf8().left(56)));
}

void tst_Encryption::emptyTextAndEmptyPassword()
{
    // An empty text gives an empty result before the password is looked at. Only with something to
    // encrypt or decrypt does an empty password raise the error.
    QCOMPARE(EncryptString(QString(), QString()), QString());
    QCOMPARE(DecryptString(QString(), QString()), QByteArray());
    try {
        EncryptString(QString("text"), QString());
        QFAIL("no error for an empty password");
    } catch (const EPassphraseError& e) {
        QCOMPARE(e.Message(), QString("Empty passphrase is not allowed in constructor"));
    }
    QVERIFY_THROWS_EXCEPTION(EPassphraseError, DecryptString("e2WiUIr8Qfh2mi8RMvhced==", QString()));
}

void tst_Encryption::base64Vectors_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QString>("encoded");
    // RFC 4648, section 10.
    QTest::newRow("f") << QByteArray("f") << "Zg==";
    QTest::newRow("fo") << QByteArray("fo") << "Zm8=";
    QTest::newRow("foo") << QByteArray("foo") << "Zm9v";
    QTest::newRow("foob") << QByteArray("foob") << "Zm9vYg==";
    QTest::newRow("fooba") << QByteArray("fooba") << "Zm9vYmE=";
    QTest::newRow("foobar") << QByteArray("foobar") << "Zm9vYmFy";
    // Gives the values 62, 63, 62, 63, the last two signs of the alphabet, which are + and / here
    // and not the - and _ of the URL form.
    QTest::newRow("high bytes") << QByteArray("\xFB\xFF\xBF", 3) << "+/+/";
}

void tst_Encryption::base64Vectors()
{
    QFETCH(QByteArray, plain);
    QFETCH(QString, encoded);
    QCOMPARE(DecodeBase64Lenient(encoded), plain);
    QString unpadded = encoded;
    unpadded.remove('=');
    QCOMPARE(DecodeBase64Lenient(unpadded), plain);
}

void tst_Encryption::lenientDecoding()
{
    const QString cipher = EncryptString(QString("A longer line of text that spans several blocks."), "pw");
    QString broken = cipher;
    // Inserted from back to front, so that each position still refers to the original string.
    broken.insert(20, "\r\n");
    broken.insert(8, " \t");
    broken.insert(4, "\n");
    QCOMPARE(DecryptString(broken, "pw"), DecryptString(cipher, "pw"));
    // Missing padding is as good as present padding.
    const QString shortOne = EncryptString(QString("x"), "pw");
    QVERIFY(shortOne.endsWith('='));
    QString trimmed = shortOne;
    trimmed.remove('=');
    QCOMPARE(DecryptString(trimmed, "pw"), DecryptString(shortOne, "pw"));
    // Cipher bytes that end in a partial block decrypt (to garbage) with their length kept.
    QCOMPARE(DecryptString("QUJD", "pw").size(), 3);
}

void tst_Encryption::wrongPasswordGivesNoError()
{
    const QString cipher = EncryptString(QString("secret words"), "right");
    const QByteArray wrong = DecryptString(cipher, "wrong");
    // The 12 bytes of text were padded to 16, and the wrong password gives 16 bytes as well.
    // Nothing is thrown, so neither an exception nor the length tells a caller that the password
    // was wrong.
    QCOMPARE(wrong.size(), 16);
    QVERIFY(!wrong.startsWith("secret words"));
}

QTEST_GUILESS_MAIN(tst_Encryption)
#include "tst_Encryption.moc"
