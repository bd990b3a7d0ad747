// Bad luck while the window runs: files and folders taken away or spoilt behind it, a huge
// clipboard, a huge file. Each ends in a clear message or in the thing working, never in a
// crash, a hang or lost text.

#include "WindowFixture.h"
#include "FaultyPlace.h"
#include "DocumentController.h"
#include "OutputLog.h"
#include "ProjectController.h"
#include "ProjectEntries.h"
#include "SnipController.h"
#include "uBigIni.h"
#include "RichTextEdit.h"
#include "uEditorPage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QDir>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace penwell;

class tst_WindowFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    TfrmMain& w() { return *m_fx->Win; }
    TDocumentController& doc() { return w().Documents(); }
    TScriptedModal& modal() { return m_fx->Modal(); }
    TEditorPage& page(TEditorPages::Page p) { return w().Pages().Editor(p); }
    QString home(const QString& name) const { return m_fx->Home.filePath(name); }
    void run(const char* action)
    {
        w().tmrUpdateTimer();
        w().Action(QString::fromLatin1(action))->trigger();
    }
    // The dialogs shown since `from`, as their texts.
    QStringList shownSince(qsizetype from) const
    {
        QStringList texts;
        for (qsizetype i = from; i < m_fx->Modal().Shown.size(); ++i)
            texts << m_fx->Modal().Shown[i].Text;
        return texts;
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<TWindowFixture>();
        m_fx->Start();
        modal().Shown.clear();
    }
    void cleanup()
    {
        if (m_fx && m_fx->Win)
            m_fx->Finish();
        m_fx.reset();
    }

    // Garbage in the settings file is read as what little it says; the next write makes it a
    // good file again, and nothing asks or breaks on the way.
    void settingsReplacedByGarbage()
    {
        QByteArray garbage(256 * 1024, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (char& c : garbage)
            c = char(random.bounded(256));
        garbage += "\r\n[Penwell\r\n=\r\n[]\r\n\0\0\0[Recent Files]\r\nCount=-5\r\n1=";
        QVERIFY(testfiles::write(m_fx->CfgPath(), garbage));

        const QString a = m_fx->File("a.txt", "alpha\n");
        QVERIFY(doc().OpenDocument(a));
        run("actSettingsWordWrap");
        w().tmrUpdateTimer();
        QCOMPARE(page(TEditorPages::pgPlainText).Text(), QString("alpha\n"));
        QVERIFY(modal().Shown.isEmpty());
        w().close();
        m_fx->Win.reset();

        // The window starts again on what the last write left.
        if (!QFile::exists(DataFileBesideExecutable(QStringLiteral(".dict"))))
            m_fx->ExpectWarning(QStringLiteral("Dictionary Missing"));
        m_fx->ExpectQuestion(QStringLiteral("Open last opened file?\n\r") + QFileInfo(a).fileName(), mrNo);
        m_fx->Win = std::make_unique<TfrmMain>(m_fx->Desk->Platform, QStringList{});
        w().show();
        w().popOpenMRUPopup();
        QMenu* recent = w().Popup("popOpenMRU");
        QVERIFY(!recent->actions().isEmpty());
        QCOMPARE(recent->actions().first()->text(), a);
    }

    // The snippet folder deleted behind the list: using a listed snippet inserts nothing and
    // takes the row away.
    void snippetFolderDeleted()
    {
        TSnipController& snips = w().Snips();
        QDir().mkpath(snips.FSnipsFolder);
        QVERIFY(testfiles::write(snips.FSnipsFolder + "greeting.snp", "Hello"));
        snips.FillSnipList();
        QCOMPARE(w().lvSnips->topLevelItemCount(), 1);

        QVERIFY(QDir(snips.FSnipsFolder).removeRecursively());
        page(TEditorPages::pgPlainText).SetText("before");
        w().lvSnips->topLevelItem(0)->setSelected(true);
        snips.lvSnipsDblClick();
        QCOMPARE(page(TEditorPages::pgPlainText).Text(), QString("before"));
        QCOMPARE(w().lvSnips->topLevelItemCount(), 0);
        QVERIFY(modal().Shown.isEmpty());
    }

    // A project file that cannot be written: a message naming it, the old file whole, the
    // project still marked as changed.
    void projectFileReadOnly()
    {
        TFaultyPlace place(home("projects"));
        if (!place.CanBe(TFaultyPlace::Fault::ReadOnly))
            QSKIP("a read-only folder needs a mount or a user whom permissions stop");
        TProjectController& pj = w().Projects();
        const QString project = place.Path("p.Penwell");
        modal().Then(TScriptedModal::PickFile(project));
        run("actProjectSaveAs");
        const QByteArray old = testfiles::read(project);
        QVERIFY(!old.isEmpty());

        modal().Then(TScriptedModal::PickFile(m_fx->File("a.txt", "alpha\n")));
        run("actProjectAdd");
        QVERIFY(pj.FProjectModified);
        place.Break(TFaultyPlace::Fault::ReadOnly);
        const qsizetype shown = modal().Shown.size();
        modal().Then(TScriptedModal::Ok());
        run("actProjectSave");
        const QStringList told = shownSince(shown);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(project), qPrintable(told.first()));
        QCOMPARE(testfiles::read(project), old);
        QVERIFY(pj.FProjectModified);

        place.Mend();
        run("actProjectSave");
        QVERIFY(!pj.FProjectModified);
        QVERIFY(testfiles::read(project) != old);
    }

    // The document's folder removed behind it: Save says so and keeps the text; auto-save
    // only logs it; Save As elsewhere then works.
    void documentFolderRemoved()
    {
        QDir().mkpath(home("gone"));
        const QString path = m_fx->File("gone/doc.txt", "old\n");
        QVERIFY(doc().OpenDocument(path));
        page(TEditorPages::pgPlainText).SetText("typed after the folder went\n");
        doc().FModified = true;
        QVERIFY(QDir(home("gone")).removeRecursively());

        modal().Then(TScriptedModal::Ok());
        run("actFileSave");
        QStringList told = shownSince(0);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(path), qPrintable(told.first()));
        QVERIFY(doc().FModified);

        QVERIFY(!doc().SaveDocument(path, TDocumentController::TSaveMode::Auto));
        QCOMPARE(shownSince(1), QStringList());
        QVERIFY(w().OutputLog().Lines().join('\n').contains(path));
        QVERIFY(doc().FModified);

        const QString elsewhere = home("kept.txt");
        modal().Then(TScriptedModal::PickFile(elsewhere));
        run("actFileSaveAs");
        QVERIFY(!doc().FModified);
        QCOMPARE(testfiles::read(elsewhere), QByteArray("typed after the folder went\n"));
    }

    void clipboardHolds100MB_data()
    {
        QTest::addColumn<TEditorPages::Page>("target");
        QTest::newRow("memo") << TEditorPages::pgPlainText;
        QTest::newRow("source") << TEditorPages::pgCodeEditor;
    }

    // 100 MB pasted arrives whole.
    void clipboardHolds100MB()
    {
        QFETCH(TEditorPages::Page, target);
        QString big;
        big.reserve(100 << 20);
        for (int i = 0; big.size() < (100 << 20); ++i)
            big += QStringLiteral("pasted line %1 of a hundred megabytes\n").arg(i);
        QApplication::clipboard()->setText(big);
        w().Pages().Show(target);
        page(target).SetText("[]");
        page(target).SetSelStart(1);
        page(target).Paste();
        const QString text = page(target).Text();
        QCOMPARE(text.size(), big.size() + 2);
        QVERIFY(text.startsWith("[pasted line 0 ") && text.endsWith("\n]"));
        QApplication::clipboard()->clear();
        page(target).Clear();
    }

    // The rich page lays out every character: a paste that would hold the window for minutes
    // is refused with the reason, a large one goes in.
    void clipboardTooLargeForRichText()
    {
        TEditorPage& rich = page(TEditorPages::pgRTFEditor);
        w().Pages().Show(TEditorPages::pgRTFEditor);
        rich.SetText("kept");
        QApplication::clipboard()->setText(QString(kLargestRichPaste + 1, QLatin1Char('x')));
        modal().Then(TScriptedModal::Ok());
        QTest::keyClick(w().Pages().rtfEdit, Qt::Key_V, Qt::ControlModifier);   // the widget's own key
        const QStringList told = shownSince(0);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith("That is too much text to paste into a rich text document (10,485,761 "),
                 qPrintable(told.first()));
        QCOMPARE(rich.Text(), QString("kept"));

        QApplication::clipboard()->setText(QString(200000, QLatin1Char('y')));
        rich.SetSelStart(4);
        rich.Paste();
        QCOMPARE(rich.Text().size(), 200004);
        QApplication::clipboard()->clear();
    }

    // A gigabyte file is refused at once with the reason; the document shown stays.
    void gigabyteFile()
    {
        const QString huge = home("huge.log");
        {
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(1) << 30));   // sparse: no gigabyte written to the disk
        }
        const QString a = m_fx->File("a.txt", "alpha\n");
        QVERIFY(doc().OpenDocument(a));
        modal().Then(TScriptedModal::Ok());
        QVERIFY(!doc().OpenDocument(huge));
        const QStringList told = shownSince(0);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith("This file is too large for Penwell to open (1.0 GB") &&
                     told.first().contains(huge),
                 qPrintable(told.first()));
        QCOMPARE(doc().FFileName, a);
        QCOMPARE(page(TEditorPages::pgPlainText).Text(), QString("alpha\n"));
    }
};

QTEST_MAIN(tst_WindowFaults)
#include "tst_WindowFaults.moc"
