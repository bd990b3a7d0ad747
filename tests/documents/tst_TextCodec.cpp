/*
 * Decodes raw bytes to text with plain \n breaks and a TTextFormat, then encodes the two again and
 * expects the same bytes back. The format carries what the text has lost: encoding, byte order
 * mark, dominant line end and, for a file of several styles, a record of each break.
 * DetectUtf8Format has to reach the same format without the text, so both round-trip tests compare
 * it with DecodeText. The later tests change the text or build a format by hand, then check the
 * bytes and the format that EncodeText reports back through its last argument.
 */
#include "TextCodec.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace penwell;

// The data table stores its cells through Qt's meta-type system, which is how a TLineEnd gets from
// addColumn to QFETCH.
Q_DECLARE_METATYPE(penwell::TLineEnd)

class tst_TextCodec : public QObject {
    Q_OBJECT
private slots:
    // QtTest pairs this slot with the test by the _data suffix, so the two must be renamed
    // together.
    void unchangedFilesRoundTrip_data();
    void unchangedFilesRoundTrip();
    void anyBytesRoundTrip();
    void editedMixedFileUsesDominantStyle();
    void editorTextLineEndsNormalised();
    void latin1SwitchesToUtf8WhenNeeded();
    void encodingFallbacks();
};

void tst_TextCodec::unchangedFilesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<TLineEnd>("lineEnd");
    QTest::addColumn<bool>("mixed");

    const QString e = QString::fromUtf8("é");
    // With no byte to judge by, the format falls back to UTF-8, no mark and LF.
    QTest::newRow("empty") << QByteArray() << "" << QByteArray("UTF-8") << false << TLineEnd::LF << false;
    QTest::newRow("no line end") << QByteArray("one line") << "one line" << QByteArray("UTF-8") << false
                                 << TLineEnd::LF << false;
    QTest::newRow("LF") << QByteArray("a\nb\n") << "a\nb\n" << QByteArray("UTF-8") << false << TLineEnd::LF << false;
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n\r\n") << "a\nb\n\n" << QByteArray("UTF-8") << false
                          << TLineEnd::CRLF << false;
    QTest::newRow("CR") << QByteArray("a\rb\r") << "a\nb\n" << QByteArray("UTF-8") << false << TLineEnd::CR << false;
    // The breaks are LF, CRLF, LF, CR, LF: three LF against one of each other style, so LF leads
    // and the record of single breaks is filled.
    QTest::newRow("mixed, LF dominant") << QByteArray("a\nb\r\nc\nd\re\n") << "a\nb\nc\nd\ne\n"
                                        << QByteArray("UTF-8") << false << TLineEnd::LF << true;
    // A CR joins the LF right after it, so \r\r\n is one CR and one CRLF. With the last break that
    // makes CRLF lead by two to one.
    QTest::newRow("mixed, CR then CRLF") << QByteArray("a\r\r\nb\r\n") << "a\n\nb\n" << QByteArray("UTF-8") << false
                                         << TLineEnd::CRLF << true;
    // The reverse order is no pair: one LF and one CR, two breaks and an empty line between them.
    // The tie goes to LF.
    QTest::newRow("LF then CR is two breaks") << QByteArray("a\n\rb") << "a\n\nb" << QByteArray("UTF-8") << false
                                              << TLineEnd::LF << true;
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9\r\n") << "caf" + e + "\n" << QByteArray("UTF-8") << false
                           << TLineEnd::CRLF << false;
    // The literal is split because a hex escape takes every hex digit that follows, and c, a and f
    // are such digits.
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\n") << "caf" + e + "\n"
                               << QByteArray("UTF-8") << true << TLineEnd::LF << false;
    QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << "" << QByteArray("UTF-8") << true << TLineEnd::LF
                                << false;
    // Just the first mark is taken off. The second stays in the text as U+FEFF, or it would be
    // lost on saving.
    QTest::newRow("two BOMs keep the second") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QString(QChar(0xFEFF)) + "x"
                                              << QByteArray("UTF-8") << true << TLineEnd::LF << false;
    // The lengths are given because a QByteArray built from a bare literal would end at the first
    // NUL.
    QTest::newRow("NUL bytes") << QByteArray("a\0b\r\n", 5) << QString::fromUtf8("a\0b\n", 4) << QByteArray("UTF-8")
                               << false << TLineEnd::CRLF << false;
    // E9 opens a three-byte UTF-8 sequence but a CR follows, so the whole file is read as Latin-1,
    // where each byte is the character of the same number.
    QTest::newRow("Latin-1") << QByteArray("caf\xE9\r\nna\xEFve\r\n") << "caf" + e + "\nna" + QString(QChar(0xEF)) + "ve\n"
                             << QByteArray("ISO-8859-1") << false << TLineEnd::CRLF << false;
    QTest::newRow("truncated UTF-8 sequence") << QByteArray("ab\xC3") << "ab" + QString(QChar(0xC3))
                                              << QByteArray("ISO-8859-1") << false << TLineEnd::LF << false;
    // C0 AF is a two-byte spelling of a slash, which strict UTF-8 forbids. Accepting it would
    // write back the single byte 2F.
    QTest::newRow("overlong UTF-8") << QByteArray("\xC0\xAF") << QString(QChar(0xC0)) + QChar(0xAF)
                                    << QByteArray("ISO-8859-1") << false << TLineEnd::LF << false;
    // These bytes would spell U+D800, half of a surrogate pair, which UTF-8 may not encode.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QString(QChar(0xED)) + QChar(0xA0) + QChar(0x80)
                                       << QByteArray("ISO-8859-1") << false << TLineEnd::LF << false;
    // The mark and the encoding are separate facts: the three mark bytes are remembered even
    // though the body is not UTF-8, and they are written before a Latin-1 body.
    QTest::newRow("BOM and a Latin-1 body") << QByteArray("\xEF\xBB\xBF" "caf\xE9") << "caf" + e
                                            << QByteArray("ISO-8859-1") << true << TLineEnd::LF << false;
    // Ten bytes: the mark, then four units of two bytes. Line ends are found among the decoded
    // units, since CR and LF have a zero byte between them here.
    QTest::newRow("UTF-16LE BOM") << QByteArray("\xFF\xFEh\0i\0\r\0\n\0", 10) << "hi\n" << QByteArray("UTF-16LE")
                                  << true << TLineEnd::CRLF << false;
    QTest::newRow("UTF-16BE BOM") << QByteArray("\xFE\xFF\0h\0\n", 6) << "h\n" << QByteArray("UTF-16BE") << true
                                  << TLineEnd::LF << false;
    // Three bytes cannot be whole UTF-16 units, so FF FE is no mark here but two Latin-1
    // characters of the text.
    QTest::newRow("odd length after FF FE") << QByteArray("\xFF\xFEx") << QString(QChar(0xFF)) + QChar(0xFE) + "x"
                                            << QByteArray("ISO-8859-1") << false << TLineEnd::LF << false;
}

void tst_TextCodec::unchangedFilesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, bom);
    QFETCH(TLineEnd, lineEnd);
    QFETCH(bool, mixed);
    const TDecodedText decoded = DecodeText(bytes);
    QCOMPARE(decoded.Text, text);
    QCOMPARE(decoded.Format.Encoding, encoding);
    QCOMPARE(decoded.Format.Bom, bom);
    QCOMPARE(decoded.Format.LineEnd, lineEnd);
    // Just the presence of the record is checked here; whether its content is right shows when the
    // bytes are compared below.
    QCOMPARE(!decoded.Format.MixedLineEnds.isEmpty(), mixed);
    // UTF-8 is recognised without decoding, with the same format.
    const std::optional<TTextFormat> detected = DetectUtf8Format(bytes);
    QCOMPARE(detected.has_value(), encoding == "UTF-8");
    if (detected) {
        QCOMPARE(detected->Bom, bom);
        QCOMPARE(detected->LineEnd, lineEnd);
        QCOMPARE(detected->MixedLineEnds, decoded.Format.MixedLineEnds);
    }
    TTextFormat written;
    // Compared as hex so that a failure prints control bytes and invalid sequences legibly.
    QCOMPARE(EncodeText(decoded.Text, decoded.Format, &written).toHex(' '), bytes.toHex(' '));
    QCOMPARE(written.Encoding, encoding);
}

// The first eight pieces are valid UTF-8 and even rounds draw from those alone, so a new piece
// must go on the right side of that border. No piece holds the byte FE, so a UTF-16 mark cannot
// arise and the rounds exercise UTF-8 and Latin-1.
void tst_TextCodec::anyBytesRoundTrip()
{
    // Whatever a file holds, opening and saving it unchanged gives back its bytes.
    const QByteArray pieces[] = {"a", "xyz ", "\r", "\n", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", "\xEF\xBB\xBF",
                                 "\xFF", "\xC3", "\x80", QByteArray(1, '\0'), QByteArray(300, 'q')};
    // A fixed seed repeats the same 2000 inputs on every run, so a failure can be reproduced.
    QRandomGenerator rng(2024);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        // From 0 to 39 pieces, so the empty file turns up as well.
        const int count = int(rng.bounded(40));
        // Half of the rounds keep to valid UTF-8 pieces, so both decodings get exercised.
        const int choices = round % 2 ? int(std::size(pieces)) : 8;
        // Neighbours can merge into something new: \r before \n becomes one CRLF, and C3 before 80
        // becomes a valid two-byte character.
        for (int i = 0; i < count; ++i)
            bytes += pieces[rng.bounded(choices)];
        const TDecodedText decoded = DecodeText(bytes);
        QVERIFY(!decoded.Text.contains(u'\r'));
        const std::optional<TTextFormat> detected = DetectUtf8Format(bytes);
        QVERIFY2(detected.has_value() == (decoded.Format.Encoding == "UTF-8"), bytes.toHex(' ').constData());
        if (detected)
            QVERIFY2(detected->Bom == decoded.Format.Bom && detected->LineEnd == decoded.Format.LineEnd &&
                         detected->MixedLineEnds == decoded.Format.MixedLineEnds,
                     bytes.toHex(' ').constData());
        QVERIFY2(EncodeText(decoded.Text, decoded.Format) == bytes, bytes.toHex(' ').constData());
    }
}

void tst_TextCodec::editedMixedFileUsesDominantStyle()
{
    // Three CRLF against one LF, so CRLF is dominant and the break after "two" is the exception on
    // record.
    const TDecodedText decoded = DecodeText("one\r\ntwo\nthree\r\nfour\r\n");
    QCOMPARE(decoded.Format.LineEnd, TLineEnd::CRLF);
    // An edit inside a line keeps every line end where it was.
    QString edited = decoded.Text;
    edited.replace("two", "TWO");
    QCOMPARE(EncodeText(edited, decoded.Format), QByteArray("one\r\nTWO\nthree\r\nfour\r\n"));
    // A new line makes the old per-line record meaningless: the dominant style is used.
    TTextFormat written;
    // Four recorded breaks cannot be laid over five, so even the old LF after "two" comes out as
    // CRLF.
    QCOMPARE(EncodeText(decoded.Text + "five\n", decoded.Format, &written),
             QByteArray("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n"));
    // The reported format has dropped the record, as the bytes just written have a single style.
    QVERIFY(written.MixedLineEnds.isEmpty());
}

// Text handed to EncodeText may hold CR or CRLF itself. Each break is first understood as one
// break and then written in the style of the format.
void tst_TextCodec::editorTextLineEndsNormalised()
{
    TTextFormat crlf;
    crlf.LineEnd = TLineEnd::CRLF;
    // The \r\n after b gives one CRLF, not two. Replacing \n alone would have produced \r\r\n.
    QCOMPARE(EncodeText("a\nb\r\nc\rd", crlf), QByteArray("a\r\nb\r\nc\r\nd"));
    TTextFormat cr;
    cr.LineEnd = TLineEnd::CR;
    QCOMPARE(EncodeText("a\nb\r\n", cr), QByteArray("a\rb\r"));
    QCOMPARE(EncodeText("a\r\nb\r", TTextFormat()), QByteArray("a\nb\n"));
    TTextFormat utf16;
    utf16.Encoding = "UTF-16LE";
    utf16.Bom = true;
    utf16.LineEnd = TLineEnd::CRLF;
    // The breaks are expanded before the text is turned into units, so CR and LF take two bytes
    // each: 2 + 2 + 2 + 2 = 8.
    QCOMPARE(EncodeText("h\n", utf16), QByteArray("\xFF\xFEh\0\r\0\n\0", 8));
}

void tst_TextCodec::latin1SwitchesToUtf8WhenNeeded()
{
    TDecodedText decoded = DecodeText("caf\xE9\r\n");
    QCOMPARE(decoded.Format.Encoding, QByteArray("ISO-8859-1"));
    TTextFormat written;
    // U+00FF is the last character Latin-1 can hold, so the file keeps its encoding and gains one
    // byte.
    QCOMPARE(EncodeText(decoded.Text + QString::fromUtf8("ÿ"), decoded.Format, &written),
             QByteArray("caf\xE9\r\n\xFF"));
    QCOMPARE(written.Encoding, QByteArray("ISO-8859-1"));
    // The euro sign is U+20AC, beyond Latin-1. The whole file changes encoding, so the é already
    // there goes from E9 to C3 A9.
    const QString euro = decoded.Text + QString::fromUtf8("€ 5");
    const QByteArray bytes = EncodeText(euro, decoded.Format, &written);
    QCOMPARE(written.Encoding, QByteArray("UTF-8"));
    QCOMPARE(bytes, QByteArray("caf\xC3\xA9\r\n\xE2\x82\xAC 5"));
    // Reading the switched file back gives the same text.
    QCOMPARE(DecodeText(bytes).Text, euro);
}

// An encoding name the codec does not know must not cost the text: it is written as UTF-8 and
// reported as such, U+0436 becoming D0 B6.
void tst_TextCodec::encodingFallbacks()
{
    TTextFormat unknown;
    unknown.Encoding = "KOI8-R-ish";
    TTextFormat written;
    QCOMPARE(EncodeText(QString::fromUtf8("ж"), unknown, &written), QByteArray("\xD0\xB6"));
    QCOMPARE(written.Encoding, QByteArray("UTF-8"));
}

// The codec needs no window, so the test runs with a core application and no display.
QTEST_GUILESS_MAIN(tst_TextCodec)
#include "tst_TextCodec.moc"
