/*
 * Checks that writing a file either replaces its content completely or leaves the old content in
 * place. The tests work on real files in one temporary folder shared by the whole class, so each
 * removes what it made, and the folder listing can then reveal stray files. Failures are provoked
 * by a file size limit, a producer that gives up, and places that cannot be written.
 */
#include "uSafeFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace penwell;

class tst_SafeFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Hidden files are included, so a forgotten temporary file with a leading dot shows up too.
    QStringList leftovers() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void writesNewAndReplacesExisting();
    void keepsPermissionsLinksAndHardLinks();
    void failureKeepsOldContent_data();
    void failureKeepsOldContent();
    void producerCanAbandon();
    void reportsUnwritablePlaces();
};

void tst_SafeFile::writesNewAndReplacesExisting()
{
    const QString p = m_dir.filePath("a.txt");
    QString error;
    QVERIFY(WriteFileSafely(p, QByteArray("one"), &error));
    QCOMPARE(testfiles::read(p), QByteArray("one"));
    QVERIFY(WriteFileSafely(p, QByteArray("two, longer"), &error));
    QCOMPARE(testfiles::read(p), QByteArray("two, longer"));
    // Empty content is a valid write and shortens the file to zero bytes.
    QVERIFY(WriteFileSafely(p, QByteArray(), &error));
    QCOMPARE(QFileInfo(p).size(), 0);
    QCOMPARE(leftovers(), QStringList{"a.txt"});
    QFile::remove(p);
}

void tst_SafeFile::keepsPermissionsLinksAndHardLinks()
{
    const QString p = m_dir.filePath("perm.txt");
    QVERIFY(testfiles::write(p, "old"));
    // With the common umask of 022 a new file would get 0644, so 0640 shows that the mode was
    // carried over.
    QVERIFY(::chmod(QFile::encodeName(p).constData(), 0640) == 0);
    QVERIFY(WriteFileSafely(p, QByteArray("new"), nullptr));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(p).constData(), &st) == 0);
    // The mask drops the file type bits and keeps the permission bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));

    const QString link = m_dir.filePath("link.txt");
    QVERIFY(QFile::link(p, link));
    // Renaming a new file over the link would turn the link into a plain file and leave its target
    // old.
    QVERIFY(WriteFileSafely(link, QByteArray("via link"), nullptr));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(testfiles::read(p), QByteArray("via link"));

    const QString hard = m_dir.filePath("hard.txt");
    QVERIFY(::link(QFile::encodeName(p).constData(), QFile::encodeName(hard).constData()) == 0);
    // A rename would give this name a new inode and leave the other name with the old bytes, so
    // hard-linked files need writing in place.
    QVERIFY(WriteFileSafely(p, QByteArray("both names"), nullptr));
    QCOMPARE(testfiles::read(hard), QByteArray("both names"));
    QFile::remove(hard);
    QFile::remove(link);
    QFile::remove(p);
}

void tst_SafeFile::failureKeepsOldContent_data()
{
    // Both ways of writing must survive a failure, and the hard link selects the in-place one.
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("rename path") << false;
    QTest::newRow("in-place path") << true;
}

void tst_SafeFile::failureKeepsOldContent()
{
    QFETCH(bool, hardLinked);
    const QString p = m_dir.filePath("keep.txt");
    const QString hard = m_dir.filePath("keep2.txt");
    QVERIFY(testfiles::write(p, "precious"));
    if (hardLinked)
        QVERIFY(::link(QFile::encodeName(p).constData(), QFile::encodeName(hard).constData()) == 0);
    QString error;
    {
        // 100000 bytes cannot fit under the limit of 4096, so the write breaks off. The braces
        // lift the limit before the checks run.
        testfiles::FileSizeLimit limit(4096);
        QVERIFY(!WriteFileSafely(p, QByteArray(100000, 'x'), &error));
    }
    QVERIFY2(error.contains(p), qPrintable(error));
    QCOMPARE(testfiles::read(p), QByteArray("precious"));
    QStringList expected{"keep.txt"};
    if (hardLinked)
        expected.append("keep2.txt");
    // The listing is sorted by name, which puts "keep.txt" before "keep2.txt".
    QCOMPARE(leftovers(), expected);
    QFile::remove(p);
    QFile::remove(hard);
}

void tst_SafeFile::producerCanAbandon()
{
    const QString p = m_dir.filePath("abandon.txt");
    QVERIFY(testfiles::write(p, "before"));
    QString error;
    // Returning false abandons the write even though bytes were already handed over.
    QVERIFY(!WriteFileSafely(p, [](QIODevice& out) { out.write("partial"); return false; }, &error));
    QCOMPARE(testfiles::read(p), QByteArray("before"));
    QFile::remove(p);
}

void tst_SafeFile::reportsUnwritablePlaces()
{
    QString error;
    QVERIFY(!WriteFileSafely(m_dir.filePath("missing/x.txt"), QByteArray("x"), &error));
    QVERIFY(error.contains("missing/x.txt"));
    // An existing folder as the target is refused with a message that says so.
    QVERIFY(!WriteFileSafely(m_dir.path(), QByteArray("x"), &error));
    QVERIFY(error.contains("folder"));
}

QTEST_GUILESS_MAIN(tst_SafeFile)
#include "tst_SafeFile.moc"
