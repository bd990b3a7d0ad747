/*
 * Tests a text document format stored as INI text with a [Header] and a [Content] section, either
 * plain or encrypted line by line. Small helpers push a document through the in-memory INI engine
 * to bytes and back, then flatten it to a string list so two documents compare in one step. Around
 * them the tests pin exact bytes, round trips, defaults and the refusal of damaged input. The
 * byte-based and fast routes must give what the engine gives, and a separate peer program must
 * read our files and write the same bytes. The peer tests share a temporary directory but use
 * different file names, so no test depends on another having run.
 */
#include "WrenText.h"
#include "WrenPeer.h"
#include "uBigIni.h"
#include "uEncryption.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

using namespace penwell;

namespace {

// The existing bytes are loaded before the write, so the document is merged into them; with the
// default empty array the result is a brand-new file.
QByteArray writeBytes(const TWrenTextData& data, const QByteArray& existing = {})
{
    // The braces matter: with QString() in round brackets this line would declare a function
    // instead of an object. The same holds wherever an engine object is made here.
    TBigIniFile ini(QString{});
    ini.LoadFromBytes(existing);
    WriteWrenText(ini, data);
    return ini.ToBytes();
}

// The author argument is the fallback for a file without an Author key. Tests that expect "login"
// rely on this default.
TWrenTextData readBytes(const QByteArray& bytes, const QString& author = QStringLiteral("login"))
{
    TBigIniFile ini(QString{});
    ini.LoadFromBytes(bytes);
    return ReadWrenText(ini, author);
}

// Every field in one list, so that a mismatch shows which one.
QStringList fields(const TWrenTextData& d)
{
    // The eleven header fields come first, so body line n sits at index 10 + n. Numbers and flags
    // become text, with a flag showing as "0" or "1".
    return QStringList{d.Title, d.Author, d.Subject, d.Email, d.Website, d.Category,
                       QString::number(d.Encrypt), QString::number(d.WordCountGoal),
                       QString::number(d.WordCountCurrent), QString::number(d.Pos),
                       QString::number(d.RichPenwell)} + d.Content;
}

// Every header field gets a value that differs from its default, so a field lost on the way shows
// up in the comparison. Several are awkward on purpose: an equals sign, outer blanks, text beyond
// ASCII, a negative count.
TWrenTextData sample(const QStringList& body)
{
    TWrenTextData d;
    d.Title = QStringLiteral("Über = alles");
    d.Author = QStringLiteral("Ann");
    d.Subject = QStringLiteral("  blanks both sides  ");
    d.Email = QStringLiteral("ann@example.org");
    d.Website = QStringLiteral("https://example.org/?a=b");
    d.Category = QStringLiteral("日本");
    d.Encrypt = true;
    d.WordCountGoal = 50000;
    d.WordCountCurrent = -3;
    // The largest 32-bit signed value must survive; missingKeysTakeDefaults checks that a larger
    // one falls back to 1.
    d.Pos = 2147483647;
    d.RichPenwell = true;
    d.Content = body;
    return d;
}

// Lines a body must carry exactly: separators, blanks at the end, names of the format's own
// keys and sections, text beyond ASCII.
const QStringList kAwkwardLines{
    QStringLiteral("a=b"), QString(), QStringLiteral("="), QStringLiteral("trailing   "),
    QStringLiteral("\ttab at both ends\t"), QStringLiteral("[Content]"), QStringLiteral("Count=9"),
    QStringLiteral(";not a comment"), QStringLiteral("Grüße, 日本語, ✓"), QStringLiteral("12345678"),
    QString(),
};

// Gives 10,011 lines: the 11 awkward ones and 10,000 generated ones, enough to exercise large
// bodies in the peer tests.
QStringList bigBody()
{
    QStringList body = kAwkwardLines;
    // Every seventh line is empty, the others end in one to five blanks. For i = 8 the padding is
    // 8 % 5 = 3 blanks plus the one in the pattern, so four.
    for (int i = 0; i < 10000; ++i)
        body.append(i % 7 == 0 ? QString() : QStringLiteral("line %1 = ü%2 ").arg(i).arg(QString(i % 5, u' ')));
    return body;
}

} // namespace

// QtTest calls the private slots in declaration order. A slot ending in _data is not a test itself
// but fills the table for its namesake, which then runs once per row. Methods outside "private
// slots" are plain helpers.
class tst_WrenText : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Runs the independent peer: its output when it exits as expected, else nothing (and
    // its complaint in the log).
    std::optional<QByteArray> runPeer(const QStringList& args, const QByteArray& input = {},
                                      int expectedExit = 0);
    // Returns an empty object when the peer fails, so the caller's check of "Form" or of the
    // fields then fails instead of crashing.
    QJsonObject peerRead(const QStringList& args);

private slots:
    void newDocumentBytes();
    void bodyRoundTrip();
    void editorBodyRoundTrip_data();
    void editorBodyRoundTrip();
    void straightBodyKeepsOtherKeys();
    void fastPathsAgreeWithTheEngine_data();
    void fastPathsAgreeWithTheEngine();
    void writtenInPiecesAsInMemory();
    void missingKeysTakeDefaults();
    void plainWriteKeepsWhatItDoesNotWrite();
    void fileForm_data();
    void fileForm();
    void encryptedRoundTrip();
    void wrongPasswordRefused();
    void damagedCipherRefused_data();
    void damagedCipherRefused();
    void damagedPlainStaysBounded();
    void peerReadsOurFiles();
    void weReadPeerFiles();
};

// Pins the one spelling of a new file: key order, CRLF ends, an empty line after each section and
// Pos=1 as the default. weReadPeerFiles compares whole files byte for byte, so a change here must
// be made in the peer too.
void tst_WrenText::newDocumentBytes()
{
    TWrenTextData d;
    d.Title = QStringLiteral("T");
    d.Content = QStringList{QStringLiteral("one"), QStringLiteral("two")};
    QCOMPARE(writeBytes(d), QByteArray("[Header]\r\nTitle=T\r\nAuthor=\r\nSubject=\r\nEmail=\r\n"
                                       "Website=\r\nCategory=\r\nEncrypt=0\r\nWordCountGoal=0\r\n"
                                       "WordCountCurrent=0\r\nPos=1\r\nRichPenwell=0\r\n\r\n"
                                       "[Content]\r\nCount=2\r\n1=one\r\n2=two\r\n\r\n"));

    // A line break cannot live in a value: it becomes a blank instead of a broken file.
    d.Title = QStringLiteral("two\r\nlines\nand\rmore");
    // CRLF counts as a single break: the title holds four break characters but comes back with
    // three blanks.
    QCOMPARE(readBytes(writeBytes(d)).Title, QStringLiteral("two lines and more"));
}

void tst_WrenText::bodyRoundTrip()
{
    const TWrenTextData d = sample(kAwkwardLines);
    const QByteArray bytes = writeBytes(d);
    // A stored line is split at its first equals sign, so the text needs no escaping: "a=b" is
    // stored as "1=a=b" and a lone "=" as "3==".
    QVERIFY(bytes.contains("\r\n1=a=b\r\n2=\r\n3==\r\n4=trailing   \r\n"));
    QCOMPARE(fields(readBytes(bytes)), fields(d));

    // An empty body is still a body of no lines.
    QCOMPARE(readBytes(writeBytes(sample({}))).Content, QStringList());
}

void tst_WrenText::missingKeysTakeDefaults()
{
    // Section and key names match in any case. A negative Pos is kept, while "yes" does not count
    // as true and leaves Encrypt at 0.
    const TWrenTextData d = readBytes("[header]\r\ntitle=only\r\nPos=-7\r\nEncrypt=yes\r\n");
    QCOMPARE(fields(d), (QStringList{"only", "login", "", "", "", "", "0", "0", "0", "-7", "0"}));
    // Nothing at all, and a position beyond 32 bits, give the defaults.
    QCOMPARE(fields(readBytes("[Header]\r\nPos=99999999999\r\n")),
             (QStringList{"", "login", "", "", "", "", "0", "0", "0", "1", "0"}));
    // A key that is present but empty differs from a missing one: the author stays empty and the
    // fallback is not used.
    QCOMPARE(readBytes("[Header]\r\nAuthor=\r\n").Author, QString());
}

void tst_WrenText::plainWriteKeepsWhatItDoesNotWrite()
{
    // Mood and extra are keys the format does not know; they have to survive along with the whole
    // [Notes] section.
    const QByteArray existing = "[Notes]\r\nkeep=me\r\n\r\n[Header]\r\nMood=calm\r\nTitle=old\r\n\r\n"
                                "[Content]\r\nCount=3\r\n1=x\r\n2=y\r\n3=z\r\nextra=1\r\n\r\n";
    TWrenTextData d;
    d.Content = QStringList{QStringLiteral("only")};
    const QByteArray bytes = writeBytes(d, existing);
    // Title is replaced where it stood, after Mood, and the header keys the file lacked are
    // appended behind it.
    QVERIFY2(bytes.startsWith("[Notes]\r\nkeep=me\r\n\r\n[Header]\r\nMood=calm\r\nTitle=\r\nAuthor="),
             bytes.constData());
    QVERIFY2(bytes.endsWith("[Content]\r\nCount=1\r\nextra=1\r\n1=only\r\n\r\n"), bytes.constData());
}

// The rule behind the table: no bytes is Empty, a first line that is exactly [Header] in any case
// is Plain, and everything else counts as Encrypted.
void tst_WrenText::fileForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("form");
    const int empty = int(TWrenFileForm::Empty), plain = int(TWrenFileForm::Plain),
              encrypted = int(TWrenFileForm::Encrypted);
    QTest::newRow("no bytes") << QByteArray() << empty;
    QTest::newRow("header") << QByteArray("[Header]\r\nTitle=x\r\n") << plain;
    QTest::newRow("any case, LF only") << QByteArray("[hEaDeR]\nx=1\n") << plain;
    QTest::newRow("no line end") << QByteArray("[HEADER]") << plain;
    QTest::newRow("CR only") << QByteArray("[header]\rx") << plain;
    QTest::newRow("leading blank") << QByteArray(" [Header]\r\n") << encrypted;
    QTest::newRow("trailing blank") << QByteArray("[Header] \r\n") << encrypted;
    QTest::newRow("empty first line") << QByteArray("\r\n[Header]\r\n") << encrypted;
    // Even three invisible bytes before the bracket spoil the match, so such a file is taken for
    // an encrypted one.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[Header]\r\n") << encrypted;
    QTest::newRow("other section first") << QByteArray("[Content]\r\n[Header]\r\n") << encrypted;
    QTest::newRow("cipher line") << QByteArray("AdHu/XtBTmU=\r\n") << encrypted;
}

// The two yes/no helpers must agree with the form on every row, so callers may use whichever is
// handier.
void tst_WrenText::fileForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, form);
    QCOMPARE(int(WrenFileFormOf(bytes)), form);
    QCOMPARE(IsEncryptedWrenFile(bytes), form == int(TWrenFileForm::Encrypted));
    QCOMPARE(WrenFileIsEmpty(bytes), form == int(TWrenFileForm::Empty));
}

void tst_WrenText::encryptedRoundTrip()
{
    const QString password = QStringLiteral("pässwörd ✓");
    TWrenTextData d = sample(kAwkwardLines);
    const QByteArray plain = writeBytes(d);
    const QByteArray file = EncryptWrenFile(plain, password);
    QVERIFY(IsEncryptedWrenFile(file));
    QVERIFY(!file.contains("Header") && !file.contains("trailing"));

    // Line for line: a cipher line per text line, the blank ones left blank.
    const QList<QByteArray> plainLines = plain.split('\n');
    // Splitting at LF leaves the CR on each piece, so a blank line shows as "\r". The final piece
    // after the last CRLF is empty in both lists.
    const QList<QByteArray> cipherLines = file.split('\n');
    QCOMPARE(cipherLines.size(), plainLines.size());
    QVERIFY(file.endsWith("\r\n"));
    // The first line's cipher text is what EncryptString gives for that line alone, so it does not
    // depend on what follows.
    QCOMPARE(cipherLines[0], EncryptString(QByteArray("[Header]"), password).toLatin1() + '\r');
    for (int i = 0; i < plainLines.size(); ++i)
        QCOMPARE(cipherLines[i] == "\r", plainLines[i] == "\r");

    const std::optional<QByteArray> back = DecryptWrenFile(file, password);
    QVERIFY(back);
    QCOMPARE(*back, plain);
    QCOMPARE(fields(readBytes(*back)), fields(d));

    // Cipher lines ended by LF alone still open.
    QCOMPARE(DecryptWrenFile(QByteArray(file).replace("\r\n", "\n"), password), plain);
    // Encrypting without a password throws, whereas decrypting with an empty one just returns
    // nothing, as wrongPasswordRefused checks.
    QVERIFY_THROWS_EXCEPTION(EPassphraseError, EncryptWrenFile(plain, QString()));
}

void tst_WrenText::wrongPasswordRefused()
{
    const QByteArray file = EncryptWrenFile(writeBytes(sample(kAwkwardLines)), QStringLiteral("right"));
    // Shows first that the file does open, otherwise the refusals below would prove nothing.
    QVERIFY(DecryptWrenFile(file, QStringLiteral("right")));
    // Near misses: other case, one character short, one blank too many, and no password at all.
    const QStringList wrong{QStringLiteral("Right"), QStringLiteral("righ"), QStringLiteral("right "), QString()};
    for (int i = 0; i < wrong.size(); ++i)
        QVERIFY2(!DecryptWrenFile(file, wrong[i]), qPrintable(QStringLiteral("wrong password %1").arg(i)));
}

void tst_WrenText::damagedCipherRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    // All damaged rows built from this file use the password "pw", which is also the one the test
    // passes. They are refused for the damage, not for a wrong password.
    const QByteArray good = EncryptWrenFile("[Header]\r\nTitle=x\r\n\r\n", QStringLiteral("pw"));
    const QList<QByteArray> lines = good.split('\n');
    QTest::newRow("no bytes") << QByteArray();
    QTest::newRow("only line ends") << QByteArray("\r\n\r\n");
    QTest::newRow("empty line first") << "\r\n" + good;
    QTest::newRow("plain text") << QByteArray("[Header]\r\nTitle=x\r\n");
    QTest::newRow("character outside Base64") << QByteArray(good).replace(3, 1, "!");
    // Removing one character leaves a length that is not a multiple of four, which Base64 with
    // padding cannot have.
    QTest::newRow("Base64 cut short") << QByteArray(good).remove(2, 1);
    QTest::newRow("blank after a cipher line") << QByteArray(good).insert(good.indexOf('\r'), ' ');
    // This row and the next are well-formed Base64 for 5 and 12 bytes, so the refusal has to come
    // from a check after decoding.
    QTest::newRow("five bytes, not a block") << QByteArray("AAAAAAA=\r\n");
    QTest::newRow("twelve bytes") << QByteArray("AAAAAAAAAAAAAAAA\r\n");
    // The first line is intact and would accept the password, so checking that line alone is not
    // enough. The second is cut to five characters, and the whole file must be refused rather than
    // returned in part.
    QTest::newRow("damage in a later line") << lines[0] + "\n" + lines[1].left(5) + "\r\n";
    QTest::newRow("padding inside") << QByteArray("AdHu=XtBTmU=\r\n");
}

// Refusal means an empty optional; an exception thrown for a damaged file would fail the test as
// well.
void tst_WrenText::damagedCipherRefused()
{
    QFETCH(QByteArray, file);
    QVERIFY(!DecryptWrenFile(file, QStringLiteral("pw")));
}

// Count comes from the file and must not decide how much memory is used. In the first case the
// highest line taken is 3, so the result has three entries, not two billion, and the key
// 99999999999 is not taken as a line number.
void tst_WrenText::damagedPlainStaysBounded()
{
    // A huge count stops at the last stored line; a gap before it reads as an empty line.
    QCOMPARE(readBytes("[Content]\r\nCount=2000000000\r\n1=a\r\n3=c\r\n99999999999=d\r\n").Content,
             (QStringList{"a", "", "c"}));
    QCOMPARE(readBytes("[Content]\r\nCount=2\r\n1=a\r\n2=b\r\n3=c\r\n").Content, (QStringList{"a", "b"}));
    for (const QByteArray& count : {QByteArray("-5"), QByteArray("abc"), QByteArray("")})
        QCOMPARE(readBytes("[Content]\r\nCount=" + count + "\r\n1=a\r\n").Content, QStringList());

    // Noise, read as plain and as cipher text, is refused or read, never a crash.
    std::mt19937 random(7);
    // The generator has a fixed seed, so the same 200 inputs of 0 to 299 bytes come up in every
    // run and a failure can be repeated.
    for (int round = 0; round < 200; ++round) {
        QByteArray noise(int(random() % 300), Qt::Uninitialized);
        // The literal has 13 characters, so index 13 picks its terminating zero byte. That is why
        // the remainder is taken by 14: zero bytes belong to the noise.
        for (char& c : noise)
            c = "[]=\r\nAb+/0=\x01\xFF"[random() % 14];
        // Odd rounds get a valid start with a huge count, so the noise lands inside the body
        // section instead of before any section.
        if (round % 2)
            noise.prepend("[Header]\r\n[Content]\r\nCount=1000000\r\n");
        (void)readBytes(noise);
        (void)DecryptWrenFile(noise, QStringLiteral("pw"));
    }
}

std::optional<QByteArray> tst_WrenText::runPeer(const QStringList& args, const QByteArray& input,
                                                int expectedExit)
{
    // WREN_PEER must expand to a string literal, as QStringLiteral takes nothing else.
    return RunWrenPeer(QStringLiteral(WREN_PEER), args, input, expectedExit);
}

QJsonObject tst_WrenText::peerRead(const QStringList& args)
{
    const std::optional<QByteArray> out = runPeer(QStringList{QStringLiteral("read")} + args);
    // An empty optional means the run failed, which is different from a run that succeeded and
    // printed nothing.
    return out ? QJsonDocument::fromJson(*out).object() : QJsonObject();
}

namespace {

// The key names are the contract with the peer: it takes this object as input for "write" and
// prints the same keys for "read".
QJsonObject toJson(const TWrenTextData& d)
{
    return QJsonObject{
        {"Title", d.Title}, {"Author", d.Author}, {"Subject", d.Subject}, {"Email", d.Email},
        {"Website", d.Website}, {"Category", d.Category}, {"Encrypt", d.Encrypt},
        {"WordCountGoal", d.WordCountGoal}, {"WordCountCurrent", d.WordCountCurrent},
        {"Pos", d.Pos}, {"RichPenwell", d.RichPenwell}, {"Content", QJsonArray::fromStringList(d.Content)},
    };
}

// A key the peer leaves out reads as an empty string, 0 or false, not as the default of
// TWrenTextData. A missing Pos thus becomes 0 instead of 1 and shows up in the comparison.
TWrenTextData fromJson(const QJsonObject& o)
{
    TWrenTextData d;
    d.Title = o["Title"].toString();
    d.Author = o["Author"].toString();
    d.Subject = o["Subject"].toString();
    d.Email = o["Email"].toString();
    d.Website = o["Website"].toString();
    d.Category = o["Category"].toString();
    d.Encrypt = o["Encrypt"].toBool();
    d.WordCountGoal = o["WordCountGoal"].toInt();
    d.WordCountCurrent = o["WordCountCurrent"].toInt();
    d.Pos = o["Pos"].toInt();
    d.RichPenwell = o["RichPenwell"].toBool();
    for (const QJsonValue& v : o["Content"].toArray())
        d.Content.append(v.toString());
    return d;
}

// WriteOnly empties an existing file first, so a short file written over a long one keeps no old
// tail. The file is closed on return, before the peer opens it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty file; the callers' checks on
// form or content then fail.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Passwords: beyond ASCII, shorter than the peer's cipher takes as is, longer than the key.
const QStringList kPasswords{QStringLiteral("pässwörd ✓"), QStringLiteral("ab"),
                             QString(60, u'k') + QStringLiteral("ignored tail")};

} // namespace

void tst_WrenText::peerReadsOurFiles()
{
    const TWrenTextData d = sample(bigBody());
    const QByteArray plain = writeBytes(d);
    const QString path = m_dir.filePath(QStringLiteral("ours.wrenTXT"));

    QVERIFY(writeFile(path, plain));
    // The peer reports the form it detected as well as the fields, so its own test for plain or
    // encrypted is checked too.
    QJsonObject read = peerRead({path});
    QCOMPARE(read["Form"].toString(), QStringLiteral("plain"));
    QCOMPARE(fields(fromJson(read)), fields(d));

    for (const QString& password : kPasswords) {
        const TWrenTextData small = sample(kAwkwardLines);
        // The large body is encrypted with the first password only; the others use the short
        // sample, which keeps the run quick while still covering each kind of password.
        const bool big = password == kPasswords[0];
        QVERIFY(writeFile(path, EncryptWrenFile(big ? plain : writeBytes(small), password)));
        read = peerRead({path, "--password", password});
        QCOMPARE(read["Form"].toString(), QStringLiteral("encrypted"));
        QCOMPARE(fields(fromJson(read)), fields(big ? d : small));
        // Exit code 2 is what the peer must give for a wrong password. The extra character goes in
        // front because a change at the end of the long password could lie beyond the part the key
        // uses.
        QVERIFY(runPeer({"read", path, "--password", "x" + password}, {}, 2));
    }

    // The defaults the peer takes from the description agree with ours.
    QVERIFY(writeFile(path, "[Header]\r\n"));
    // The author passed here must equal the default of readBytes, or the two sides would fill in
    // different names.
    read = peerRead({path, "--author", "login"});
    QCOMPARE(fields(fromJson(read)), fields(readBytes("[Header]\r\n")));
}

void tst_WrenText::weReadPeerFiles()
{
    const TWrenTextData d = sample(bigBody());
    const QByteArray request = QJsonDocument(toJson(d)).toJson(QJsonDocument::Compact);
    const QString path = m_dir.filePath(QStringLiteral("peer.wrenTXT"));

    // A new document has one right spelling, so the peer's bytes must be ours exactly.
    QCOMPARE(runPeer({"write", path}, request).value_or("failed"), QByteArray());
    const QByteArray plain = readFile(path);
    QCOMPARE(WrenFileFormOf(plain), TWrenFileForm::Plain);
    QCOMPARE(fields(readBytes(plain)), fields(d));
    QCOMPARE(plain, writeBytes(d));

    for (const QString& password : kPasswords) {
        const TWrenTextData small = sample(kAwkwardLines);
        const bool big = password == kPasswords[0];
        const TWrenTextData& doc = big ? d : small;
        // A successful write prints nothing. "failed" stands in for an unsuccessful run, so that
        // it cannot pass as the expected empty output.
        QCOMPARE(runPeer({"write", path, "--password", password},
                         big ? request : QJsonDocument(toJson(small)).toJson()).value_or("failed"),
                 QByteArray());
        const QByteArray file = readFile(path);
        QVERIFY(IsEncryptedWrenFile(file));
        // Comparing cipher text works because it depends only on the text and the password.
        // Anything random added on either side would break this check.
        QCOMPARE(file, EncryptWrenFile(writeBytes(doc), password));
        const std::optional<QByteArray> opened = DecryptWrenFile(file, password);
        QVERIFY(opened);
        QCOMPARE(fields(readBytes(*opened)), fields(doc));
    }

    // A body given as text: every line as it came, blanks and all.
    QCOMPARE(runPeer({"write", path, "--text"}, QStringLiteral("x = y  \n\n ü ").toUtf8())
                 .value_or("failed"), QByteArray());
    QCOMPARE(readBytes(readFile(path)).Content, (QStringList{"x = y  ", "", " ü "}));
}

// The count is the number of breaks plus one, except that empty text has no lines. "one\ntwo\n"
// has two breaks and so three lines, the last one empty.
void tst_WrenText::editorBodyRoundTrip_data()
{
    QTest::addColumn<QByteArray>("text");   // as an editor holds it
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("one line") << QByteArray("only") << 1;
    QTest::newRow("ends in a break") << QByteArray("one\ntwo\n") << 3;
    QTest::newRow("blank lines, a=b, trailing blanks") << QByteArray("\na=b\n\nend  ") << 4;
    QTest::newRow("non-ASCII") << QByteArray("caf\xC3\xA9\n\xE2\x82\xAC") << 2;
}

// The window's path writes and reads the body as bytes; it must agree with the line list.
void tst_WrenText::editorBodyRoundTrip()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    TBigIniFile ini{QString()};
    WriteWrenBody(ini, text);
    QCOMPARE(WrenBodyCount(ini), count);
    // Starts at a count no body can have, so a match proves that ReadWrenBody has set it.
    qint32 stored = -1;
    QCOMPARE(ReadWrenBody(ini, &stored), text);
    QCOMPARE(stored, count);
    const QStringList lines = ReadWrenText(ini, QString()).Content;
    QCOMPARE(lines.join('\n').toUtf8(), text);

    // Written straight out, the file is the one the engine writes for the same document.
    TWrenTextData data;
    data.Title = "T";
    data.Content = lines;
    TBigIniFile viaList{QString()};
    WriteWrenText(viaList, data);
    // This engine object gets the header alone; WrenFileBytes adds the body from the text, which
    // never passes through a line list.
    TBigIniFile straight{QString()};
    WriteWrenHeader(straight, data);
    QCOMPARE(WrenFileBytes(straight, text), viaList.ToBytes());
}

// The body goes last and keeps its keys that are not lines; other sections stay.
void tst_WrenText::straightBodyKeepsOtherKeys()
{
    TBigIniFile ini{QString()};
    // The body section sits in the middle here, with Note between Count and the lines, so both
    // moves show in the result.
    ini.LoadFromBytes("[Header]\r\nTitle=x\r\n\r\n[Content]\r\nCount=2\r\nNote=mine\r\n1=old\r\n2=old\r\n\r\n"
                      "[Extra]\r\nKept=yes\r\n\r\n");
    const QByteArray bytes = WrenFileBytes(ini, "new");
    // Note ends up after the lines, whereas WriteWrenText in plainWriteKeepsWhatItDoesNotWrite
    // leaves such a key before them. The two routes match byte for byte only when the body has no
    // foreign keys.
    QCOMPARE(bytes, QByteArray("[Header]\r\nTitle=x\r\n\r\n[Extra]\r\nKept=yes\r\n\r\n"
                               "[Content]\r\nCount=1\r\n1=new\r\nNote=mine\r\n\r\n"));
}

// The fast paths take a file when it has one body section whose lines run from 1 to Count, in
// order and without gaps or repeats. Section case, LF ends, foreign keys and later sections do not
// matter.
void tst_WrenText::fastPathsAgreeWithTheEngine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("fast");   // whether the fast paths take it (else they leave it to the engine)
    // Author is left out so that the fallback name is compared as well, and Pos differs from its
    // default of 1.
    const QByteArray head = "[Header]\r\nTitle=t\r\nPos=2\r\n\r\n";
    QTest::newRow("plain") << head + "[Content]\r\nCount=3\r\n1=a=b\r\n2=\r\n3=end  \r\n\r\n" << true;
    QTest::newRow("empty body") << head + "[Content]\r\nCount=0\r\n\r\n" << true;
    QTest::newRow("LF only, sections after") << QByteArray("[Header]\nTitle=x\n\n[Content]\nCount=1\n1=one\n\n[Z]\nk=v\n")
                                             << true;
    QTest::newRow("extra key in the body") << head + "[Content]\r\nCount=1\r\nNote=n\r\n1=one\r\n\r\n" << true;
    QTest::newRow("lower-case section") << head + "[content]\r\nCount=1\r\n1=one\r\n" << true;
    QTest::newRow("out of order") << head + "[Content]\r\nCount=2\r\n2=b\r\n1=a\r\n" << false;
    QTest::newRow("gap") << head + "[Content]\r\nCount=3\r\n1=a\r\n3=c\r\n" << false;
    QTest::newRow("count too high") << head + "[Content]\r\nCount=2000000000\r\n1=a\r\n" << false;
    QTest::newRow("two body sections") << head + "[Content]\r\nCount=1\r\n1=a\r\n[Content]\r\n1=b\r\n" << false;
    QTest::newRow("no body section") << head << false;
    QTest::newRow("repeated line") << head + "[Content]\r\nCount=1\r\n1=a\r\n1=b\r\n" << false;
}

// The fast paths read and write exactly what the engine does, or leave the file to it.
void tst_WrenText::fastPathsAgreeWithTheEngine()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, fast);
    TBigIniFile ini{QString()};
    ini.LoadFromBytes(file);
    const std::optional<TWrenFast> read = ReadWrenFast(file, "me");
    // Works both ways: taking a file that belongs to the engine is an error, and so is giving up
    // on one that should be fast.
    QCOMPARE(read.has_value(), fast);
    if (read) {
        const TWrenTextData header = ReadWrenHeader(ini, "me");
        QCOMPARE(read->Header.Title, header.Title);
        QCOMPARE(read->Header.Author, header.Author);
        QCOMPARE(read->Header.Pos, header.Pos);
        QCOMPARE(read->Body, ReadWrenBody(ini));
    }
    TWrenTextData header;
    header.Title = "new title";
    const QByteArray text = "first\n\nthird=3";
    const std::optional<QByteArray> written = WrenFileBytesFast(file, header, text);
    if (fast) {
        QVERIFY(written);
        // The engine object still holds the old header, and WrenFileBytes takes just the body
        // text, so the new header has to be written first.
        WriteWrenHeader(ini, header);
        QCOMPARE(*written, WrenFileBytes(ini, text));
    }
}

// The body goes to a file in pieces; the bytes are those built in memory, across piece ends
// and for lines longer than a piece's room.
void tst_WrenText::writtenInPiecesAsInMemory()
{
    const QByteArray file = "[Header]\r\nTitle=x\r\n\r\n[Content]\r\nCount=1\r\nNote=n\r\n1=a\r\n\r\n[Z]\r\nk=v\r\n\r\n";
    QByteArray text;
    for (int i = 0; i < 40000; ++i)
        text += (i % 9999 == 0 ? QByteArray(300000, 'w') : "line " + QByteArray::number(i)) + '\n';
    // No break follows, so the last line must be written without one being there to end it; the
    // body has 40,001 lines.
    text += "last";
    TWrenTextData header;
    header.Title = "t";
    // The parts carry what surrounds the body, with the new header already in place; the text
    // itself is handed over at the write.
    const std::optional<TWrenFastParts> parts = WrenFastParts(file, header);
    QVERIFY(parts);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(WriteWrenFile(out, *parts, text));
    QCOMPARE(out.data(), WrenFileBytesFast(file, header, text).value());
    // Reading back through the engine guards against both fast routes making the same mistake,
    // which comparing them with each other would not show.
    TBigIniFile back{QString()};
    back.LoadFromBytes(out.data());
    QCOMPARE(ReadWrenBody(back), text);
    QCOMPARE(back.ReadText("Content", "Note"), QString("n"));
    QCOMPARE(back.ReadText("Z", "k"), QString("v"));

    // Encrypted as it goes out: the same cipher text as encrypting the whole file at once.
    QBuffer secret;
    secret.open(QIODevice::WriteOnly);
    QVERIFY(WriteEncryptedWrenFile(secret, *parts, text, "pw"));
    // The text is encrypted line by line, so a piece that ends inside a line must leave no trace
    // in the cipher text.
    QCOMPARE(secret.data(), EncryptWrenFile(out.data(), "pw"));
    QCOMPARE(DecryptWrenFile(secret.data(), "pw").value(), out.data());
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include has to follow
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(tst_WrenText)
#include "tst_WrenText.moc"
