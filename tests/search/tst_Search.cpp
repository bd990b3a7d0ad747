// The search logic without a window: the occurrence scan and the plain-text-type rule as
// tables, the file scan in chunks against the whole-text scan, the folder walk on a real tree,
// the folder search thread, and the browser's small rules.

#include "BrowserParts.h"
#include "FolderSearch.h"
#include "ListFiles.h"
#include "Occurrences.h"
#include "TestFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace penwell;

namespace {

// Root reads everything; while alive, this thread reads as the owner of the files, without
// the capabilities that pass over permissions.
class TWithoutOverride {
public:
    // Drops the two capabilities from the effective set only. They stay permitted, which is what
    // allows the destructor to raise them again. If the process lacks them the call changes
    // nothing of note, so the class can be used by any user.
    TWithoutOverride()
    {
        // Version 3 of this interface passes 64 bits as two structs of 32, which is why the arrays
        // have two elements. Both capabilities dropped here have numbers below 32 and so lie in
        // the first.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        // 0 stands for the calling thread. The raw call changes that thread alone, so the work to
        // be done without the capabilities must run on it.
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_changed = ::syscall(SYS_capset, &m_header, dropped) == 0;
    }
    // Restores only after a successful change; when reading or setting failed in the constructor
    // there is nothing to put back.
    ~TWithoutOverride()
    {
        if (m_changed)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header {};
    __user_cap_data_struct m_saved[2] {};
    bool m_changed = false;
};

// Positions of the hits in bytes, counted from 1.
QList<qint64> scan(const QByteArray& text, const QString& term, bool ignoreCase)
{
    return ScanText(text, TTermMatcher(term, ignoreCase));
}

// Gathers the hits that ScanFile reports one by one. The chunk size is left to the caller so that
// a test can force hits across the edges between chunks; result is filled only when a place for it
// is given.
QList<TFileHit> scanFile(const QString& path, const QString& term, bool ignoreCase, qsizetype chunk,
                         TScanResult* result = nullptr)
{
    QList<TFileHit> hits;
    const TScanResult r = ScanFile(QFile::encodeName(path), TTermMatcher(term, ignoreCase),
                                   [&](const TFileHit& h) { hits.append(h); }, nullptr, chunk);
    if (result)
        *result = r;
    return hits;
}

} // namespace

class tst_Search : public QObject {
    Q_OBJECT

private slots:
    void occurrenceScan_data();
    void occurrenceScan();
    void plainTextTypes_data();
    void plainTextTypes();
    void fileText_data();
    void fileText();
    void fileScanInChunks();
    void fileScanPlaces();
    void fileScanRefusesWhatIsNoFile();
    void listFilesOnATree();
    void listFilesFilterAndFlat();
    void folderSearchStreamsAndCancels();
    void secondSearchReplacesFirst();
    void byteSpanToChars_data();
    void byteSpanToChars();
    void browserParts();
};

void tst_Search::occurrenceScan_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QList<qint64>>("hits");
    using L = QList<qint64>;
    // After a hit the scan moves on by one byte, not by the length of the term, so "aaaa" has "aa"
    // at 1, 2 and 3.
    QTest::newRow("overlapping") << QByteArray("aaaa\r\n") << "aa" << false << L{1, 2, 3};
    QTest::newRow("four a, no line end") << QByteArray("aaaa") << "aa" << false << L{1, 2, 3};
    // Guards the end of the loop: a hit on the very last byte, with no line end behind it, must
    // not be missed.
    QTest::newRow("term at the last byte") << QByteArray("xa") << "a" << false << L{2};
    QTest::newRow("two bytes, both hits") << QByteArray("aa") << "a" << false << L{1, 2};
    QTest::newRow("first byte") << QByteArray("abc\r\n") << "abc" << false << L{1};
    QTest::newRow("none") << QByteArray("abc\r\n") << "abd" << false << L{};
    QTest::newRow("empty term") << QByteArray("abc\r\n") << "" << false << L{};
    QTest::newRow("empty text") << QByteArray() << "a" << false << L{};
    QTest::newRow("term longer than text") << QByteArray("ab") << "abc" << false << L{};
    QTest::newRow("case kept") << QByteArray("ABC abc") << "abc" << false << L{5};
    QTest::newRow("ignore case ASCII") << QByteArray("ABC abc aBc") << "abc" << true << L{1, 5, 9};
    // Positions count bytes: É and é take two each.
    QTest::newRow("ignore case beyond ASCII") << QByteArray("\xc3\x89" "cole \xc3\xa9" "COLE") << QString::fromUtf8("école")
                                              << true << L{1, 8};
    // The literal is split because the c after \x89 would be read as another hex digit. É takes 2
    // bytes, "cole" 4 and the space 1, so the second word starts at 8.
    QTest::newRow("case kept beyond ASCII") << QByteArray("\xc3\x89" "cole \xc3\xa9" "cole") << QString::fromUtf8("école")
                                            << false << L{8};
    // The dash takes 3 bytes and the emoji 4: the first x is byte 5, the second byte 12.
    QTest::newRow("byte positions after UTF-8") << QByteArray("\xe2\x80\x94 x \xf0\x9f\x98\x80 x") << "x" << false
                                                << L{5, 12};
    QTest::newRow("Cyrillic folded") << QByteArray("\xd0\x9f\xd0\xa0\xd0\x98") << QString::fromUtf8("при") << true
                                     << L{1};
    // The Kelvin sign takes 3 bytes and folds to a letter of one, so a hit can be longer in bytes
    // than the term. The k behind "m " is byte 6.
    QTest::newRow("Kelvin sign folds to k") << QByteArray("\xe2\x84\xaa" "m k") << "k" << true << L{1, 6};
    // Decoding the text would turn the stray byte into U+FFFD and find this term by mistake. The
    // scan must keep the two apart.
    QTest::newRow("invalid byte is no letter") << QByteArray("a\xff" "b") << QString::fromUtf8("a\uFFFDb") << true << L{};
    // A term may hold a line end; the scan runs over the whole text and not line by line.
    QTest::newRow("term across a line end") << QByteArray("ab\r\ncd\r\n") << "b\r\nc" << false << L{2};
}

void tst_Search::occurrenceScan()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, term);
    QFETCH(bool, ignoreCase);
    QFETCH(QList<qint64>, hits);
    QCOMPARE(scan(text, term, ignoreCase), hits);
}

void tst_Search::plainTextTypes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("searched");
    QTest::newRow(".txt") << "/a/b.txt" << true;
    QTest::newRow("upper case") << "/a/B.TXT" << true;
    QTest::newRow(".c") << "/a/b.c" << true;
    QTest::newRow(".p") << "/a/b.p" << true;
    // The extension is looked for as a piece of the list of types, so the start of a listed type
    // passes too. This row and the next hold that behaviour fast.
    QTest::newRow(".cf, a part of .cfg") << "/a/b.cf" << true;
    QTest::newRow(".x, a part of .xml") << "/a/b.x" << true;
    QTest::newRow(".wgplate") << "/a/b.wgPlate" << true;
    QTest::newRow(".md") << "/a/b.md" << false;
    QTest::newRow(".ctd") << "/a/b.ctd" << false;
    // The extension counts from its dot, so ending in "TXT" is not enough.
    QTest::newRow(".wrenTXT") << "/a/b.wrenTXT" << false;
    QTest::newRow("no extension") << "/a/README" << false;
    // A leading dot makes a hidden name, not an extension.
    QTest::newRow("dot file") << "/a/.txt" << false;
    QTest::newRow("dot in the folder only") << "/a.txt/README" << false;
}

void tst_Search::plainTextTypes()
{
    QFETCH(QString, path);
    QFETCH(bool, searched);
    QCOMPARE(IsPlainTextType(path), searched);
}

void tst_Search::fileText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    // An empty file stays empty: no line end is added where there is no line.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Each line end becomes CR LF and a last line without one gets it. Hit positions refer to this
    // text and not to the raw bytes of the file.
    QTest::newRow("last line without end") << QByteArray("a\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF") << QByteArray("a\n\nb\n") << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("CR LF kept") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFx") << QByteArray("x\r\n");
}

void tst_Search::fileText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QCOMPARE(FileText(bytes), text);
}

// Every chunk size, from a few bytes up, finds what the whole text finds, hits across chunk
// edges included, for random texts with every kind of line end and letters beyond ASCII.
void tst_Search::fileScanInChunks()
{
    QTemporaryDir dir;
    // A fixed seed gives the same texts in each run, so the round named in a failure can be
    // repeated.
    std::mt19937 random(7);
    // The byte-order mark is among the pieces so that it turns up inside a text as well as at its
    // start, where it is dropped.
    const QList<QByteArray> pieces = {"a", "A", "b", "\n", "\r\n", "\r", "\xc3\xa9", "\xc3\x89", " ", "\xEF\xBB\xBF"};
    // One term spans a whole line end and one stops in the middle of it, the places where
    // normalising and chunk edges can disagree.
    const QStringList terms = {"a", "aa", "ab", QString::fromUtf8("éa"), QString::fromUtf8("ÉÉ"), "a\r\nb", "b\r"};
    for (int round = 0; round < 60; ++round) {
        QByteArray bytes;
        const int n = int(random() % 200);
        for (int i = 0; i < n; ++i)
            bytes += pieces[random() % pieces.size()];
        const QString path = dir.filePath(QStringLiteral("f%1.txt").arg(round));
        QVERIFY(testfiles::write(path, bytes));
        // The yardstick: the whole text is normalised at once and scanned without chunks.
        const QByteArray text = FileText(bytes);
        for (const QString& term : terms)
            for (const bool ignoreCase : {false, true}) {
                const QList<qint64> expected = scan(text, term, ignoreCase);
                // From 4 bytes, where nearly every hit meets an edge, up to 1 MiB. At most 199
                // pieces of 3 bytes make 597 bytes, so the last size takes the file in one go.
                for (const qsizetype chunk : {4, 5, 7, 16, 1 << 20}) {
                    QList<qint64> got;
                    for (const TFileHit& h : scanFile(path, term, ignoreCase, chunk))
                        got.append(h.Pos);
                    QVERIFY2(got == expected, qPrintable(QStringLiteral("round %1 term %2 case %3 chunk %4")
                                                             .arg(round).arg(term).arg(ignoreCase).arg(chunk)));
                }
            }
    }
}

// Line, bytes before the hit on its line and the bytes the hit takes, whatever the line ends.
void tst_Search::fileScanPlaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.txt");
    QVERIFY(testfiles::write(path, "\xEF\xBB\xBFx\r\n\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89\nfoo\rbar \xc3\xa9t\xc3\xa9"));
    const QList<TFileHit> hits = scanFile(path, QString::fromUtf8("été"), true, 6);
    QCOMPARE(hits.size(), 3);
    const QList<std::array<qint64, 4>> expected = {{4, 1, 0, 5}, {10, 1, 6, 5}, {26, 3, 4, 5}};
    for (int i = 0; i < hits.size(); ++i)
        QCOMPARE((std::array<qint64, 4>{hits[i].Pos, hits[i].Line, hits[i].ByteCol, hits[i].ByteLength}), expected[i]);
    // The file text agrees with the positions.
    const QByteArray text = FileText(testfiles::read(path));
    // Positions count from 1 and mid() from 0, hence the minus one.
    QCOMPARE(text.mid(hits[2].Pos - 1, 5), QByteArray("\xc3\xa9t\xc3\xa9"));
}

void tst_Search::fileScanRefusesWhatIsNoFile()
{
    QTemporaryDir dir;
    TScanResult result;
    scanFile(dir.filePath("gone.txt"), "a", false, 16, &result);
    QCOMPARE(result, TScanResult::Unreadable);
    scanFile(dir.path(), "a", false, 16, &result);
    QCOMPARE(result, TScanResult::Unreadable);
    // A pipe is neither read nor waited on.
    const QString fifo = dir.filePath("pipe.txt");
    // Nobody writes to this pipe, so opening it in the plain way for reading would wait for ever.
    // The scan has to see what it is first.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
    scanFile(fifo, "a", false, 16, &result);
    QCOMPARE(result, TScanResult::Unreadable);
}

void tst_Search::listFilesOnATree()
{
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    QDir().mkpath(root + "sub dir/deeper");
    QDir().mkpath(root + "closed");
    testfiles::write(root + "top file.txt", "x");
    testfiles::write(root + "skip.md", "x");
    testfiles::write(root + "sub dir/a b.ini", "x");
    testfiles::write(root + "sub dir/deeper/c.C", "x");
    testfiles::write(root + "closed/hidden.txt", "x");
    // Closed to its owner too, so the walk has to pass over it, count it and go on.
    QVERIFY(::chmod(QFile::encodeName(root + "closed").constData(), 0000) == 0);
    // A link back up the tree, and a link to a file.
    QVERIFY(QFile::link(root, root + "sub dir/deeper/loop"));
    QVERIFY(QFile::link(root + "top file.txt", root + "sub dir/linked.txt"));
    QVERIFY(QFile::link(root + "gone", root + "sub dir/dangling.txt"));

    QStringList files;
    TWalkStats stats;
    {
        // Without this, root would read the closed folder and the counts below would differ. The
        // block ends its life before the permissions are put back.
        TWithoutOverride reading;
        WalkFiles(root, QString::fromLatin1(kPlainTextTypes), true,
                  [&](const QByteArray& p) { files << QFile::decodeName(p); }, &stats);
    }
    ::chmod(QFile::encodeName(root + "closed").constData(), 0755);
    // The order in which a folder gives its names is not fixed, so lists are sorted before they
    // are compared.
    files.sort();
    // The link to a file is listed under its own path, and the link back to the root adds nothing
    // a second time. The extra brackets keep the commas in the list from splitting the macro's
    // arguments.
    QCOMPARE(files, (QStringList{root + "sub dir/a b.ini", root + "sub dir/deeper/c.C", root + "sub dir/linked.txt",
                                 root + "top file.txt"}));
    QCOMPARE(stats.UnreadableFolders, 1);
    QCOMPARE(stats.SkippedFiles, 1);

    // Every file once, however many ways lead to its folder; without recursion, the top only.
    QStringList listed;
    ListFiles(root, listed, QStringLiteral("*.*"), true);
    // Six now: the four from above, skip.md because the mask takes every type, and hidden.txt
    // because its folder is open again.
    QCOMPARE(listed.size(), 6);
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), 6);
    QVERIFY(!listed.contains(root + "sub dir/dangling.txt"));
    // ListFiles adds to the list it is given, so the earlier names have to be cleared away.
    listed.clear();
    ListFiles(root, listed, QStringLiteral("*.*"), false);
    listed.sort();
    QCOMPARE(listed, (QStringList{root + "skip.md", root + "top file.txt"}));
}

void tst_Search::listFilesFilterAndFlat()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/sub");
    testfiles::write(root + "/a.TXT", "x");
    testfiles::write(root + "/b.rtf", "x");
    testfiles::write(root + "/noext", "x");
    testfiles::write(root + "/sub/c.txt", "x");
    QStringList list{QStringLiteral("kept")};
    ListFiles(root, list, QStringLiteral(".txt .ini"), false);
    // What was in the list stays ahead of the new names. The types match in either case, and
    // without recursion sub/c.txt is left out.
    QCOMPARE(list, (QStringList{"kept", root + "/a.TXT"}));
    list.clear();
    ListFiles(root, list, QStringLiteral("*.*"), false);
    list.sort();
    // The mask "*.*" stands for every file, names without a dot included.
    QCOMPARE(list, (QStringList{root + "/a.TXT", root + "/b.rtf", root + "/noext"}));
}

void tst_Search::folderSearchStreamsAndCancels()
{
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    testfiles::write(root + "one.txt", "needle\nhay NEEDLE\n");
    QDir().mkpath(root + "sub");
    testfiles::write(root + "sub/two.cpp", "x needle");
    testfiles::write(root + "sub/three.md", "needle");
    QVERIFY(::mkfifo(QFile::encodeName(root + "sub/pipe.txt").constData(), 0644) == 0);

    TFolderSearch search;
    // Both spies are set up before the start, so no signal can slip by.
    QSignalSpy hits(&search, &TFolderSearch::HitsFound);
    QSignalSpy finished(&search, &TFolderSearch::Finished);
    search.Start(root, "needle", true, true);
    QVERIFY(search.Running());
    QVERIFY(finished.wait(5000));
    QVERIFY(!search.Running());
    // The hits arrive in batches, and how many there are is not fixed. They are joined before
    // anything is compared.
    QList<TSearchHit> all;
    for (const auto& args : std::as_const(hits))
        all += args.at(0).value<QList<TSearchHit>>();
    all += QList<TSearchHit>();
    QStringList got;
    for (const TSearchHit& h : std::as_const(all))
        got << QStringLiteral("%1@%2").arg(QFileInfo(h.File).fileName()).arg(h.Pos);
    got.sort();
    // Positions refer to the normalised text: "needle" and its CR LF take 8 bytes, "hay " 4 more,
    // so the second hit in one.txt is at 13 and not at 12 as in the raw file.
    QCOMPARE(got, (QStringList{"one.txt@1", "one.txt@13", "two.cpp@3"}));
    const auto done = finished.at(0).at(0).value<TSearchProgress>();
    // Two files were searched: three.md is no plain text type, and the pipe must not hold the
    // thread up.
    QCOMPARE(done.Files, 2);
    QCOMPARE(done.Hits, 3);
    QCOMPARE(done.Skipped, 1);
    QVERIFY(!done.Cancelled);
}

void tst_Search::secondSearchReplacesFirst()
{
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    // 300 files of 20000 hits each give the first search enough to do that it should still be busy
    // when the second start comes.
    for (int i = 0; i < 300; ++i) {
        QDir().mkpath(root + QStringLiteral("d%1").arg(i));
        testfiles::write(root + QStringLiteral("d%1/f.txt").arg(i), QByteArray(20000, 'a'));
    }
    testfiles::write(root + "other.txt", "zebra");
    TFolderSearch search;
    QSignalSpy hits(&search, &TFolderSearch::HitsFound);
    QSignalSpy finished(&search, &TFolderSearch::Finished);
    search.Start(root, "a", false, true);
    search.Start(root, "zebra", false, true);
    QVERIFY(finished.wait(10000));
    // The replaced search sends no Finished of its own, so whoever listens gets one end for the
    // search that counts.
    QCOMPARE(finished.size(), 1);
    // Hits of the first search that were already on their way must not reach the listener after
    // the second has started.
    for (const auto& args : std::as_const(hits))
        for (const TSearchHit& h : args.at(0).value<QList<TSearchHit>>())
            QCOMPARE(QFileInfo(h.File).fileName(), QStringLiteral("other.txt"));

    // Cancelled half way, it says so.
    search.Start(root, "a", false, true);
    search.Cancel();
    // A cancelled search still ends with Finished, unlike one replaced by another start, so a
    // listener can rely on it to leave its busy state.
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.last().at(0).value<TSearchProgress>().Cancelled);
}

void tst_Search::byteSpanToChars_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("byteCol");
    QTest::addColumn<int>("byteLength");
    QTest::addColumn<bool>("latin1");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("length");
    QTest::newRow("ASCII") << "abcdef" << qint64(2) << 3 << false << 2 << 3;
    // Each é takes 2 bytes, so byte 4 is character 2.
    QTest::newRow("after é") << QString::fromUtf8("ééx") << qint64(4) << 1 << false << 2 << 1;
    QTest::newRow("a hit of é") << QString::fromUtf8("aéb") << qint64(1) << 2 << false << 1 << 1;
    // The emoji takes 4 bytes in UTF-8 and 2 QChars in a QString; columns count QChars, so x
    // stands at 2.
    QTest::newRow("after an emoji") << QString::fromUtf8("😀x") << qint64(4) << 1 << false << 2 << 1;
    // In Latin-1 a byte is a character, so the é moves nothing: byte 1 is column 1.
    QTest::newRow("latin1") << QString::fromLatin1("\xe9x") << qint64(1) << 1 << true << 1 << 1;
    // A span beyond the line, as when the text has changed since the search, is drawn back to the
    // line's end with length 0.
    QTest::newRow("past the end") << "ab" << qint64(5) << 2 << false << 2 << 0;
}

void tst_Search::byteSpanToChars()
{
    QFETCH(QString, line);
    QFETCH(qint64, byteCol);
    QFETCH(int, byteLength);
    QFETCH(bool, latin1);
    // Starting at -1 makes a result that was left unset fail, since no row expects it.
    int col = -1, length = -1;
    ByteSpanToChars(line, byteCol, byteLength, latin1, col, length);
    QTEST(col, "col");
    QTEST(length, "length");
}

void tst_Search::browserParts()
{
    QCOMPARE(DriveRoot("/ - Fixed Drive"), "/");
    // The name is cut at the hyphen with spaces around it, so the one inside "my-disk" stays.
    QCOMPARE(DriveRoot("/media/me/my-disk - Floppy Drive"), "/media/me/my-disk");
    QCOMPARE(DriveRoot("/tmp - RAM Disk"), "/tmp");
    QCOMPARE(FilterMask("Rich Text (*.rtf)"), "*.rtf");
    // Only the last pair of brackets holds the mask; earlier ones belong to the label.
    QCOMPARE(FilterMask("Any File (*.*) (*.*)"), "*.*");
    // As a pattern "*.*" would ask for a dot in the name, so it becomes "*" to take in every file.
    QCOMPARE(MaskPatterns("*.*"), QStringList{"*"});
    // Each letter becomes a set of both cases, which makes a case-sensitive match take either. The
    // repeated mask is dropped.
    QCOMPARE(MaskPatterns("*.rtf;*.c;*.c"), (QStringList{"*.[rR][tT][fF]", "*.[cC]"}));
    // Masks may be parted by spaces as well as by semicolons.
    QCOMPARE(MaskPatterns(FilterMask("Code (*.c *.p)")), (QStringList{"*.[cC]", "*.[pP]"}));
    QRegularExpression re(QRegularExpression::wildcardToRegularExpression(MaskPatterns("*.wrenTXT").first()));
    QVERIFY(re.match("a.wrentxt").hasMatch());
    QVERIFY(re.match("a.WRENTXT").hasMatch());
    // The pattern covers the whole name, so a shorter extension that merely begins alike does not
    // match.
    QVERIFY(!re.match("a.wrentx").hasMatch());
}

QTEST_GUILESS_MAIN(tst_Search)
#include "tst_Search.moc"
