/*
 * Checks the text codec without a window, by passing bytes and strings straight to its functions.
 * DecodeTextAs reads bytes in a named encoding or returns nothing, while DecodeText picks the
 * encoding from the bytes. Both give text whose breaks are plain LF, together with a TTextFormat
 * that holds the encoding, the mark and the line ends. EncodeText takes that pair back to bytes
 * and reports the format it really used, so a round trip must give the same bytes and name the
 * same encoding. The remaining tests cover the search for characters that do not fit, and the
 * labels and command states derived from a format.
 */
#include "Encodings.h"
#include "TextCodec.h"

#include <QSet>
#include <QtTest>

using namespace penwell;

// Makes the enum known to Qt's meta-type system, which the data columns and QFETCH go through.
Q_DECLARE_METATYPE(penwell::TLineEnd)

class tst_Encodings : public QObject {
    Q_OBJECT
private slots:
    void chosenEncodingRoundTrip_data();
    void chosenEncodingRoundTrip();
    void everyListedEncodingRoundTrips();
    void encodingChangesWhatTheTextShows();
    void unreadableBytesRefused_data();
    void unreadableBytesRefused();
    void writingInAnotherEncoding();
    void lineEndConversion();
    void unencodableCharactersFound_data();
    void unencodableCharactersFound();
    void encodeNeverLoses();
    void labelsAndCommands();
};

// The bytes of a file, read as the chosen encoding and written back unchanged.
void tst_Encodings::chosenEncodingRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<TLineEnd>("lineEnd");

    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9\r\n\xE2\x82\xAC\r\n") << QByteArray("UTF-8")
                           << QString::fromUtf8("café\n€\n") << false << TLineEnd::CRLF;
    // The three bytes of the mark show up only in the bom column. They must not appear in the text
    // as a character U+FEFF.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFna\xC3\xAFve\n") << QByteArray("UTF-8")
                                    << QString::fromUtf8("naïve\n") << true << TLineEnd::LF;
    // A lone carriage return is a break too: the text gets a line feed and the format remembers
    // CR.
    QTest::newRow("ISO-8859-1") << QByteArray("caf\xE9 \x80\xFF\r") << QByteArray("ISO-8859-1")
                                << QString::fromUtf8("café \u0080ÿ\n") << false << TLineEnd::CR;
    QTest::newRow("windows-1252") << QByteArray("\x80 5, \x93quoted\x94, caf\xE9\n") << QByteArray("windows-1252")
                                  << QString::fromUtf8("€ 5, “quoted”, café\n") << false << TLineEnd::LF;
    // These five bytes have no character in windows-1252. They read as the control characters of
    // the same number, 0x81 as U+0081, so that a file containing them can be written back
    // unchanged. A text without a break reports LF.
    QTest::newRow("windows-1252 unassigned bytes") << QByteArray("a\x81\x8D\x8F\x90\x9D") << QByteArray("windows-1252")
                                                   << QString::fromUtf8("a\u0081\u008D\u008F\u0090\u009D") << false
                                                   << TLineEnd::LF;
    // The length is needed because of the zero bytes: 2 for the mark and 2 for each of é, CR, LF
    // and the euro sign make 10.
    QTest::newRow("UTF-16LE with BOM") << QByteArray("\xFF\xFE\xE9\0\r\0\n\0\xAC\x20", 10) << QByteArray("UTF-16LE")
                                       << QString::fromUtf8("é\n€") << true << TLineEnd::CRLF;
    // With no mark in the bytes, only the encoding named by the caller says that this is UTF-16.
    QTest::newRow("UTF-16LE without BOM") << QByteArray("h\0i\0\n\0", 6) << QByteArray("UTF-16LE") << "hi\n" << false
                                          << TLineEnd::LF;
    QTest::newRow("UTF-16BE with BOM") << QByteArray("\xFE\xFF\0h\x20\xAC\0\r", 8) << QByteArray("UTF-16BE")
                                       << QString::fromUtf8("h€\n") << true << TLineEnd::CR;
    // U+1F600 lies above U+FFFF and takes two units, 0xD83D and 0xDE00: 0x10000 + 0x3D * 0x400 +
    // 0x200 = 0x1F600.
    QTest::newRow("UTF-16BE astral") << QByteArray("\xD8\x3D\xDE\x00", 4) << QByteArray("UTF-16BE")
                                     << QString::fromUtf8("😀") << false << TLineEnd::LF;
    // The first two bytes are also the UTF-16LE mark. The encoding asked for decides, so the four
    // bytes together count as the UTF-32LE mark.
    QTest::newRow("UTF-32LE with BOM") << QByteArray("\xFF\xFE\0\0\x00\xF6\x01\0\n\0\0\0", 12) << QByteArray("UTF-32LE")
                                       << QString::fromUtf8("😀\n") << true << TLineEnd::LF;
    // Both bytes mean something else in ISO-8859-1, ¤ and ½, so a mix-up of the two encodings
    // would show.
    QTest::newRow("ISO-8859-15") << QByteArray("\xA4 \xBD") << QByteArray("ISO-8859-15") << QString::fromUtf8("€ œ")
                                 << false << TLineEnd::LF;
    QTest::newRow("KOI8-R") << QByteArray("\xF0\xD2\xC9\xD7\xC5\xD4\r\n") << QByteArray("KOI8-R")
                            << QString::fromUtf8("Привет\n") << false << TLineEnd::CRLF;
    QTest::newRow("windows-1251") << QByteArray("\xCF\xF0\xE8") << QByteArray("windows-1251") << QString::fromUtf8("При")
                                  << false << TLineEnd::LF;
    QTest::newRow("Shift_JIS") << QByteArray("\x93\xFA\x96\x7B\x8C\xEA\n") << QByteArray("Shift_JIS")
                               << QString::fromUtf8("日本語\n") << false << TLineEnd::LF;
    QTest::newRow("EUC-KR") << QByteArray("\xC7\xD1\xB1\xDB") << QByteArray("EUC-KR") << QString::fromUtf8("한글")
                            << false << TLineEnd::LF;
    QTest::newRow("GB18030") << QByteArray("\xD6\xD0\xCE\xC4\r\n") << QByteArray("GB18030")
                             << QString::fromUtf8("中文\n") << false << TLineEnd::CRLF;
    QTest::newRow("Big5") << QByteArray("\xA4\xA4\xA4\xE5") << QByteArray("Big5") << QString::fromUtf8("中文") << false
                          << TLineEnd::LF;
    QTest::newRow("IBM437") << QByteArray("\xC9\xCD\xBB \x82") << QByteArray("IBM437") << QString::fromUtf8("╔═╗ é")
                            << false << TLineEnd::LF;
    // This encoding has states: ESC $ B switches to two-byte Japanese characters and ESC ( B back
    // to ASCII. The encoder has to write both switches, the second one before the line feed, for
    // the bytes to match.
    QTest::newRow("ISO-2022-JP") << QByteArray("\x1B$BF|K\\\x1B(B\n") << QByteArray("ISO-2022-JP")
                                 << QString::fromUtf8("日本\n") << false << TLineEnd::LF;
}

void tst_Encodings::chosenEncodingRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, text);
    QFETCH(bool, bom);
    QFETCH(TLineEnd, lineEnd);
    const std::optional<TDecodedText> decoded = DecodeTextAs(bytes, encoding);
    // Must come before the accesses below, since reading through an empty optional is undefined.
    QVERIFY(decoded);
    QCOMPARE(decoded->Text, text);
    QCOMPARE(decoded->Format.Encoding, encoding);
    QCOMPARE(decoded->Format.Bom, bom);
    QCOMPARE(decoded->Format.LineEnd, lineEnd);
    QVERIFY(CanEncode(decoded->Text, encoding));
    TTextFormat written;
    QCOMPARE(EncodeText(decoded->Text, decoded->Format, &written).toHex(' '), bytes.toHex(' '));
    // EncodeText can turn to UTF-8 when a text does not fit, so the format it reports is checked
    // as well as the bytes.
    QCOMPARE(written.Encoding, encoding);
}

// Whatever the list offers, a text made of characters it holds is written and read back as
// it was, with its line ends.
void tst_Encodings::everyListedEncodingRoundTrips()
{
    const TEncodingList& list = AvailableEncodings();
    // The order is part of the check, not only the names.
    QCOMPARE(list.Common, (QList<QByteArray>{"UTF-8", "ISO-8859-1", "windows-1252", "UTF-16LE", "UTF-16BE"}));
    QVERIFY2(list.Others.size() > 50, QByteArray::number(list.Others.size()).constData());
    QSet<QByteArray> seen;
    const QString samples = QString::fromUtf8("Aaz09 ~éßüœ€“”ПриΩאعअ中日本한😀");
    int checked = 0;
    for (const QByteArray& encoding : list.Common + list.Others) {
        // Names are compared in lower case, so one encoding listed twice with different capitals
        // counts as a duplicate.
        QVERIFY2(!seen.contains(encoding.toLower()), encoding.constData());
        seen.insert(encoding.toLower());
        QString text;
        // The samples are walked by code point, so that the emoji is tried as one character and
        // not as two halves. What the encoding cannot hold is left out, and each encoding is
        // tested with its own share of the samples.
        for (const char32_t c : samples.toUcs4())
            if (CanEncode(QString::fromUcs4(&c, 1), encoding))
                text += QString::fromUcs4(&c, 1);
        // One break goes in after "Aaz09 " and one at the end, so that there is a line end to
        // detect on reading back. An encoding that holds few of the samples still gets both.
        text = text.left(6) + "\n" + text.mid(6) + "\n";
        for (const TLineEnd end : {TLineEnd::LF, TLineEnd::CRLF}) {
            TTextFormat format;
            format.Encoding = encoding;
            format.LineEnd = end;
            TTextFormat written;
            const QByteArray bytes = EncodeText(text, format, &written);
            // Shows that the bytes really are in the listed encoding: after a change to UTF-8 the
            // text might survive while the encoding went untested.
            QVERIFY2(written.Encoding == encoding, encoding.constData());
            const std::optional<TDecodedText> back = DecodeTextAs(bytes, encoding);
            QVERIFY2(back, encoding.constData());
            QVERIFY2(back->Text == text, qPrintable(QString::fromLatin1(encoding) + ": " + back->Text));
            QVERIFY2(back->Format.LineEnd == end, encoding.constData());
            // Writing the decoded text again must give the same bytes, which also covers a mark or
            // a switch sequence that the text comparison cannot see.
            QVERIFY2(EncodeText(back->Text, back->Format) == bytes, encoding.constData());
            ++checked;
        }
    }
    // Guards against loops that pass because they hardly ran: 5 common and at least 51 other
    // encodings, with two line ends each, give 112 or more.
    QVERIFY(checked > 100);
}

void tst_Encodings::encodingChangesWhatTheTextShows()
{
    // The same bytes, three readings: what the user sees depends on the encoding chosen.
    const QByteArray bytes("\x80 caf\xC3\xA9");
    // The last two bytes are é in UTF-8, but each is a character of its own in the single-byte
    // encodings, hence Ã and ©.
    QCOMPARE(DecodeTextAs(bytes, "ISO-8859-1")->Text, QString::fromUtf8("\u0080 cafÃ©"));
    QCOMPARE(DecodeTextAs(bytes, "windows-1252")->Text, QString::fromUtf8("€ cafÃ©"));
    // Refused because of the first byte: 0x80 can only continue a UTF-8 character, not start one.
    QVERIFY(!DecodeTextAs(bytes, "UTF-8"));
    // What the bytes suggest on opening.
    QCOMPARE(DecodeText(bytes).Format.Encoding, QByteArray("ISO-8859-1"));
}

void tst_Encodings::unreadableBytesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoding");
    // 0xFF occurs nowhere in UTF-8.
    QTest::newRow("UTF-8, a stray byte") << QByteArray("ok \xFF") << QByteArray("UTF-8");
    // 0xE2 needs two bytes after it and the data ends after one. The end of the input must count
    // as an error, not as a character still to come.
    QTest::newRow("UTF-8, a cut sequence") << QByteArray("ok \xE2\x82") << QByteArray("UTF-8");
    // Three bytes make one unit of two and leave one over.
    QTest::newRow("UTF-16LE, odd length") << QByteArray("a\0b", 3) << QByteArray("UTF-16LE");
    // 0xD83D is the first half of a pair, but the next unit is the letter a.
    QTest::newRow("UTF-16BE, lone surrogate") << QByteArray("\xD8\x3D\0a", 4) << QByteArray("UTF-16BE");
    // 0x81 starts a two-byte character and 0x20 cannot be its second byte.
    QTest::newRow("Shift_JIS, a bad pair") << QByteArray("\x81\x20") << QByteArray("Shift_JIS");
    // An unknown name gives the same empty result as unreadable bytes, so a caller has one case to
    // handle.
    QTest::newRow("unknown name") << QByteArray("abc") << QByteArray("no-such-encoding");
}

void tst_Encodings::unreadableBytesRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoding);
    QVERIFY(!DecodeTextAs(bytes, encoding));
}

void tst_Encodings::writingInAnotherEncoding()
{
    // Read as the file suggests, written in the encoding the user chose.
    const TDecodedText decoded = DecodeText("caf\xC3\xA9 \xE2\x82\xAC\r\n");
    // The copy keeps the CR LF found on reading, which is why the outputs below end in CR LF
    // although the text itself has only a line feed.
    TTextFormat format = decoded.Format;
    format.Encoding = "windows-1252";
    QCOMPARE(EncodeText(decoded.Text, format), QByteArray("caf\xE9 \x80\r\n"));
    format.Encoding = "UTF-16BE";
    format.Bom = true;
    QCOMPARE(EncodeText(decoded.Text, format), QByteArray("\xFE\xFF\0c\0a\0f\0\xE9\0 \x20\xAC\0\r\0\n", 18));
    format.Encoding = "UTF-8";
    // Bom is still true from the UTF-16 step, so the UTF-8 output starts with the mark 0xEF 0xBB
    // 0xBF.
    QCOMPARE(EncodeText(decoded.Text, format), QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC\r\n"));
}

void tst_Encodings::lineEndConversion()
{
    // A chosen line end replaces every break, mixed or not, in any encoding.
    const QByteArray mixed("a\r\nb\nc\rd\r\n");
    const TDecodedText decoded = DecodeText(mixed);
    QVERIFY(!decoded.Format.MixedLineEnds.isEmpty());
    // The text has plain LF breaks, so the four original ones, CR LF, LF, CR and CR LF, can come
    // only from MixedLineEnds in the format.
    QCOMPARE(EncodeText(decoded.Text, decoded.Format), mixed);   // untouched: the bytes stay
    const std::pair<TLineEnd, QByteArray> cases[] = {
        {TLineEnd::LF, "a\nb\nc\nd\n"}, {TLineEnd::CRLF, "a\r\nb\r\nc\r\nd\r\n"}, {TLineEnd::CR, "a\rb\rc\rd\r"}};
    for (const auto& [end, expected] : cases) {
        TTextFormat format = decoded.Format;
        format.LineEnd = end;
        // Setting LineEnd goes together with emptying the record of the original breaks. Then the
        // one line end applies to the whole text.
        format.MixedLineEnds.clear();
        QCOMPARE(EncodeText(decoded.Text, format), expected);
        format.Encoding = "UTF-16LE";
        // In UTF-16 a break is made of two-byte units, so a conversion done on single bytes would
        // damage the text and fail here.
        QCOMPARE(DecodeTextAs(EncodeText(decoded.Text, format), "UTF-16LE")->Text, QString("a\nb\nc\nd\n"));
        QCOMPARE(DecodeTextAs(EncodeText(decoded.Text, format), "UTF-16LE")->Format.LineEnd, end);
    }
}

void tst_Encodings::unencodableCharactersFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QString>("description");

    QTest::newRow("fits") << QString::fromUtf8("café €") << QByteArray("windows-1252") << qsizetype(0) << QString();
    // Both euro signs count, so the number is one of places and not of different characters. In
    // "café €5 and €6" they stand at columns 6 and 13, counted from 1 and afresh on each line.
    QTest::newRow("Latin-1 and the euro")
        << QString::fromUtf8("first\ncafé €5 and €6\n") << QByteArray("ISO-8859-1") << qsizetype(2)
        << QString::fromUtf8("ISO-8859-1 cannot hold 2 characters of this document:\n"
                             "  € (U+20AC), line 2, column 6\n  € (U+20AC), line 2, column 13");
    // The emoji takes two UTF-16 units in the string but one column in the message: emoji 1, space
    // 2, ā 3. Counting units would give column 4.
    QTest::newRow("windows-1252, past an astral character")
        << QString::fromUtf8("😀 ā\nx") << QByteArray("windows-1252") << qsizetype(2)
        << QString::fromUtf8("windows-1252 cannot hold 2 characters of this document:\n"
                             "  😀 (U+1F600), line 1, column 1\n  ā (U+0101), line 1, column 3");
    // The count is complete at 7, while the description names the first five and sums up the rest
    // as "and 2 more".
    QTest::newRow("more than are named")
        << QString::fromUtf8("ЖЖЖЖЖЖЖ") << QByteArray("ISO-8859-1") << qsizetype(7)
        << QString::fromUtf8("ISO-8859-1 cannot hold 7 characters of this document:\n"
                             "  Ж (U+0416), line 1, column 1\n  Ж (U+0416), line 1, column 2\n"
                             "  Ж (U+0416), line 1, column 3\n  Ж (U+0416), line 1, column 4\n"
                             "  Ж (U+0416), line 1, column 5\n  and 2 more");
    QTest::newRow("UTF-16 holds everything") << QString::fromUtf8("Ж😀") << QByteArray("UTF-16BE") << qsizetype(0)
                                             << QString();
}

void tst_Encodings::unencodableCharactersFound()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);
    QFETCH(qsizetype, count);
    QFETCH(QString, description);
    const TUnencodableReport report = FindUnencodable(text, encoding);
    QCOMPARE(report.Count, count);
    // The quick test and the full report must agree, or a save could go ahead with characters that
    // the report lists as lost.
    QCOMPARE(CanEncode(text, encoding), count == 0);
    // With nothing to report there is no message to compare, so the empty descriptions in the data
    // are not used.
    if (count > 0)
        QCOMPARE(DescribeUnencodable(report, encoding), description);
}

void tst_Encodings::encodeNeverLoses()
{
    // A caller that did not ask first still loses nothing: the text goes out as UTF-8.
    const QString text = QString::fromUtf8("ā€");
    // windows-1252 holds the euro sign but not ā. One character that does not fit sends the whole
    // text to UTF-8, not just that character.
    for (const QByteArray& encoding : {QByteArray("ISO-8859-1"), QByteArray("windows-1252"), QByteArray("KOI8-R")}) {
        TTextFormat format;
        format.Encoding = encoding;
        TTextFormat written;
        QCOMPARE(EncodeText(text, format, &written), text.toUtf8());
        // The reported format is how a caller learns that the bytes are not in the encoding it
        // asked for.
        QCOMPARE(written.Encoding, QByteArray("UTF-8"));
    }
}

void tst_Encodings::labelsAndCommands()
{
    TTextFormat f;
    // A default format is UTF-8 without a mark. The untitled case below relies on its line end
    // being LF as well.
    QCOMPARE(FormatEncodingLabel(f), QString("UTF-8"));
    f.Bom = true;
    QCOMPARE(FormatEncodingLabel(f), QString("UTF-8 with BOM"));
    f.Encoding = "UTF-16LE";
    // The label is meant for reading and differs from the codec name: UTF-16LE is shown as "UTF-16
    // LE".
    QCOMPARE(FormatEncodingLabel(f), QString("UTF-16 LE with BOM"));
    QCOMPARE(EncodingLabel("windows-1252"), QString("windows-1252"));
    f.LineEnd = TLineEnd::CRLF;
    QCOMPARE(LineEndLabel(f), QString("CR LF"));
    f.MixedLineEnds = "wwn";
    // LineEnd is still CRLF, but as soon as MixedLineEnds is not empty the label says so, and
    // LineEnd only supplies the "mostly" part.
    QCOMPARE(LineEndLabel(f), QString("Mixed (mostly CR LF)"));

    // Fixed formats: nothing offered, nothing shown.
    const TFormatCommands fixed = FormatCommandsFor(false, true, false, f);
    // The first argument is false here, and that alone turns everything off: f holds a valid
    // encoding and line end, and they are still not shown.
    QVERIFY(!fixed.Reopen && !fixed.Save && !fixed.LineEnds && fixed.EncodingText.isEmpty() && !fixed.Checked);
    // Mixed line ends: no line end is checked until one is chosen.
    const TFormatCommands mixed = FormatCommandsFor(true, true, false, f);
    QVERIFY(mixed.Reopen && mixed.Save && mixed.LineEnds && !mixed.Checked);
    QCOMPARE(mixed.LineEndText, QString("Mixed (mostly CR LF)"));
    // Untitled: nothing to read again.
    const TFormatCommands untitled = FormatCommandsFor(true, false, false, TTextFormat());
    // Checked is an optional value. Comparing it with LF is false when it is empty, so this also
    // proves that one is set.
    QVERIFY(!untitled.Reopen && untitled.Save && untitled.LineEnds && untitled.Checked == TLineEnd::LF);
    // The compressed kind keeps CR LF whatever is chosen.
    const TFormatCommands compressed = FormatCommandsFor(true, true, true, TTextFormat());
    // The default format says LF, but the third argument overrides it, for the check mark as well
    // as for the label.
    QVERIFY(compressed.Reopen && !compressed.LineEnds && compressed.Checked == TLineEnd::CRLF);
    QCOMPARE(compressed.LineEndText, QString("CR LF"));
}

// No widget is used, so a main without a GUI is enough and the test needs no display.
QTEST_GUILESS_MAIN(tst_Encodings)
#include "tst_Encodings.moc"
