/*
 * Checks packing and unpacking of zlib streams, first in memory through CompressBytes and
 * DecompressBytes, then between files through CompressFile and DecompressFile. The in-memory tests
 * pin the byte layout and feed in damaged input. The file tests write a source into m_dir, make
 * the call with a scripted modal that answers its message boxes, then compare the returned path,
 * the texts shown and what is left on disk. initTestCase has to come first, because it points the
 * program's temporary folder at m_tmp; init empties that folder before each test and data row, so
 * leftovers belong to the current one.
 */
#include "uCompression.h"
#include "ScriptedModal.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

using namespace penwell;

namespace {

// n has to be a multiple of 4: the buffer starts uninitialised and is filled in whole 32-bit
// words, so 3000 bytes take 750 words, while 3001 would leave the last byte undefined. The fixed
// seed gives the same bytes on each run, and random bytes hardly compress, which the failed-write
// tests depend on.
QByteArray noise(qsizetype n, quint32 seed)
{
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    rng.fillRange(reinterpret_cast<quint32*>(out.data()), n / 4);
    return out;
}

// Builds the four bytes that end a zlib stream, most significant first. The inner adler32 call
// with a null buffer returns the starting value 1, so empty data gives 00 00 00 01.
QByteArray bigEndianAdler(const QByteArray& data)
{
    const uLong a = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((a >> (24 - 8 * i)) & 0xFF);
    return out;
}

// Keeps the order of showing, so one comparison checks both the number of messages and their
// sequence.
QStringList shownTexts(const TScriptedModal& modal)
{
    QStringList out;
    for (const TModalShown& s : modal.Shown)
        out << s.Text;
    return out;
}

} // namespace

class tst_Compression : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTemporaryDir m_tmp;   // the program's temporary folder during the tests

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Hidden and System are included so that dot files and broken links count as leftovers too.
    QStringList tempFiles() const { return QDir(m_tmp.path()).entryList(QDir::Files | QDir::System | QDir::Hidden); }
    void clearTemp() const
    {
        // Removing a link removes only the link, so clearing never touches the file it points to.
        for (const QString& f : tempFiles())
            QFile::remove(QDir(m_tmp.path()).filePath(f));
    }

private slots:
    void initTestCase();
    void init() { clearTemp(); }

    void bytesRoundTripAndLayout_data();
    void bytesRoundTripAndLayout();
    void damagedStreamsFail_data();
    void damagedStreamsFail();
    void everyTruncationFails();
    void pythonPeer();

    void compressFileReplacesDest();
    void compressFileInPlace();
    void compressFileMissingSource();
    void compressFileFailedWriteKeepsOldDest();
    void compressFileFailedWriteToNewDest();

    void decompressFileLines_data();
    void decompressFileLines();
    void decompressFileMissing();
    void decompressFileDamaged_data();
    void decompressFileDamaged();
    void decompressFileIgnoresPlantedNames();
};

void tst_Compression::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_tmp.isValid());
    // QDir::tempPath reads TMPDIR on Unix. The comparison below ends the run where the setting has
    // no effect, as the leftover checks would then look in the wrong folder.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    QCOMPARE(QDir::cleanPath(QDir::tempPath()), QDir::cleanPath(m_tmp.path()));
}

void tst_Compression::bytesRoundTripAndLayout_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("Line one\r\nLine two\r\n");
    // 3145728 equal bytes shrink to a few kilobytes, so unpacking must produce far more output
    // than it reads. The noise row is the opposite case, with a stream about as large as its data.
    QTest::newRow("repetitive 3 MB") << QByteArray(3 << 20, 'a');
    QTest::newRow("incompressible 1 MB") << noise(1 << 20, 7);
}

void tst_Compression::bytesRoundTripAndLayout()
{
    QFETCH(QByteArray, data);
    const QByteArray z = CompressBytes(data);
    // Two header bytes and four checksum bytes make 6, the least size at which left(2) and
    // right(4) do not overlap.
    QVERIFY(z.size() >= 6);
    // 0x78 stands for deflate with a 32 KB window and 0xda for the highest compression level, so a
    // change of level shows up here.
    QCOMPARE(z.left(2).toHex(), QByteArray("78da"));
    QCOMPARE(z.right(4).toHex(), bigEndianAdler(data).toHex());
    const std::optional<QByteArray> back = DecompressBytes(z);
    QVERIFY(back.has_value());
    QVERIFY(*back == data);
}

void tst_Compression::damagedStreamsFail_data()
{
    QTest::addColumn<QByteArray>("stream");
    const QByteArray good = CompressBytes(QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(50));
    QByteArray flipped = good;
    // The altered bits may still inflate to something, in which case the checksum over the output
    // has to refuse it.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x40);
    QByteArray badSum = good;
    // Only the lowest checksum byte changes and the data still inflates, so nothing but a real
    // comparison of the checksum refuses this row.
    badSum[badSum.size() - 1] = char(badSum[badSum.size() - 1] ^ 1);
    QByteArray gzipHeader = good;
    gzipHeader[0] = char(0x1F);
    gzipHeader[1] = char(0x8B);
    QTest::newRow("empty input") << QByteArray();
    QTest::newRow("plain text") << QByteArray("not compressed at all");
    QTest::newRow("flipped byte") << flipped;
    QTest::newRow("wrong checksum") << badSum;
    QTest::newRow("gzip header") << gzipHeader;
    // The stream ends properly with a matching checksum, so the refusal has to come from noticing
    // unread input. The next row does the same with a second valid stream, whose text must not be
    // appended.
    QTest::newRow("bytes after the stream") << good + "x";
    QTest::newRow("two streams") << good + good;
    // A raw deflate stream (no header, no checksum) is not the format.
    QTest::newRow("header missing") << good.mid(2);
}

void tst_Compression::damagedStreamsFail()
{
    QFETCH(QByteArray, stream);
    QVERIFY(!DecompressBytes(stream).has_value());
}

void tst_Compression::everyTruncationFails()
{
    const QByteArray data = noise(3000, 3) + QByteArray(3000, 'z');
    const QByteArray good = CompressBytes(data);
    QVERIFY(DecompressBytes(good).has_value());
    // n = 0 tries empty input; n = good.size() - 1 lacks just the last checksum byte, when the
    // whole text can already be inflated, and must still give no value.
    for (qsizetype n = 0; n < good.size(); ++n)
        QVERIFY2(!DecompressBytes(good.left(n)).has_value(), qPrintable(QString("cut at %1").arg(n)));
}

void tst_Compression::pythonPeer()
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    // Accented text, CR LF and random bytes would show any conversion on the way, so both scripts
    // use binary streams.
    const QByteArray text = QByteArray("peer check \xC3\xA9\r\n").repeated(2000) + noise(4096, 11);

    // Ours, inflated by Python.
    const QString ours = path("ours.z");
    QVERIFY(testfiles::write(ours, CompressBytes(text)));
    QProcess p;
    p.start(python, {"-c", "import zlib,sys; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1],'rb').read()))",
                     ours});
    // Also false when Python does not start or runs past 30 seconds; the exit code means something
    // only after this.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput() == text);

    // Python's, level 9, inflated by us; its header is the same two bytes.
    const QString plain = path("plain.bin");
    const QString theirs = path("theirs.z");
    QVERIFY(testfiles::write(plain, text));
    p.start(python, {"-c", "import zlib,sys; open(sys.argv[2],'wb').write(zlib.compress(open(sys.argv[1],'rb').read(), 9))",
                     plain, theirs});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray z = testfiles::read(theirs);
    QCOMPARE(z.left(2).toHex(), QByteArray("78da"));
    const std::optional<QByteArray> back = DecompressBytes(z);
    QVERIFY(back.has_value());
    QVERIFY(*back == text);
}

void tst_Compression::compressFileReplacesDest()
{
    const QString src = path("replace.tmp");
    const QString dest = path("replace.ctxt");
    QVERIFY(testfiles::write(dest, "old content"));
    QVERIFY(testfiles::write(src, "first\r\nsecond\r\n"));
    TScriptedModal modal;
    QString error;
    QCOMPARE(CompressFile(modal, nullptr, dest, src, &error), dest);
    QVERIFY(modal.Shown.isEmpty());
    QVERIFY(!QFileInfo::exists(src));
    QCOMPARE(DecompressBytes(testfiles::read(dest)).value_or("failed"), QByteArray("first\r\nsecond\r\n"));
    QCOMPARE(tempFiles(), QStringList());   // the back-up is gone once the new file is in place

    // A new destination needs no back-up.
    QVERIFY(testfiles::write(src, QByteArray()));
    const QString fresh = path("fresh.ctxt");
    QCOMPARE(CompressFile(modal, nullptr, fresh, src), fresh);
    // The fallback "failed" keeps a refused stream apart from a packed empty text; with an empty
    // fallback both would pass.
    QCOMPARE(DecompressBytes(testfiles::read(fresh)).value_or("failed"), QByteArray());
    QVERIFY(modal.Shown.isEmpty());
}

void tst_Compression::compressFileInPlace()
{
    const QString file = path("inplace.txt");
    QVERIFY(testfiles::write(file, "same file\r\n"));
    TScriptedModal modal;
    // Source and destination are one path, so deleting the source after packing, as happens with
    // two different files, would lose the result.
    QCOMPARE(CompressFile(modal, nullptr, file, file), file);
    QCOMPARE(DecompressBytes(testfiles::read(file)).value_or("failed"), QByteArray("same file\r\n"));
}

void tst_Compression::compressFileMissingSource()
{
    const QString dest = path("untouched.ctxt");
    QVERIFY(testfiles::write(dest, "keep"));
    TScriptedModal modal;
    modal.Then(TScriptedModal::Ok());
    const QString src = path("missing.tmp");
    // A missing source gives back the source path, while a failed write gives an empty string, so
    // an empty result is not the only sign that nothing was packed.
    QCOMPARE(CompressFile(modal, nullptr, dest, src), src);
    QCOMPARE(shownTexts(modal), QStringList{"Unable to find file! - Compress"});
    QCOMPARE(modal.Shown[0].Title, QString("Penwell"));
    QCOMPARE(testfiles::read(dest), QByteArray("keep"));
}

void tst_Compression::compressFileFailedWriteKeepsOldDest()
{
    const QString src = path("big.tmp");
    const QString dest = path("big.ctxt");
    const QByteArray old = CompressBytes("the previous version");
    QVERIFY(testfiles::write(dest, old));
    // 256 KB of noise stays above the 64 KB limit when packed; repetitive text would fit and the
    // write would succeed.
    QVERIFY(testfiles::write(src, noise(256 * 1024, 5)));
    TScriptedModal modal;
    modal.Then(TScriptedModal::Ok());
    QString error;
    QString result;
    {
        // The limit ends with this block, before the checks touch any files; result is declared
        // outside to outlive it.
        testfiles::FileSizeLimit limit(64 * 1024);
        result = CompressFile(modal, nullptr, dest, src, &error);
    }
    QCOMPARE(result, QString());
    QCOMPARE(shownTexts(modal), QStringList{"File may be in use!"});
    QVERIFY2(error.contains(QDir::toNativeSeparators(dest)), qPrintable(error));
    QCOMPARE(testfiles::read(dest), old);
    QCOMPARE(QFileInfo(src).size(), 256 * 1024);   // the text is still there for the caller
    QCOMPARE(tempFiles(), QStringList());
    // Hidden catches a partly written file beside the destination. The names come sorted, so
    // big.ctxt precedes big.tmp.
    QCOMPARE(QDir(m_dir.path()).entryList({"big*"}, QDir::Files | QDir::Hidden), (QStringList{"big.ctxt", "big.tmp"}));
    QFile::remove(src);
}

void tst_Compression::compressFileFailedWriteToNewDest()
{
    const QString src = path("new.tmp");
    const QString dest = path("new.ctxt");
    QVERIFY(testfiles::write(src, noise(256 * 1024, 9)));
    TScriptedModal modal;
    // With no earlier destination there is nothing to go back to: the failure runs through three
    // messages instead of one, and each needs its own scripted answer.
    modal.Then(TScriptedModal::Ok()).Then(TScriptedModal::Ok()).Then(TScriptedModal::Ok());
    QString result;
    {
        testfiles::FileSizeLimit limit(64 * 1024);
        result = CompressFile(modal, nullptr, dest, src);
    }
    QCOMPARE(result, QString());
    QCOMPARE(shownTexts(modal), (QStringList{"File may be in use!", "Failed to compress, reverting to back-up!",
                                             "Failed to revert!"}));
    QVERIFY(!QFileInfo::exists(dest));
    QVERIFY(QFileInfo::exists(src));
    QFile::remove(src);
}

// CR LF, a lone LF and a lone CR each end a line and come out as CR LF, and an unfinished last
// line gets an end. So "a\n\rb" gives a, an empty line and b, while empty text has no line and
// stays empty.
void tst_Compression::decompressFileLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("lines");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("last line without end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF and CR") << QByteArray("a\nb\rc\n\n") << QByteArray("a\r\nb\r\nc\r\n\r\n");
    QTest::newRow("LF then CR") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("only a line end") << QByteArray("\n") << QByteArray("\r\n");
    // The lengths are explicit because the literal holds a zero byte, where plain construction
    // would stop: six bytes in, eight with CR LF. E9 before a zero is not valid UTF-8, so decoding
    // the text would alter it.
    QTest::newRow("bytes kept as they are") << QByteArray("caf\xE9\0x", 6) << QByteArray("caf\xE9\0x\r\n", 8);
    // CR LF split between two pieces of inflated output.
    const QByteArray run(64 * 1024 - 1, 'x');
    QTest::newRow("CR LF across pieces") << run + "\r\ny" << run + "\r\ny\r\n";
    QTest::newRow("CR at a piece end") << run + "\ry" << run + "\r\ny\r\n";
}

void tst_Compression::decompressFileLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, lines);
    const QString src = path("Notes.ctxt");
    QVERIFY(testfiles::write(src, CompressBytes(text)));
    TScriptedModal modal;
    QString error;
    // Unlike CompressFile, this leaves its source in place and returns a new file, which the test
    // removes itself.
    const QString out = DecompressFile(modal, nullptr, src, &error);
    QVERIFY2(!out.isEmpty(), qPrintable(error));
    QVERIFY(modal.Shown.isEmpty());
    const QFileInfo info(out);
    QCOMPARE(QDir::cleanPath(info.absolutePath()), QDir::cleanPath(m_tmp.path()));
    QVERIFY2(QRegularExpression("^Notes\\d+\\.~ini$").match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
    QVERIFY(testfiles::read(out) == lines);
    QVERIFY(QFileInfo::exists(src));
    QFile::remove(out);
}

void tst_Compression::decompressFileMissing()
{
    TScriptedModal modal;
    modal.Then(TScriptedModal::Ok());
    QCOMPARE(DecompressFile(modal, nullptr, path("nowhere.ctxt")), QString());
    QCOMPARE(shownTexts(modal), QStringList{"Unable to find file! - Save"});
    QCOMPARE(tempFiles(), QStringList());
}

void tst_Compression::decompressFileDamaged_data()
{
    QTest::addColumn<QByteArray>("content");
    // 20000 lines of 14 bytes make 280000 bytes, so damage near the end can come to light after
    // much of the text has been unpacked.
    const QByteArray good = CompressBytes(QByteArray("line of text\r\n").repeated(20000));
    QTest::newRow("truncated") << good.left(good.size() - 5);
    QTest::newRow("cut in half") << good.left(good.size() / 2);
    QTest::newRow("not compressed") << QByteArray("plain text\r\n");
    QTest::newRow("trailing bytes") << good + "junk";
}

void tst_Compression::decompressFileDamaged()
{
    QFETCH(QByteArray, content);
    const QString src = path("damaged.ctxt");
    QVERIFY(testfiles::write(src, content));
    TScriptedModal modal;
    QString error;
    QCOMPARE(DecompressFile(modal, nullptr, src, &error), QString());
    // Damage brings no message box, unlike a missing file; the error text naming the source is the
    // only report besides the empty result.
    QVERIFY(modal.Shown.isEmpty());
    QVERIFY2(error.contains(QDir::toNativeSeparators(src)), qPrintable(error));
    QCOMPARE(tempFiles(), QStringList());   // nothing half-written left behind
}

void tst_Compression::decompressFileIgnoresPlantedNames()
{
    // Someone else has put links at the names the next calls would pick.
    const QString victim = path("victim.txt");
    QVERIFY(testfiles::write(victim, "precious"));
    QElapsedTimer clock;
    clock.start();
    // Read before planting starts, so the links cover now to now + 299. Their base name has to
    // match planted.ctxt below, as the output is named after its source plus digits.
    const qint64 now = clock.msecsSinceReference();
    for (qint64 t = now; t < now + 300; ++t)
        QVERIFY(QFile::link(victim, m_tmp.filePath(QString("planted%1.~ini").arg(t))));
    const QString src = path("planted.ctxt");
    QVERIFY(testfiles::write(src, CompressBytes("new text")));
    TScriptedModal modal;
    const QString out = DecompressFile(modal, nullptr, src);
    QVERIFY(!out.isEmpty());
    QVERIFY(!QFileInfo(out).isSymLink());
    // A shared temporary folder must not show the text to other users.
    QCOMPARE(QFileInfo(out).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(testfiles::read(out), QByteArray("new text\r\n"));
    // Writing through one of the links would have put the new text here.
    QCOMPARE(testfiles::read(victim), QByteArray("precious"));
}

QTEST_MAIN(tst_Compression)
#include "tst_Compression.moc"
