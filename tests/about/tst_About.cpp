// Version information read back from the executable, and the update check's parts against a
// real HTTP server on 127.0.0.1.

#include "LocalHttp.h"
#include "UpdateCheck.h"
#include "VersionInfo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace penwell;

class tst_About : public QObject {
    Q_OBJECT
private slots:
    void versionOfTheBuiltProgram();
    void filesWithoutTheBlock();
    void malformedBlocks();
    void versions_data();
    void versions();
    void descriptions_data();
    void descriptions();
    void downloads();
};

// Compares what is read back from the built executable with the version macros this test was
// compiled with, so the two have to come from the same build.
void tst_About::versionOfTheBuiltProgram()
{
    const TVersionInfo info(QStringLiteral(PENWELL_EXE));
    QVERIFY(info.Valid());
    QCOMPARE(info.FileVersionString(), QString(PENWELL_VERSION_4));
    const TVersion v = *ParseVersion(PENWELL_VERSION_4);
    QCOMPARE(info.FileVersion(), (quint64(v[0]) << 48) | (quint64(v[1]) << 32) | (quint64(v[2]) << 16) | v[3]);
    QCOMPARE(info.TranslationCount(), 1);
    QCOMPARE(info.GetString("ProductVersion"), QString(PENWELL_PRODUCT_VERSION));
    QCOMPARE(info.GetString("ProductName"), QString("Penwell"));
    QVERIFY(info.GetString("LegalCopyright").startsWith("Copyright"));
    QCOMPARE(info.GetString("NoSuchKey"), QString());
    // There is one translation, so index 0 is the only good one. Index 1 lies just past it and -1
    // before it; both give an empty string, as an unknown key does.
    QCOMPARE(info.GetString("ProductName", 1), QString());
    QCOMPARE(info.GetString("ProductName", -1), QString());
}

void tst_About::filesWithoutTheBlock()
{
    QTemporaryDir dir;
    QFile exe(QStringLiteral(PENWELL_EXE));
    QVERIFY(exe.open(QIODevice::ReadOnly));
    const QByteArray head = exe.read(4096);
    // Returns the full path of the file it wrote. The QFile closes when the lambda ends, so the
    // bytes are on disk before TVersionInfo opens the file.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    // The inputs go from a real program without the block, through plain text, no bytes at all and
    // the first 100 or 4096 bytes of the real executable, to a path that is never written. All
    // must end in the same state: not valid, version zero, empty strings.
    const QStringList files = {
        QCoreApplication::applicationFilePath(),   // an ELF program built without the block
        write("text.txt", "[Header]\nVersion=9.9.9.9\nPWVERS01"),
        write("empty", ""),
        write("truncated", head.left(100)),
        write("head-only", head),
        dir.filePath("missing"),
    };
    for (const QString& file : files) {
        const TVersionInfo info(file);
        QVERIFY2(!info.Valid(), qPrintable(file));
        QCOMPARE(info.FileVersion(), quint64(0));
        QCOMPARE(info.FileVersionString(), QString("0.0.0.0"));
        QCOMPARE(info.GetString("ProductVersion"), QString());
    }
}

void tst_About::malformedBlocks()
{
    const QByteArray good = ReadElfSection(QStringLiteral(PENWELL_EXE), kVersionSection);
    TVersionInfo info{QString()};
    // The good block goes in first, so the object already holds a ProductName when the first bad
    // block arrives. A refused block must also clear what an earlier one left behind, which the
    // loop below checks through `Valid` and `GetString`.
    QVERIFY(info.ParseBlock(good));
    QByteArray badMagic = good;
    // Writing to a copied QByteArray detaches it, so `good` stays intact for the cases that
    // follow.
    badMagic[0] = 'X';
    QByteArray tooBig = good;
    tooBig[8] = char(0xFF);
    tooBig[9] = char(0xFF);
    QByteArray manyTranslations = good;
    manyTranslations[28] = char(0xFF);
    // Cuts the block five characters into the key, so the data ends with "Produ" and no terminator
    // follows.
    const QByteArray unterminated = good.left(good.indexOf("ProductName") + 5);
    for (const QByteArray& bad : {badMagic, tooBig, manyTranslations, unterminated, good.left(31), QByteArray()}) {
        QVERIFY(!info.ParseBlock(bad));
        QVERIFY(!info.Valid());
        QCOMPARE(info.GetString("ProductName"), QString());
    }
}

// Rows for `versions`. For a refused text `asFour` is left empty, because the test compares it
// only when a version came back.
void tst_About::versions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("asFour");
    QTest::newRow("four") << "1.2.0.0" << true << "1.2.0.0";
    QTest::newRow("two, blanks") << " 1.10 " << true << "1.10.0.0";
    // A part has to fit 16 bits: 65535 is the largest accepted, and the "too large" row below goes
    // one past it.
    QTest::newRow("largest part") << "65535.0.0.1" << true << "65535.0.0.1";
    QTest::newRow("garbage parts") << "1.x.-3" << false << "";
    QTest::newRow("five parts") << "1.2.3.4.5" << false << "";
    QTest::newRow("too large") << "65536" << false << "";
    QTest::newRow("empty part") << "1..2" << false << "";
    QTest::newRow("sign") << "+1.0" << false << "";
    // U+FF11 is the full-width digit one. Unicode counts it as a digit, yet a version takes only
    // the plain 0 to 9.
    QTest::newRow("other digits") << "\uFF11.0" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void tst_About::versions()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, asFour);
    const std::optional<TVersion> v = ParseVersion(text);
    QCOMPARE(v.has_value(), valid);
    // An empty optional must not be dereferenced, so the parts are read only for rows that expect
    // a version.
    if (valid)
        QCOMPARE(QStringLiteral("%1.%2.%3.%4").arg((*v)[0]).arg((*v)[1]).arg((*v)[2]).arg((*v)[3]), asFour);
    // Numbers, not text: 1.10 is newer than 1.2, and 1.2 the same as 1.2.0.0.
    QVERIFY(*ParseVersion("1.10.0.0") > *ParseVersion("1.2.0.0"));
    QVERIFY(*ParseVersion("1.2") == *ParseVersion("1.2.0.0"));
}

// Rows for `descriptions`. The `notes` column holds the release notes followed by the remarks on
// dropped addresses, in the order the test joins them.
void tst_About::descriptions_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("appUrl");
    QTest::addColumn<QStringList>("notes");

    const QString site = "https://maker.example";
    // Count is 3 but there is no entry 2. The gap becomes an empty note, so "Done" keeps its place
    // as the third.
    QTest::newRow("full") << QByteArray("[Header]\r\nVersion=2.0.0.0\r\nURL=https://dl.example/p.zip\r\n"
                                        "AppURL=http://maker.example/penwell\r\n[ReleaseNotes]\r\nCount=3\r\n1=Faster\r\n3=Done\r\n")
                          << true << "https://dl.example/p.zip" << "http://maker.example/penwell"
                          << QStringList{"Faster", "", "Done"};
    // Without an AppURL the site passed to the parser takes its place, while an absent URL simply
    // stays empty.
    QTest::newRow("no addresses") << QByteArray("[Header]\nVersion=1.0\n") << true << "" << site << QStringList{};
    // An address of another scheme does not spoil the description: it is left out with a remark,
    // the version still counts, and AppURL falls back to the site.
    QTest::newRow("file and javascript addresses dropped")
        << QByteArray("[Header]\nVersion=1.0\nURL=file:///etc/passwd\nAppURL=javascript:alert(1)\n") << true << ""
        << site
        << QStringList{"URL left out, not a web address: file:///etc/passwd",
                       "AppURL left out, not a web address: javascript:alert(1)"};
    QTest::newRow("no version") << QByteArray("[Header]\nURL=https://x.example/\n") << false << "" << "" << QStringList{};
    QTest::newRow("bad version") << QByteArray("[Header]\nVersion=1.x.-3\n") << false << "" << "" << QStringList{};
    // A Count this large must refuse the whole description; it is not cut down to the notes that
    // are really there.
    QTest::newRow("huge count") << QByteArray("[Header]\nVersion=1.0\n[ReleaseNotes]\nCount=2000000000\n") << false
                                << "" << "" << QStringList{};
    QTest::newRow("negative count") << QByteArray("[Header]\nVersion=1.0\n[ReleaseNotes]\nCount=-5\n") << false << ""
                                    << "" << QStringList{};
    QTest::newRow("garbage") << QByteArray("<html><body>Not here</body></html>") << false << "" << "" << QStringList{};
    QTest::newRow("binary") << QByteArray("[Header]\nVersion=1.0\n\0\x01\x02", 17) << false << "" << ""
                            << QStringList{};
    QTest::newRow("not UTF-8") << QByteArray("[Header]\nVersion=1.0\nURL=\xff\xfe\n") << false << "" << ""
                               << QStringList{};
    QTest::newRow("too large") << (QByteArray("[Header]\nVersion=1.0\n") + QByteArray(70000, 'x')) << false << ""
                               << "" << QStringList{};
}

void tst_About::descriptions()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, url);
    QFETCH(QString, appUrl);
    QFETCH(QStringList, notes);
    QString why;
    const std::optional<TUpdateInfo> info = ParseUpdateDescription(bytes, "https://maker.example", &why);
    QCOMPARE(info.has_value(), valid);
    if (!valid) {
        // A refusal has to carry its reason. The return comes before `info` is dereferenced, since
        // it is empty here.
        QVERIFY(!why.isEmpty());
        return;
    }
    QCOMPARE(info->URL, url);
    QCOMPARE(info->AppURL, appUrl);
    QCOMPARE(info->ReleaseNotes + info->Dropped, notes);
}

void tst_About::downloads()
{
    TLocalHttp http;
    QVERIFY(http.isListening());
    http.Page("/ok", "[Header]\nVersion=1.0\n");
    http.Redirect("/moved", "/ok");
    http.Redirect("/loop", "/loop");
    http.Redirect("/to-file", "file:///etc/passwd");
    http.Status("/gone", "404 Not Found");
    http.Page("/big", QByteArray(10 * 1024 * 1024, 'x'));
    http.Stream("/big-stream", QByteArray(10 * 1024 * 1024, 'y'));
    http.Stall("/stall");
    // Only the time limit is changed; the size limit keeps its default, which the 10 MiB bodies
    // below must exceed. The server runs in this thread too, so DownloadFile has to let events
    // through while it waits, or no answer would ever come.
    const auto get = [&](const QByteArray& path) {
        TDownloadLimits limits;
        limits.TimeoutMs = 1500;
        return DownloadFile(QUrl(QString::fromLatin1(http.Url(path))), limits);
    };

    TDownloadResult r = get("/ok");
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QCOMPARE(r.Data, QByteArray("[Header]\nVersion=1.0\n"));
    r = get("/moved");
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QCOMPARE(r.Data, QByteArray("[Header]\nVersion=1.0\n"));

    // A failed download hands over an error text and no data, whether it followed redirects in a
    // circle, was sent to a file address or met a 404.
    for (const char* path : {"/loop", "/to-file", "/gone"}) {
        r = get(path);
        QVERIFY2(!r.Ok && !r.Error.isEmpty() && r.Data.isEmpty(), path);
    }
    QCOMPARE(get("/to-file").Error, QString("Redirected to an address that is not http or https: file:///etc/passwd"));

    // The first body announces its length and the second does not, so the limit must hold for both
    // the header and the bytes counted on arrival.
    for (const char* path : {"/big", "/big-stream"}) {
        r = get(path);
        QVERIFY2(!r.Ok && r.TooLarge && r.Data.isEmpty(), path);
    }

    QElapsedTimer clock;
    clock.start();
    r = get("/stall");
    QVERIFY(!r.Ok && !r.Error.isEmpty());
    // The server never answers: only the fetch's own limit (1.5 s) ends it, far inside this.
    QVERIFY(clock.elapsed() < 60000);

    // The counter runs over the whole test, so it is noted here and compared after the refused
    // address.
    const int before = http.Requests;
    r = DownloadFile(QUrl("file:///etc/hostname"));
    QVERIFY(!r.Ok && r.Error.startsWith("Only http and https"));
    QCOMPARE(http.Requests, before);
}

QTEST_GUILESS_MAIN(tst_About)
#include "tst_About.moc"
