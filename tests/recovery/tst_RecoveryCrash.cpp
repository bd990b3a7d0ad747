// A real crash: the window runs in its own process, text is typed into it, the process is
// killed with SIGKILL once the text is kept, and the next start restores it exactly.

#include "WrenText.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWait = 180000;   // the window under the sanitizers starts slowly on a busy machine

const QString kTyped = QString::fromUtf8("Lost in a crash: naïve café — 日本語\nsecond line\n\nlast words");

class TSession {
public:
    TSession()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("XDG_CONFIG_HOME", Home.filePath("config"));
        m_env.insert("XDG_STATE_HOME", Home.filePath("state"));
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir Home;

    QString State() const { return Home.filePath("state/penwell"); }
    QStringList Kept() const
    {
        QStringList out;
        for (const QString& name : QDir(State()).entryList({"*.recovery"}, QDir::Files))
            out << State() + "/" + name;
        return out;
    }
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = Home.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

    // Starts the typing window and waits until the snapshot is on disk; the process runs on.
    bool StartTyping(QProcess& process, const QStringList& args)
    {
        process.setProcessEnvironment(m_env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(RECOVERY_DRIVER, QStringList{"type"} + args);
        if (!process.waitForStarted(kWait))
            return false;
        QByteArray out;
        while (!out.contains("WRITTEN ")) {
            if (!process.waitForReadyRead(kWait)) {
                qWarning("driver: %s", process.readAllStandardError().constData());
                return false;
            }
            out += process.readAllStandardOutput();
        }
        return true;
    }
    // Runs the driver to its end; its standard output.
    QByteArray Run(const QStringList& args, int* exitCode = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(RECOVERY_DRIVER, args);
        process.waitForFinished(kWait);
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return process.readAllStandardOutput();
    }

private:
    QProcessEnvironment m_env;
};

void crash(QProcess& process)
{
    process.kill();   // SIGKILL: nothing of the program runs after it
    process.waitForFinished(kWait);
}

} // namespace

class TestRecoveryCrash : public QObject {
    Q_OBJECT
private slots:
    void restoredAfterKill_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "plain" << QString();
        QTest::newRow("rich") << "rich" << QString();
        QTest::newRow("encrypted") << "wren" << "s3cret pass";
    }
    void restoredAfterKill()
    {
        QFETCH(QString, kind);
        QFETCH(QString, password);
        TSession s;
        const QString textFile = s.Write("typed.txt", kTyped.toUtf8());
        QStringList args{kind, textFile};
        QString document;
        QString expected = kTyped;
        if (!password.isEmpty()) {
            penwell::TWrenTextData header;
            header.Title = "Private diary";
            header.Encrypt = true;
            QBuffer image;
            image.open(QIODevice::WriteOnly);
            penwell::WriteWrenFile(image, penwell::NewWrenFastParts(header), "first line ");
            document = s.Write("diary.wrenTXT", penwell::EncryptWrenFile(image.data(), password));
            args << document << password;
            expected = "first line " + kTyped;
        }

        QProcess typing;
        QVERIFY(s.StartTyping(typing, args));
        crash(typing);
        QCOMPARE(typing.exitStatus(), QProcess::CrashExit);

        const QStringList kept = s.Kept();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(QFileInfo(kept[0]).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        if (!password.isEmpty()) {
            QFile f(kept[0]);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY(!bytes.contains("Lost in a crash"));
            QVERIFY(!bytes.contains("first line"));
            QVERIFY(!bytes.contains("Private diary"));
            QVERIFY(bytes.contains("Encrypted=1"));
        }

        const QString result = s.Home.filePath("result.txt");
        int exitCode = -1;
        s.Run({"restore", result, password}, &exitCode);
        QCOMPARE(exitCode, 0);
        QFile f(result);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readLine(), QByteArray(kind == "rich" ? "page=1\n" : kind == "wren" ? "page=3\n" : "page=0\n"));
        QCOMPARE(QString::fromUtf8(f.readLine()), "file=" + document + "\n");
        QCOMPARE(f.readLine(), QByteArray("modified=1\n"));
        QCOMPARE(f.readLine(), QByteArray("offered=1\n"));
        QCOMPARE(QString::fromUtf8(f.readAll()), expected);
        // That start closed cleanly: the restored text was not saved, and its file is gone.
        QVERIFY(s.Kept().isEmpty());
    }

    void runningInstanceKeepsItsFile()
    {
        TSession s;
        const QString textFile = s.Write("typed.txt", "mine");
        QProcess first;
        QVERIFY(s.StartTyping(first, {"plain", textFile}));
        // A second Penwell started meanwhile leaves the first one's file alone.
        QVERIFY(s.Run({"list"}).contains("OFFERED 0\n"));
        QCOMPARE(s.Kept().size(), 1);
        crash(first);
        QVERIFY(s.Run({"list"}).contains("OFFERED 1\n"));
        // "Later" keeps it for the next start.
        QCOMPARE(s.Kept().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRecoveryCrash)
#include "tst_RecoveryCrash.moc"
