/*
 * Checks the system helpers: Soundex codes, folder paths, drive labels and the drive list. The
 * first and third are pure functions fed from tables of rows, while paths changes an environment
 * variable and the drive list reads the machine's real mounts, so those results are checked by
 * their shape.
 */
#include "uSystem.h"

#include <QDir>
#include <QtTest>

using namespace penwell;

class tst_System : public QObject {
    Q_OBJECT
private slots:
    void soundex_data();
    void soundex();
    void paths();
    void driveLabels_data();
    void driveLabels();
    void drivesAreMountPaths();
};

void tst_System::soundex_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("code");
    // The first letter is kept and later consonants become digits: b is 1, r is 6, t is 3. Vowels
    // give no digit.
    QTest::newRow("Robert") << "Robert" << "R163";
    QTest::newRow("Rupert") << "Rupert" << "R163";
    // Neighbours with the same digit count once, so c and z give one 2; the a then separates them
    // from k, which gives another.
    QTest::newRow("Tymczak") << "Tymczak" << "T522";
    QTest::newRow("Ashcraft") << "Ashcraft" << "A261";
    // The f gives a 1 although P belongs to the same group: the first letter does not swallow the
    // digit after it.
    QTest::newRow("Pfister") << "Pfister" << "P123";
    QTest::newRow("empty") << "" << "0000";
    QTest::newRow("lower first") << "lee" << "L000";
    // The two later b's are parted by a vowel and both count, then a zero fills up to four places.
    QTest::newRow("vowel separates twins") << "Bobob" << "B110";
    // An h between two s's leaves them neighbours, so they give a single 2.
    QTest::newRow("H does not separate") << "Ashsh" << "A200";
    QTest::newRow("digit first kept") << "1abc" << "1120";
    QTest::newRow("non-ASCII counts as vowel") << "Müller" << "M460";
    QTest::newRow("blank separates") << "Sam Smith" << "S525";
}

void tst_System::soundex()
{
    QFETCH(QString, word);
    QFETCH(QString, code);
    QCOMPARE(SoundexCode(word, 4), code);
}

void tst_System::paths()
{
    // An empty path stays empty; adding a slash would turn it into the root folder.
    QCOMPARE(AddTrailingBackslash(""), QString(""));
    QCOMPARE(AddTrailingBackslash("/a/b"), QString("/a/b/"));
    QCOMPARE(AddTrailingBackslash("/a/b/"), QString("/a/b/"));

    // The variable is changed three times below, so the folder has to be worked out anew on each
    // call.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/conf");
    QCOMPARE(GetShellFolder("AppData"), QString("/somewhere/conf/"));
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(GetShellFolder("AppData"), QDir::homePath() + "/.config/");
    qputenv("XDG_CONFIG_HOME", "relative/is/ignored");
    QCOMPARE(GetShellFolder("AppData"), QDir::homePath() + "/.config/");
    qputenv("XDG_CONFIG_HOME", saved);

    QVERIFY(GetTempFolder().endsWith('/'));
    QVERIFY(!GetCurrentUserName().isEmpty());
    QVERIFY(!GetComputerNameText().isEmpty());
}

void tst_System::driveLabels_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("mount");
    QTest::addColumn<QString>("label");
    // The device does not exist, so the label has to follow from the file system type and the
    // mount path.
    QTest::newRow("ext4 root") << "ext4" << "/dev/nonexistent1" << "/" << " - Fixed Drive";
    QTest::newRow("usb stick") << "vfat" << "/dev/nonexistent1" << "/media/user/STICK" << " - Floppy Drive";
    QTest::newRow("nfs") << "nfs4" << "server:/share" << "/mnt/share" << " - Network Drive";
    QTest::newRow("dvd") << "iso9660" << "/dev/sr0" << "/run/media/u/DVD" << " - CD-ROM Drive";
    QTest::newRow("tmpfs") << "tmpfs" << "tmpfs" << "/tmp" << " - RAM Disk";
}

void tst_System::driveLabels()
{
    QFETCH(QString, type);
    QFETCH(QString, device);
    QFETCH(QString, mount);
    QFETCH(QString, label);
    QCOMPARE(DriveLabel(type, device, mount), label);
}

void tst_System::drivesAreMountPaths()
{
    const QStringList drives = ListDrives();
    QVERIFY(!drives.isEmpty());
    for (const QString& d : drives) {
        // Entries read as path, then " - " and the label; without that separator left(-1) yields
        // the whole entry.
        const QString path = d.left(d.indexOf(" - "));
        QVERIFY2(QDir(path).exists(), qPrintable(d));
        QVERIFY2(!path.startsWith("/proc") && !path.startsWith("/sys"), qPrintable(d));
    }
}

QTEST_GUILESS_MAIN(tst_System)
#include "tst_System.moc"
