// Saves killed at random moments: the file afterwards is exactly the old content or exactly
// the new, never anything else. The save runs in a child process (this executable again, in
// child mode), which the test kills with SIGKILL while it writes.

#include "WindowFixture.h"
#include "BigText.h"
#include "DocumentController.h"
#include "FolioFile.h"
#include "ProjectController.h"
#include "Sectioned.h"
#include "SectionedDocuments.h"
#include "SettingsFile.h"
#include "uBigIni.h"
#include "uCompression.h"
#include "uEditorPage.h"
#include "uModal.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <unistd.h>

using namespace penwell;

namespace {

constexpr const char* kChildKind = "PENWELL_SAVE_CHILD";
constexpr const char* kChildTarget = "PENWELL_SAVE_TARGET";

// Lines of text of about `bytes` bytes, each line different, told apart by `tag`.
// Written without a string per line: every child makes one, and a memory allocation costs
// much under the sanitizers.
QByteArray textOf(const char* tag, qsizetype bytes)
{
    QByteArray out(bytes + 128, Qt::Uninitialized);
    char* o = out.data();
    const char* const end = o + bytes;
    const std::string_view head = std::string_view(tag);
    const std::string_view tail = " of the text, with some words\n";
    for (int i = 0; o < end; ++i) {
        o = std::copy(head.begin(), head.end(), o);
        o = std::copy_n(" line ", 6, o);
        o = std::to_chars(o, o + 16, i).ptr;
        o = std::copy(tail.begin(), tail.end(), o);
    }
    out.truncate(o - out.data() - 1);
    return out;
}

QByteArray oldText(qsizetype mb) { return textOf("old", mb << 20); }
QByteArray newText(qsizetype mb) { return textOf("new", mb << 20); }

constexpr qsizetype kPlainMb = 100;
constexpr qsizetype kSectionMb = 20;
constexpr qsizetype kChapterMb = 20;
constexpr qsizetype kSettingsMb = 4;
const QString kChapterA = QStringLiteral("{A0000000-0000-0000-0000-000000000001}");
const QString kChapterB = QStringLiteral("{B0000000-0000-0000-0000-000000000002}");

QByteArray sectionedFile(const QByteArray& textOfA)
{
    TBigIniFile ini{QString()};
    WriteNamedText(ini, kSectionTexts, QStringLiteral("A"), textOfA);
    WriteNamedText(ini, kSectionTexts, QStringLiteral("B"), "beta");
    WriteNames(ini, kSectionTexts, {"A", "B"});
    ini.WriteString("Header", "GUIID", "{C0000000-0000-0000-0000-000000000003}");
    return CompressBytes(ini.ToBytes());
}

QByteArray folioFile(const QByteArray& textOfA)
{
    TBigIniFile ini{QString()};
    WriteChapter(ini, kChapterA, "One", {QString::fromUtf8(textOfA), 0, 0});
    WriteChapter(ini, kChapterB, "Two", {QStringLiteral("second chapter"), 0, 0});
    WriteChapterList(ini, {kChapterA, kChapterB});
    WriteCurrentChapter(ini, 0);
    return ini.ToBytes();
}

QByteArray settingsFile(const QByteArray& value)
{
    TBigIniFile ini{QString()};
    ini.WriteList("Foreign", QString::fromUtf8(oldText(kSettingsMb)).split('\n'));
    ini.WriteString("Options", "Probe", QString::fromUtf8(value));
    return ini.ToBytes();
}

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The child: prepares the new content in the real window (or the settings file), says "ready",
// saves through the same path a user's command takes and says "saved".
int childMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QByteArray kind = qgetenv(kChildKind);
    const QString target = QString::fromLocal8Bit(qgetenv(kChildTarget));
    QElapsedTimer t;
    if (kind == "settings") {
        TExecModalRunner modal;
        TSettingsFile settings(modal, nullptr, target);
        say("ready");
        t.start();
        settings.Use([](TBigIniFile& ini) { ini.WriteString("Options", "Probe", "new value"); });
    } else {
        TWindowFixture fx;
        TfrmMain& w = fx.Start({}, false);
        // Wrapping 20 MB of lines costs the sanitized build many seconds a child and has no
        // part in what a save writes.
        if (QAction* wrap = w.Action("actSettingsWordWrap"); wrap->isChecked())
            wrap->trigger();
        TDocumentController& doc = w.Documents();
        if (kind == "plain") {
            auto* memo = qobject_cast<QsciScintilla*>(w.Pages().Editor(TEditorPages::pgPlainText).Widget());
            if (!memo || !LoadText(memo, newText(kPlainMb), true))
                return 2;
            doc.FModified = true;
            say("ready");
            t.start();
            doc.SaveDocument(target);
        } else if (kind == "ctd") {
            if (!doc.OpenDocument(target))
                return 2;
            w.Pages().Editor(TEditorPages::pgCTDEditor).SetText(QString::fromUtf8(newText(kSectionMb)));
            doc.FModified = true;
            say("ready");
            t.start();
            w.Action("actFileSave")->trigger();
        } else if (kind == "folio") {
            w.Projects().LoadProject(target);
            if (w.lvFolio->topLevelItemCount() != 2)
                return 2;
            w.Pages().Editor(TEditorPages::pgPlainText).SetText(QString::fromUtf8(newText(kChapterMb)));
            doc.FModified = true;
            say("ready");
            t.start();
            // Showing another chapter writes the shown one into the project file.
            w.lvFolio->clearSelection();
            w.lvFolio->topLevelItem(1)->setSelected(true);
            w.Projects().lvFolioClick();
        } else {
            return 2;
        }
    }
    say(("saved " + QByteArray::number(t.elapsed())).constData());
    ::_exit(0);   // nothing after the save matters here
}

} // namespace

class tst_CrashSafeSave : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Round {
        bool finished = false;   // the child said "saved" before the kill
        qint64 saveMs = -1;
    };

    // Starts the child; kills it `killAfterMs` after it said "ready" (never when negative).
    Round runChild(const QByteArray& kind, const QString& target, int killAfterMs)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildKind, QString::fromLatin1(kind));
        env.insert(kChildTarget, target);
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        // A killed child leaves its throw-away folders behind: they go with this test's.
        QDir().mkpath(m_dir.filePath("tmp"));
        env.insert("TMPDIR", m_dir.filePath("tmp"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        Round r;
        if (!child.waitForStarted(30000))
            return r;
        QByteArray out;
        while (!out.contains("ready\n") && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        if (killAfterMs >= 0 && out.contains("ready\n")) {
            if (killAfterMs > 0)
                ::usleep(useconds_t(killAfterMs) * 1000);
            ::kill(pid_t(child.processId()), SIGKILL);
        }
        child.waitForFinished(600000);
        out += child.readAllStandardOutput();
        const int at = out.indexOf("saved ");
        if (at >= 0) {
            r.finished = true;
            r.saveMs = out.mid(at + 6).trimmed().toLongLong();
        }
        return r;
    }

    // The file in a folder of its own, where nothing else is kept.
    QString place(const QString& name)
    {
        const QString folder = m_dir.filePath(QFileInfo(name).suffix());
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name;
    }

    // Whether the file holds the new content, read back as the program reads it.
    using IsNew = std::function<bool(const QByteArray& bytes)>;

    // Kills the save 50 times at random moments within (and beyond) its measured
    // duration, each time from the old file again.
    void killRounds(const QByteArray& kind, const QString& target, const QByteArray& oldBytes,
                    const IsNew& isNew)
    {
        QVERIFY(testfiles::write(target, oldBytes));
        const Round uncut = runChild(kind, target, -1);
        QVERIFY2(uncut.finished, "the save did not finish without a kill");
        const QByteArray newBytes = testfiles::read(target);
        QVERIFY(isNew(newBytes));
        // 0 the old content, 1 the new, -1 anything else.
        const auto judge = [&](const QByteArray& bytes) { return bytes == oldBytes ? 0 : bytes == newBytes ? 1 : -1; };
        // Twice the measured time: a save slowed by a busy machine is still met at its end.
        const qint64 window = std::max<qint64>(uncut.saveMs * 2, 5);

        const int rounds = qEnvironmentVariableIntValue("PENWELL_KILL_ROUNDS") > 0
                               ? qEnvironmentVariableIntValue("PENWELL_KILL_ROUNDS") : 50;
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int olds = 0, news = 0, litter = 0;
        for (int i = 0; i < rounds; ++i) {
            QVERIFY(testfiles::write(target, oldBytes));
            const int delay = int(random.bounded(window + 1));
            runChild(kind, target, delay);
            const int verdict = judge(testfiles::read(target));
            QVERIFY2(verdict >= 0, qPrintable(QStringLiteral("%1: neither old nor new after a kill at %2 ms "
                                                             "(seed %3)").arg(QString::fromLatin1(kind)).arg(delay).arg(seed)));
            (verdict == 0 ? olds : news)++;
            // A killed write leaves its unfinished temporary file beside the target; the
            // target is what counts, and the next round needs the room.
            QDir folder = QFileInfo(target).dir();
            for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
                if (name != QFileInfo(target).fileName() && folder.remove(name))
                    ++litter;
            }
        }
        qInfo("%s: save takes %lld ms; %d kills: %d old, %d new; %d unfinished temporary files (seed %u)",
              kind.constData(), uncut.saveMs, rounds, olds, news, litter, seed);
        QFile::remove(target);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void plainDocument()
    {
        const QByteArray after = newText(kPlainMb);
        killRounds("plain", place("big.txt"), oldText(kPlainMb), [&](const QByteArray& bytes) {
            return QByteArray(bytes).replace("\r\n", "\n") == after;
        });
    }

    void sectionedDocument()
    {
        const QByteArray wanted = newText(kSectionMb);
        killRounds("ctd", place("big.ctd"), sectionedFile(oldText(kSectionMb)), [&](const QByteArray& bytes) {
            const auto text = DecompressBytes(bytes);
            if (!text)
                return false;
            TBigIniFile ini{QString()};
            ini.LoadFromBytes(*text);
            return ReadNamedText(ini, kSectionTexts, "A") == wanted && ReadNamedText(ini, kSectionTexts, "B") == "beta";
        });
    }

    void folioChapterSwitch()
    {
        const QString wanted = QString::fromUtf8(newText(kChapterMb));
        killRounds("folio", place("big.folio"), folioFile(oldText(kChapterMb)), [&](const QByteArray& bytes) {
            TBigIniFile ini{QString()};
            ini.LoadFromBytes(bytes);
            return ReadChapter(ini, kChapterA).Text == wanted && ReadChapter(ini, kChapterB).Text == "second chapter";
        });
    }

    void settings()
    {
        killRounds("settings", place("Wren.cfg"), settingsFile("old value"), [&](const QByteArray& bytes) {
            TBigIniFile ini{QString()};
            ini.LoadFromBytes(bytes);
            QStringList foreign;
            ini.ReadList("Foreign", foreign);
            return ini.ReadText("Options", "Probe") == "new value" && foreign.size() > 1000;
        });
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildKind))
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    tst_CrashSafeSave test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CrashSafeSave.moc"
