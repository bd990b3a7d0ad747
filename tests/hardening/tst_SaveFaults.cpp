// Saves that meet a full disk or a read-only folder: a message naming the file, the old file
// whole, the document still modified, and a save that works once the place is mended.

#include "WindowFixture.h"
#include "FaultyPlace.h"
#include "DocumentController.h"
#include "FolioFile.h"
#include "ProjectController.h"
#include "Sectioned.h"
#include "uBigIni.h"
#include "uCompression.h"
#include "uEditorPage.h"
#include "uSafeFile.h"

#include <QAction>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace penwell;

Q_DECLARE_METATYPE(TFaultyPlace::Fault)

namespace {

const QString kChapterA = QStringLiteral("{A0000000-0000-0000-0000-000000000001}");
const QString kChapterB = QStringLiteral("{B0000000-0000-0000-0000-000000000002}");

QByteArray folioFile(const QString& textOfA)
{
    TBigIniFile ini{QString()};
    WriteChapter(ini, kChapterA, "One", {textOfA, 0, 0});
    WriteChapter(ini, kChapterB, "Two", {QStringLiteral("second"), 0, 0});
    WriteChapterList(ini, {kChapterA, kChapterB});
    WriteCurrentChapter(ini, 0);
    return ini.ToBytes();
}

QByteArray sectionedFile(const QByteArray& textOfA)
{
    TBigIniFile ini{QString()};
    WriteNamedText(ini, kSectionTexts, QStringLiteral("A"), textOfA);
    WriteNamedText(ini, kSectionTexts, QStringLiteral("B"), "beta");
    WriteNames(ini, kSectionTexts, {"A", "B"});
    return CompressBytes(ini.ToBytes());
}

// Text that no full disk has room for.
QString bigText() { return QString(300000, QLatin1Char('n')); }

} // namespace

class tst_SaveFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;
    std::unique_ptr<TFaultyPlace> m_place;

    TfrmMain& w() { return *m_fx->Win; }
    TDocumentController& doc() { return w().Documents(); }
    TScriptedModal& modal() { return m_fx->Modal(); }
    TEditorPage& page(TEditorPages::Page p) { return w().Pages().Editor(p); }
    void run(const char* action)
    {
        w().tmrUpdateTimer();
        w().Action(QString::fromLatin1(action))->trigger();
    }
    void showChapter(int row)
    {
        w().lvFolio->clearSelection();
        w().lvFolio->topLevelItem(row)->setSelected(true);
        w().Projects().lvFolioClick();
    }
    // The place, unless this machine cannot give the fault (then the test is skipped).
    bool makePlace(const QString& folder, TFaultyPlace::Fault fault)
    {
        m_place = std::make_unique<TFaultyPlace>(folder);
        return m_place->CanBe(fault);
    }
    // The one warning the failed write gave names the file.
    void expectOneWarningNaming(const QString& path, qsizetype shownBefore)
    {
        const auto& shown = modal().Shown;
        QCOMPARE(shown.size(), shownBefore + 1);
        QVERIFY2(shown.last().Text.contains(path), qPrintable(shown.last().Text));
    }

private slots:
    void cleanup()
    {
        if (m_fx && m_fx->Win)
            m_fx->Finish();
        m_place.reset();   // unmounted before its folder goes
        m_fx.reset();
    }

    // A write small enough to sit in the file's buffer until the end meets the full disk only
    // when the buffer goes out: that must fail too, not leave an empty file in place.
    void safeWriteOnFullDisk_data()
    {
        QTest::addColumn<int>("bytes");
        for (int bytes : {10, 300, 100000})
            QTest::addRow("%d bytes", bytes) << bytes;
    }
    void safeWriteOnFullDisk()
    {
        QFETCH(int, bytes);
        QTemporaryDir dir;
        TFaultyPlace place(dir.filePath("full"), 64 * 1024);
        const QString path = place.Path("f.txt");
        QVERIFY(testfiles::write(path, "old"));
        place.Break(TFaultyPlace::Fault::Full);
        QString error;
        QVERIFY(!WriteFileSafely(path, QByteArray(bytes, 'x'), &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        place.Mend();
        QCOMPARE(testfiles::read(path), QByteArray("old"));
        QCOMPARE(QDir(dir.filePath("full")).entryList(QDir::Files | QDir::Hidden), QStringList{"f.txt"});
    }

    void documentSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<TFaultyPlace::Fault>("fault");
        for (const char* kind : {"txt", "ctd", "folio"}) {
            QTest::addRow("%s, disk full", kind) << kind << TFaultyPlace::Fault::Full;
            QTest::addRow("%s, read-only folder", kind) << kind << TFaultyPlace::Fault::ReadOnly;
        }
    }

    void documentSave()
    {
        QFETCH(QString, kind);
        QFETCH(TFaultyPlace::Fault, fault);
        m_fx = std::make_unique<TWindowFixture>();
        if (!makePlace(m_fx->Home.filePath("place"), fault))
            QSKIP("a read-only folder needs a mount or a user whom permissions stop");
        m_fx->Start();
        modal().Shown.clear();

        const QString path = m_place->Path("doc." + kind);
        const QByteArray old = kind == "txt" ? QByteArray("old text\n")
                             : kind == "ctd" ? sectionedFile("old section")
                                             : folioFile(QStringLiteral("old chapter"));
        QVERIFY(testfiles::write(path, old));
        TEditorPage* editor = nullptr;
        if (kind == "folio") {
            w().Projects().LoadProject(path);
            QCOMPARE(w().lvFolio->topLevelItemCount(), 2);
            editor = &page(TEditorPages::pgPlainText);
        } else {
            QVERIFY(doc().OpenDocument(path));
            editor = &page(w().Pages().Shown());
        }
        editor->SetText(bigText());
        doc().FModified = true;

        m_place->Break(fault);
        const qsizetype shown = modal().Shown.size();
        modal().Then(TScriptedModal::Ok());
        if (kind == "folio")
            showChapter(1);   // writes the shown chapter into the project file
        else
            run("actFileSave");
        expectOneWarningNaming(path, shown);
        QCOMPARE(testfiles::read(path), old);
        QVERIFY(doc().FModified);
        // Nothing of the text is lost: the editor still holds it, on the same chapter.
        QCOMPARE(editor->Text(), bigText());
        if (kind == "folio")
            QCOMPARE(w().Projects().FCurrentChapter, 0);

        m_place->Mend();
        run("actFileSave");
        QVERIFY(!doc().FModified);
        const QByteArray saved = testfiles::read(path);
        QVERIFY(saved != old);
        if (kind == "folio") {
            TBigIniFile ini{QString()};
            ini.LoadFromBytes(saved);
            QCOMPARE(ReadChapter(ini, kChapterA).Text, bigText());
        }
    }

    void settingsWrite_data()
    {
        QTest::addColumn<TFaultyPlace::Fault>("fault");
        QTest::newRow("disk full") << TFaultyPlace::Fault::Full;
        QTest::newRow("read-only folder") << TFaultyPlace::Fault::ReadOnly;
    }

    // The settings are written when the window closes: a failure is told once, the old file
    // stays whole.
    void settingsWrite()
    {
        QFETCH(TFaultyPlace::Fault, fault);
        m_fx = std::make_unique<TWindowFixture>();
        if (!makePlace(m_fx->Home.filePath("Wren"), fault))
            QSKIP("a read-only folder needs a mount or a user whom permissions stop");
        const QString cfg = m_fx->CfgPath();
        const QByteArray old = "[Foreign]\r\nkeep=" + QByteArray(200000, 'k') + "\r\n";
        QVERIFY(testfiles::write(cfg, old));
        m_fx->Start();
        modal().Shown.clear();

        m_place->Break(fault);
        modal().Then(TScriptedModal::Ok());
        w().close();
        QCOMPARE(modal().Shown.size(), 1);
        QVERIFY2(modal().Shown.first().Text.contains(cfg), qPrintable(modal().Shown.first().Text));
        QCOMPARE(testfiles::read(cfg), old);
        m_fx->Win.reset();
        m_fx->Finish();
    }
};

QTEST_MAIN(tst_SaveFaults)
#include "tst_SaveFaults.moc"
