// The goal rules without a window, and the desktop's sound and notice services on a machine
// with no audio device, no tray and no notification service.

#include "Waits.h"
#include "Goals.h"
#include "TestFiles.h"
#include "uDesktop.h"
#include "uWavFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

#include <limits>

using namespace penwell;

namespace {

// Checks the goal arithmetic, the wav check and the desktop's sound and notice services without a
// main window. The byte helpers build wav files in memory, little-endian fields into chunks and
// chunks into a RIFF body, so that a row can spoil one part and leave the rest valid. The bytes
// then go to a temporary folder, because the wav check and the player take paths.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// A claimed size replaces the size field alone, so a chunk can declare more than it holds; a
// negative one means the true size. RIFF pads odd bodies without counting the pad: "abc" has size
// 3 and takes four bytes.
QByteArray chunk(const char* id, const QByteArray& body, qint64 claimed = -1)
{
    QByteArray c = QByteArray(id, 4) + le32(quint32(claimed < 0 ? body.size() : claimed)) + body;
    if (body.size() % 2)
        c += '\0';
    return c;
}
QByteArray fmtPcm(quint16 tag = 1, quint16 channels = 1, quint32 rate = 8000, quint16 bits = 16)
{
    // Bytes per sample frame: one channel of 16 bits gives 2, and 8,000 frames a second then make
    // a byte rate of 16,000.
    const quint16 align = quint16(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}
QByteArray riff(const QByteArray& chunks)
{
    // The size leaves out "RIFF" and itself but counts the four bytes of "WAVE", hence the 4.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}
// A tenth of a second of quiet.
QByteArray goodWav()
{
    // 1,600 bytes at 2 bytes a sample are 800 samples, a tenth of 8,000.
    return riff(chunk("fmt ", fmtPcm()) + chunk("data", QByteArray(1600, '\0')));
}

} // namespace

class tst_Goals : public QObject {
    Q_OBJECT
private slots:
    void alertDue_data();
    void alertDue();
    void thousandSteps();
    void progress();
    void wavCheck_data();
    void wavCheck();
    void ownChimeIsPlayable();
    void soundNeverCrashesOrWaits();
    void noticeWithoutTrayReachesTheWindow();
};

void tst_Goals::alertDue_data()
{
    QTest::addColumn<bool>("reached");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("goal");
    QTest::addColumn<bool>("due");
    QTest::newRow("one short") << false << 499 << 500 << false;
    QTest::newRow("reached now") << false << 500 << 500 << true;
    QTest::newRow("passed") << false << 600 << 500 << true;
    QTest::newRow("already given") << true << 600 << 500 << false;
    // In these three rows the count is at or above the goal, yet nothing is due, since a goal of 0
    // or less is no goal.
    QTest::newRow("no goal") << false << 10 << 0 << false;
    QTest::newRow("negative goal") << false << 10 << -5 << false;
    QTest::newRow("empty text") << false << 0 << 0 << false;
}

void tst_Goals::alertDue()
{
    QFETCH(bool, reached);
    QFETCH(int, count);
    QFETCH(int, goal);
    QFETCH(bool, due);
    QCOMPARE(GoalAlertDue(reached, count, goal), due);
}

void tst_Goals::thousandSteps()
{
    const qint32 top = std::numeric_limits<qint32>::max();
    QCOMPARE(GoalPlusThousand(0), 1000);
    QCOMPARE(GoalPlusThousand(1500), 2500);
    QCOMPARE(GoalPlusThousand(top - 10), top);   // no wrap to a negative goal
    QCOMPARE(GoalMinusThousand(600), 0);
    QCOMPARE(GoalMinusThousand(2500), 1500);
    // Subtracting from the smallest value would overflow, so the floor at 0 has to hold without
    // that subtraction in 32 bits.
    QCOMPARE(GoalMinusThousand(std::numeric_limits<qint32>::min()), 0);
}

// In the extreme case, -1,000 - 2,147,483,647 lies below the 32-bit range, so the text stops at
// the smallest value.
void tst_Goals::progress()
{
    QCOMPARE(GoalProgressText(1100, 1000), QString("Current : 1,100\n\rTarget : 1,000\n\rLeft To Do: -100"));
    QCOMPARE(GoalProgressText(250, 1234567), QString("Current : 250\n\rTarget : 1,234,567\n\rLeft To Do: 1,234,317"));
    // The words left of a goal far below a count never wrap around.
    QCOMPARE(GoalProgressText(std::numeric_limits<qint32>::max(), -1000).section("Left To Do: ", 1),
             QString("-2,147,483,648"));

    struct Case { qint32 count, goal; int max, value; };
    // A count past the goal fills the bar and no more. Without a goal the bar is 0 of 1, because a
    // QProgressBar with the range 0 to 0 shows a busy indicator.
    const Case cases[] = {{250, 1000, 1000, 250}, {2500, 1000, 1000, 1000}, {40, 0, 1, 0}, {40, -7, 1, 0}, {0, 10, 10, 0}};
    for (const Case& c : cases) {
        const TGoalBar bar = GoalProgressBar(c.count, c.goal);
        QCOMPARE(bar.Maximum, c.max);
        QCOMPARE(bar.Value, c.value);
    }
}

void tst_Goals::wavCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("playable");
    const QByteArray good = goodWav();
    QTest::newRow("whole wav") << good << true;
    QTest::newRow("list chunk first, odd size")
        << riff(chunk("LIST", "abc") + chunk("fmt ", fmtPcm()) + chunk("data", QByteArray(16, '\1'))) << true;
    QTest::newRow("float samples") << riff(chunk("fmt ", fmtPcm(3, 2, 44100, 32)) + chunk("data", QByteArray(64, '\0')))
                                   << true;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("text") << QByteArray("You have reached your goal!\n") << false;
    QTest::newRow("header only") << good.left(12) << false;
    // The data chunk still claims 1,600 bytes, but 100 of them are gone.
    QTest::newRow("cut in the samples") << good.left(good.size() - 100) << false;
    // Thirty bytes hold the 12 of the RIFF header, the 8 of the chunk header and 10 of the 16
    // format bytes.
    QTest::newRow("cut in the format") << good.left(30) << false;
    QTest::newRow("no format chunk") << riff(chunk("data", QByteArray(16, '\0'))) << false;
    QTest::newRow("no samples") << riff(chunk("fmt ", fmtPcm()) + chunk("data", QByteArray())) << false;
    QTest::newRow("compressed format") << riff(chunk("fmt ", fmtPcm(0x55)) + chunk("data", QByteArray(16, '\0')))
                                       << false;
    QTest::newRow("no channels") << riff(chunk("fmt ", fmtPcm(1, 0)) + chunk("data", QByteArray(16, '\0'))) << false;
    // The samples start at offset 44. Adding 0xFFFFFFF0 in 32 bits would wrap to 28, which looks
    // like a place inside the file.
    QTest::newRow("chunk size past the end")
        << riff(chunk("fmt ", fmtPcm()) + chunk("data", QByteArray(16, '\0'), 0xFFFFFFF0)) << false;
    // The length is given because the literal contains zero bytes, at the first of which it would
    // otherwise end.
    QTest::newRow("riff of another kind") << QByteArray("RIFF\x10\0\0\0AVI LIST\0\0\0\0", 20) << false;
}

void tst_Goals::wavCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, playable);
    QTemporaryDir dir;
    const QString path = dir.filePath("sound.wav");
    testfiles::write(path, bytes);
    QCOMPARE(IsPlayableWav(path), playable);
}

void tst_Goals::ownChimeIsPlayable()
{
    QVERIFY2(IsPlayableWav(QStringLiteral(PENWELL_CHIME)), PENWELL_CHIME);
}

// Every kind of bad file, and a good one with no audio device to play it on: each call returns
// at once and nothing fails afterwards while the player's own work runs.
void tst_Goals::soundNeverCrashesOrWaits()
{
    QTemporaryDir dir;
    const QByteArray good = goodWav();
    testfiles::write(dir.filePath("good.wav"), good);
    testfiles::write(dir.filePath("text.wav"), "not a sound\n");
    testfiles::write(dir.filePath("cut.wav"), good.left(good.size() / 2));
    testfiles::write(dir.filePath("unreadable.wav"), good);
    QFile::setPermissions(dir.filePath("unreadable.wav"), QFileDevice::WriteOwner);
    QDir(dir.path()).mkdir("folder.wav");
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath("pipe.wav")).constData(), 0600), 0);

    QVERIFY(!IsPlayableWav(dir.filePath("folder.wav")));
    QVERIFY(!IsPlayableWav(dir.filePath("pipe.wav")));   // a pipe with no writer: opening it would wait
    QVERIFY(!IsPlayableWav(dir.filePath("missing.wav")));
    // Permission bits do not stop a privileged user, so the test tries the file itself before it
    // expects a refusal.
    if (QFile(dir.filePath("unreadable.wav")).open(QIODevice::ReadOnly))
        qInfo("running with the rights to read any file: the unreadable case reads");
    else
        QVERIFY(!IsPlayableWav(dir.filePath("unreadable.wav")));

    TSystemSound sound;
    // The good file comes twice, so a second play is asked for right after the first.
    for (const char* name : {"missing.wav", "folder.wav", "text.wav", "cut.wav", "unreadable.wav", "pipe.wav",
                             "good.wav", "good.wav"})
        sound.PlayWav(dir.filePath(QString::fromLatin1(name)));
    // Runs the event loop while the player still exists, so that work it has put off can happen
    // inside the test.
    QTest::qWait(300);
}

void tst_Goals::noticeWithoutTrayReachesTheWindow()
{
    // Declared before the tray, whose callback refers to it, so it is destroyed after it.
    QStringList shown;
    TSystemTray tray(nullptr, [&shown](const QString& text) { shown << text; });
    tray.UseDesktopNotifications(false);
    tray.Notice("Penwell", "You have reached your goal!");
    QCOMPARE(shown, QStringList{"You have reached your goal!"});

    // With the desktop's service asked but no session bus to reach it, the window still has it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    tray.UseDesktopNotifications(true);
    tray.Notice("Penwell", "again");
    // The failure to reach the service may be known only after Notice has returned, so this text
    // is waited for, while the first was checked at once.
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, testwaits::kEventMs);
    QCOMPARE(shown.last(), QString("again"));
}

QTEST_MAIN(tst_Goals)
#include "tst_Goals.moc"
