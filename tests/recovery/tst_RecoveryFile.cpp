// The recovery file format read back exactly, and refused whole when damaged; the private
// folder and files; the lock that keeps one running Penwell off another's files.

#include "RecoveryFile.h"
#include "RecoveryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace penwell;

namespace {

// Values picked to break a careless writer: the path holds a percent sign, a line break and square
// brackets, the entry name an equals sign, a semicolon and a CR LF. Encrypted keeps its default,
// which roundTrip expects to be false. The damaged_data rows replace header text such as
// "CaretLine=12", so a value changed here must be changed there too.
TRecoveryData sample()
{
    TRecoveryData d;
    d.Kind = TRecoveryKind::Sectioned;
    d.Path = QStringLiteral("/tmp/odd name%20/line\nbreak/été [1].ctd");
    d.Time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    d.CaretLine = 12;
    d.CaretColumn = 3;
    d.Highlighter = 7;
    d.Format.Encoding = "ISO-8859-1";
    d.Format.Bom = true;
    d.Format.LineEnd = TLineEnd::CRLF;
    d.Entry = 2;
    d.EntryName = QStringLiteral("Chapter = 1; naïve\r\n");
    d.Stamp = {true, 2049, 123456789, 42, 1700000000123456789LL};
    // A body may hold anything, the separator line and zero bytes included.
    d.Body = QByteArray("first\r\n[Body]\r\nsecond\0third\n", 29) + QByteArray(1000, 'x');
    // The length 29 given with the body takes in the zero byte in the middle and the literal's own
    // closing zero, so the body is 29 + 1000 = 1029 bytes.
    return d;
}

// Permission bits only, without the file type. The struct starts zeroed, so a path that cannot be
// looked up gives 0 and fails the comparison with 0700 or 0600.
int mode(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 0777);
}

} // namespace

class TestRecoveryFile : public QObject {
    Q_OBJECT
private slots:
    void roundTrip()
    {
        const TRecoveryData d = sample();
        const TRecoveryParse p = ParseRecoveryFile(RecoveryFileBytes(d));
        // Data is empty when the parse fails, so this must stand before the first use of p.Data.
        // On failure it prints the parser's own reason.
        QVERIFY2(p.Data, qPrintable(p.Problem));
        QCOMPARE(p.Data->Kind, d.Kind);
        QCOMPARE(p.Data->Path, d.Path);
        QCOMPARE(p.Data->Time, d.Time);
        QCOMPARE(p.Data->CaretLine, 12);
        QCOMPARE(p.Data->CaretColumn, 3);
        QCOMPARE(p.Data->Highlighter, 7);
        QCOMPARE(p.Data->Format.Encoding, QByteArray("ISO-8859-1"));
        QVERIFY(p.Data->Format.Bom);
        QCOMPARE(p.Data->Format.LineEnd, TLineEnd::CRLF);
        QCOMPARE(p.Data->Entry, 2);
        QCOMPARE(p.Data->EntryName, d.EntryName);
        QVERIFY(p.Data->Stamp == d.Stamp);
        QVERIFY(!p.Data->Encrypted);
        QCOMPARE(p.Data->Body, d.Body);

        // Every kind by name, and an empty body.
        for (const TRecoveryKind kind : {TRecoveryKind::Plain, TRecoveryKind::Source, TRecoveryKind::Rich,
                                         TRecoveryKind::Wren, TRecoveryKind::Boiler}) {
            TRecoveryData e;
            e.Kind = kind;
            // The time has to be set even for an otherwise empty document, because the parser
            // refuses a file whose time it cannot read (row "no time" below).
            e.Time = QDateTime::currentDateTimeUtc();
            const TRecoveryParse q = ParseRecoveryFile(RecoveryFileBytes(e));
            QVERIFY2(q.Data, qPrintable(q.Problem));
            QCOMPARE(q.Data->Kind, kind);
            QVERIFY(q.Data->Body.isEmpty());
            QVERIFY(q.Data->Path.isEmpty());
        }
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = RecoveryFileBytes(sample());
        // The sample's body contains the separator line as well. The first match is the real one,
        // so this is the offset where the header ends.
        const qsizetype body = good.indexOf("\r\n[Body]\r\n");
        // Swaps one piece of header text in a copy of the good file. The assert demands that the
        // text is found ahead of the body: if a key were renamed in the format, the row would
        // otherwise pass on without the damage it is named for.
        const auto replaced = [&](const char* from, const char* to) {
            QByteArray b = good;
            const qsizetype at = b.indexOf(from);
            Q_ASSERT(at >= 0 && at < body);
            return b.replace(at, qsizetype(qstrlen(from)), to);
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another file") << QByteArray("[Header]\r\nTitle=x\r\n");
        // 17 is the length of "PenwellRecovery 1", so just the version differs and the rest of the
        // file stays valid.
        QTest::newRow("another version") << QByteArray(good).replace(0, 17, "PenwellRecovery 2");
        // Cut right before the separator's own CR LF: the header is whole, the line that ends it
        // is missing.
        QTest::newRow("no body line") << good.left(body);
        // One byte short of the size the header gives, and in the next row one byte over it.
        // Neither a smaller nor a larger body may be accepted.
        QTest::newRow("truncated body") << good.chopped(1);
        QTest::newRow("longer body") << good + 'x';
        QByteArray flipped = good;
        // The fifth byte from the end lies in the run of 1000 'x'. The size still agrees, so only
        // a check of the body's content can notice this change.
        flipped[flipped.size() - 5] = 'y';
        QTest::newRow("body changed") << flipped;
        QTest::newRow("unknown kind") << replaced("Kind=sectioned", "Kind=spreadsheet");
        QTest::newRow("no kind") << replaced("Kind=sectioned", "Knd=sectioned");
        QTest::newRow("negative caret") << replaced("CaretLine=12", "CaretLine=-12");
        // 99999999999 does not fit in a 32-bit int, whose largest value is 2147483647. It has to
        // be refused, not wrapped round to some other line.
        QTest::newRow("caret too large") << replaced("CaretLine=12", "CaretLine=99999999999");
        QTest::newRow("size not a number") << replaced("BodySize=", "BodySize=x");
        QTest::newRow("no time") << replaced("Time=2026", "Time=x2026");
        QTest::newRow("bad stamp") << replaced("Stamp=1:", "Stamp=1:x:");
        QTest::newRow("bad line end") << replaced("LineEnd=CRLF", "LineEnd=LFCR");
        // The flag alone is turned on; kind and body stay those of an unencrypted sectioned text,
        // and that combination is refused.
        QTest::newRow("encrypted plain") << replaced("Encrypted=0", "Encrypted=1");
        // Offset 19 is just behind the first line, 17 characters and its CR LF, so the version
        // line is still right and the header grows by 70009 bytes.
        QTest::newRow("header too long")
            << QByteArray(good).insert(19, QByteArray("[Pad]\r\n") + QByteArray(70000, 'p') + "\r\n");
        // The first line and the separator are in place, with junk between them. The length 4 is
        // needed because the two zero bytes would otherwise end the literal early.
        QTest::newRow("binary junk") << QByteArray("PenwellRecovery 1\r\n") + QByteArray("\xff\xfe\0\0", 4) +
                                            QByteArray("\r\n[Body]\r\n");
    }
    // Runs once for each row above. A refusal gives no partial data and always a reason that can
    // be shown.
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        const TRecoveryParse p = ParseRecoveryFile(bytes);
        QVERIFY(!p.Data);
        QVERIFY(!p.Problem.isEmpty());
    }

    void privateFolderAndFiles()
    {
        QTemporaryDir dir;
        // Two levels that do not exist yet, so the parent has to be made as well.
        const QString folder = dir.filePath("state/penwell");
        QString error;
        QVERIFY2(PreparePrivateFolder(folder, &error), qPrintable(error));
        QCOMPARE(mode(folder), 0700);
        // A folder made open by someone else is closed again.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
        // The folder stands at 0705 here. Preparing an existing folder must tighten it to 0700,
        // not merely find it there.
        QVERIFY(PreparePrivateFolder(folder, &error));
        QCOMPARE(mode(folder), 0700);

        // A known mask that would let group and others read. The 0600 below therefore comes from
        // the write itself and not from a strict mask in the environment of the run.
        const mode_t oldMask = ::umask(022);
        const QString path = folder + "/a.recovery";
        QVERIFY2(WritePrivateFile(path, "secret", &error), qPrintable(error));
        QCOMPARE(mode(path), 0600);
        // An existing file opened up is private again after the next write.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        // The file was opened up to 0604 just before, so a write that kept the old permissions
        // would fail the check of the mode below.
        QVERIFY(WritePrivateFile(path, "more secret", &error));
        ::umask(oldMask);
        QCOMPARE(mode(path), 0600);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("more secret"));
        // Nothing else is left in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"a.recovery"});

        // The proc file system takes no new folders, not even from root, so this fails whoever
        // runs the test. The message has to name the folder.
        QVERIFY(!PreparePrivateFolder("/proc/penwell-cannot-be-here", &error));
        QVERIFY(error.contains("/proc/penwell-cannot-be-here"));
    }

    void folderFromEnvironment()
    {
        // A null value means the variable was not set, which is told apart from an empty one when
        // the environment is put back at the end.
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", "/somewhere/state");
        QCOMPARE(RecoveryFolder(), QStringLiteral("/somewhere/state/penwell"));
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(RecoveryFolder(), QDir::homePath() + "/.local/state/penwell");
        qputenv("XDG_STATE_HOME", "relative/state");   // not absolute: ignored, as the basedir rules say
        QCOMPARE(RecoveryFolder(), QDir::homePath() + "/.local/state/penwell");
        if (saved.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", saved);
    }

    void slotsAndLocks()
    {
        QTemporaryDir dir;
        std::unique_ptr<TRecoverySlot> a = TRecoverySlot::Create(dir.path());
        QVERIFY(a);
        QString error;
        QVERIFY(WritePrivateFile(a->Path(), "text", &error));
        std::unique_ptr<TRecoverySlot> b = TRecoverySlot::Create(dir.path());
        QVERIFY(b);
        QVERIFY(a->Path() != b->Path());
        QVERIFY(WritePrivateFile(b->Path(), "text", &error));
        QFile::copy(a->Path(), dir.filePath("other.txt"));
        // Neither the copy with another extension nor the lock files beside the two texts count as
        // recovery files.
        QCOMPARE(RecoveryFiles(dir.path()).size(), 2);
        QVERIFY(RecoveryFiles(dir.path()).contains(a->Path()));

        // Held while its owner runs.
        QVERIFY(!TRecoverySlot::Claim(a->Path()));
        // Copied first, because the slot that knows the path is destroyed on the next line.
        const QString path = a->Path();
        a.reset();   // its owner went without removing it, as in a crash
        QVERIFY(QFile::exists(path));
        // Destroying the slot freed its lock but left the text, and that is what makes a file
        // claimable. Remove then takes away both the text and its lock.
        std::unique_ptr<TRecoverySlot> claimed = TRecoverySlot::Claim(path);
        QVERIFY(claimed);
        claimed->Remove();
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + ".lock"));
        QCOMPARE(RecoveryFiles(dir.path()), QStringList{b->Path()});
    }
};

// No widgets are used here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestRecoveryFile)
#include "tst_RecoveryFile.moc"
