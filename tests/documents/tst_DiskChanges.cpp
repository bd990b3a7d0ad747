// A document whose file is changed, replaced, deleted or moved behind the window: the user is
// asked on return, once per change, and a save never writes over such a file unasked.

#include "Waits.h"
#include "WindowFixture.h"
#include "DiskWatch.h"
#include "DocumentController.h"
#include "uEditorPage.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QListWidget>
#include <QtTest>

#include <memory>

using namespace penwell;

namespace {

QString changedQuestion(const QString& path)
{
    return "This file has been changed by another program. Read it again?\n\r" + path;
}

QString changedModifiedQuestion(const QString& path)
{
    return "This file has been changed by another program. Read it again and lose the changes not saved here?\n\r" +
           path;
}

QString overwriteQuestion(const QString& path)
{
    return "This file has been changed by another program since Penwell read or saved it. "
           "Write this document over it?\n\r" + path;
}

QString goneWarning(const QString& path)
{
    return "This file has been deleted or moved by another program. The document stays open, marked as modified: "
           "save it to keep it.\n\r" + path;
}

} // namespace

class tst_DiskChanges : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    TfrmMain& w() { return *m_fx->Win; }
    TDocumentController& doc() { return m_fx->Win->Documents(); }
    TScriptedModal& modal() { return m_fx->Modal(); }
    TEditorPage& memo() { return w().Pages().Editor(TEditorPages::pgPlainText); }
    QString open(const QString& name, const QByteArray& bytes)
    {
        const QString p = m_fx->File(name, bytes);
        if (!doc().OpenDocument(p))
            return {};
        return p;
    }
    void type(const QString& text)
    {
        memo().SetSelStart(0);
        memo().SetSelText(text);
    }
    // The window comes back to the front, as the window system tells it, and every question
    // that brings is answered.
    void activate()
    {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(&w(), &activation);
        QTRY_COMPARE_WITH_TIMEOUT(modal().Pending(), 0, testwaits::kEventMs);
        QCoreApplication::processEvents();
    }
    int questions() const { return int(m_fx->Modal().Shown.size()); }

private slots:
    void init();
    void cleanup();
    void reloadOrKeep_data();
    void reloadOrKeep();
    void keptChangeIsGuardedOnSave();
    void goneFile_data();
    void goneFile();
    void ownWritesAskNothing();
    void autoSaveLeavesAChangedFileAlone();
    void noQuestionWhileADialogIsOpen();
    void stampTellsChanges();
};

void tst_DiskChanges::init()
{
    m_fx = std::make_unique<TWindowFixture>();
    m_fx->Start();
    modal().Shown.clear();
}

void tst_DiskChanges::cleanup()
{
    m_fx->Finish();
    m_fx.reset();
}

// Written in place or replaced by a new file under the same name; the document unmodified or
// modified; reloaded or kept. Each change is asked about once.
void tst_DiskChanges::reloadOrKeep_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::newRow("written, reload") << false << false << mrYes;
    QTest::newRow("written, keep") << false << false << mrNo;
    QTest::newRow("replaced, reload") << true << false << mrYes;
    QTest::newRow("replaced, closed question keeps") << true << false << mrCancel;
    QTest::newRow("modified, reload") << false << true << mrYes;
    QTest::newRow("modified, keep") << false << true << mrNo;
}

void tst_DiskChanges::reloadOrKeep()
{
    QFETCH(bool, replace);
    QFETCH(bool, modified);
    QFETCH(int, answer);
    const QString p = open("a.txt", "one\n");
    QVERIFY(!p.isEmpty());
    if (modified) {
        type("mine ");
        QVERIFY(doc().FModified);
    }
    const QString before = memo().Text();

    if (replace) {
        const QString other = m_fx->File("a.new", "two\n");
        QVERIFY(QFile::remove(p));
        QVERIFY(QFile::rename(other, p));
    } else {
        QVERIFY(testfiles::write(p, "two, longer\n"));
    }
    const QByteArray onDisk = testfiles::read(p);
    m_fx->ExpectQuestion(modified ? changedModifiedQuestion(p) : changedQuestion(p), answer);
    activate();
    QCOMPARE(questions(), 1);
    if (answer == mrYes) {
        QCOMPARE(memo().Text().toUtf8(), onDisk);
        QVERIFY(!doc().FModified);
    } else {
        QCOMPARE(memo().Text(), before);
        QCOMPARE(doc().FModified, modified);
    }
    QCOMPARE(doc().FFileName, p);

    // The same change is not asked about again; the next one is.
    activate();
    QCOMPARE(questions(), 1);
    QVERIFY(testfiles::write(p, "three, longer still\n"));
    m_fx->ExpectQuestion(doc().FModified ? changedModifiedQuestion(p) : changedQuestion(p), mrNo);
    activate();
    QCOMPARE(questions(), 2);
}

void tst_DiskChanges::keptChangeIsGuardedOnSave()
{
    const QString p = open("a.txt", "one\n");
    QVERIFY(testfiles::write(p, "theirs\n"));
    m_fx->ExpectQuestion(changedQuestion(p), mrNo);
    activate();
    type("mine ");

    m_fx->ExpectQuestion(overwriteQuestion(p), mrNo);
    w().Action("actFileSave")->trigger();
    QCOMPARE(testfiles::read(p), QByteArray("theirs\n"));
    QVERIFY(doc().FModified);

    m_fx->ExpectQuestion(overwriteQuestion(p), mrYes);
    w().Action("actFileSave")->trigger();
    QCOMPARE(testfiles::read(p), QByteArray("mine one\n"));
    QVERIFY(!doc().FModified);

    // Written by Penwell: neither the next save nor the return to the window asks.
    type("more ");
    w().Action("actFileSave")->trigger();
    QCOMPARE(testfiles::read(p), QByteArray("more mine one\n"));
    activate();
    QCOMPARE(questions(), 3);
}

void tst_DiskChanges::goneFile_data()
{
    QTest::addColumn<bool>("moved");
    QTest::newRow("deleted") << false;
    QTest::newRow("moved") << true;
}

// A file that is gone is never closed silently: the text stays, marked modified, and a save
// writes it again without another question.
void tst_DiskChanges::goneFile()
{
    QFETCH(bool, moved);
    const QString p = open("a.txt", "one\n");
    QVERIFY(moved ? QFile::rename(p, m_fx->Home.filePath("elsewhere.txt")) : QFile::remove(p));
    m_fx->ExpectWarning(goneWarning(p));
    activate();
    QCOMPARE(memo().Text(), QString("one\n"));
    QCOMPARE(doc().FFileName, p);
    QVERIFY(doc().FModified);
    activate();
    QCOMPARE(questions(), 1);

    w().Action("actFileSave")->trigger();
    QCOMPARE(testfiles::read(p), QByteArray("one\n"));
    QVERIFY(!doc().FModified);
    activate();
    QCOMPARE(questions(), 1);

    // Back again, from someone else: a change like any other.
    QVERIFY(testfiles::write(p, "theirs\n"));
    m_fx->ExpectQuestion(changedQuestion(p), mrYes);
    activate();
    QCOMPARE(memo().Text(), QString("theirs\n"));
}

// Penwell's own writes, through a save, an auto-save, a section or an entry switch, are not changes;
// the watcher that sees them while the window is active asks nothing either.
void tst_DiskChanges::ownWritesAskNothing()
{
    const QString p = open("a.txt", "one\n");
    type("mine ");
    w().Action("actFileSave")->trigger();
    type("auto ");
    w().tmrAutoSaveTimer();
    QCOMPARE(testfiles::read(p), QByteArray("auto mine one\n"));
    activate();

    const QString s = m_fx->File("s.stxt", "[Section_A]\r\nCount=1\r\n1=alpha\r\n\r\n[Section_B]\r\nCount=1\r\n"
                                           "1=beta\r\n\r\n[Sections]\r\nCount=2\r\n1=A\r\n2=B\r\n\r\n");
    QVERIFY(doc().OpenDocument(s));
    const QByteArray loaded = testfiles::read(s);
    w().Pages().Editor(TEditorPages::pgCTDEditor).SetSelStart(0);
    w().Pages().Editor(TEditorPages::pgCTDEditor).SetSelText("new ");
    w().Pages().lbSections->setCurrentRow(1);
    QVERIFY(testfiles::read(s) != loaded);   // the switch wrote the section
    activate();

    const QString b = m_fx->File("b.wgBoiler", "[Boilers]\r\nCount=2\r\n1=A\r\n2=B\r\n\r\n[Plate_A]\r\nCount=1\r\n"
                                               "1=VAR0=a\r\n\r\n[Plate_B]\r\nCount=1\r\n1=VAR0=b\r\n\r\n");
    QVERIFY(doc().OpenDocument(b));
    w().Pages().Editor(TEditorPages::pgBoiler).SetText("VAR0=mine");
    w().Pages().lbBoiler->setCurrentRow(1);
    QVERIFY(testfiles::read(b).contains("VAR0=mine"));   // the switch wrote the entry
    activate();
    QTest::qWait(500);   // the watcher's look, too
    QCOMPARE(questions(), 0);
}

void tst_DiskChanges::autoSaveLeavesAChangedFileAlone()
{
    const QString p = open("a.txt", "one\n");
    type("mine ");
    QVERIFY(testfiles::write(p, "theirs\n"));
    w().tmrAutoSaveTimer();
    w().tmrAutoSaveTimer();
    QCOMPARE(testfiles::read(p), QByteArray("theirs\n"));
    QVERIFY(doc().FModified);
    int told = 0;
    for (int i = 0; i < w().lbOutput->count(); ++i)
        told += w().lbOutput->item(i)->text().endsWith(
            "a.txt has been changed by another program; it is not auto-saved until you save it or read it again.");
    QCOMPARE(told, 1);
    m_fx->ExpectQuestion(changedModifiedQuestion(p), mrNo);
    activate();
}

// A change met while another dialog is open, or while Penwell saves, waits until it is done.
void tst_DiskChanges::noQuestionWhileADialogIsOpen()
{
    const QString p = open("a.txt", "one\n");
    QVERIFY(testfiles::write(p, "theirs\n"));
    int shownInside = -1;
    modal().Expect<QFileDialog>([&](QFileDialog& dialog) {
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        doc().WindowActivated();
        QTest::qWait(50);
        doc().CheckDisk();
        shownInside = questions();
        dialog.hide();
        return int(QDialog::Rejected);
    });
    m_fx->ExpectQuestion(changedQuestion(p), mrYes);
    w().Action("actFileOpen")->trigger();
    QCOMPARE(shownInside, 1);   // only the file dialog itself
    QTRY_COMPARE_WITH_TIMEOUT(modal().Pending(), 0, testwaits::kEventMs);
    QCOMPARE(memo().Text(), QString("theirs\n"));

    // Nor while Penwell is saving: here a save's own question is open.
    const QString r = m_fx->File("bad.rtf", "{\\rtf1 half a document {\\b bold");
    m_fx->ExpectWarning("Unable to open - " + r);
    QVERIFY(doc().OpenDocument(r));
    QVERIFY(testfiles::write(r, "{\\rtf1 theirs}"));
    modal().Expect<TfrmAsk>([&](TfrmAsk&) {
        shownInside = questions();
        doc().CheckDisk();
        shownInside = questions() - shownInside;
        return mrNo;
    });
    m_fx->ExpectQuestion(changedQuestion(r), mrNo);
    w().Action("actFileSave")->trigger();
    QCOMPARE(shownInside, 0);
    QTRY_COMPARE_WITH_TIMEOUT(modal().Pending(), 0, testwaits::kEventMs);
}

// The stamp alone decides: the same size written within the same clock tick still differs by
// identity when the file is replaced, and a look at an untouched file finds nothing.
void tst_DiskChanges::stampTellsChanges()
{
    QTemporaryDir dir;
    const QString p = dir.filePath("x.txt");
    QVERIFY(testfiles::write(p, "abc"));
    TDiskWatch watch;
    watch.Stamp(p);
    QVERIFY(watch.Unchanged());
    QCOMPARE(watch.Unasked(), TDiskWatch::TChange::None);

    QVERIFY(testfiles::write(dir.filePath("y.txt"), "xyz"));
    QVERIFY(QFile::remove(p));
    QVERIFY(QFile::rename(dir.filePath("y.txt"), p));
    QVERIFY(!watch.Unchanged());
    QCOMPARE(watch.Unasked(), TDiskWatch::TChange::Changed);
    watch.MarkAsked();
    QCOMPARE(watch.Unasked(), TDiskWatch::TChange::None);
    QVERIFY(!watch.Unchanged());   // asked, but still not what Penwell wrote

    QVERIFY(QFile::remove(p));
    QCOMPARE(watch.Unasked(), TDiskWatch::TChange::Gone);
    QVERIFY(!DiskStampOf(p).Exists);
}

QTEST_MAIN(tst_DiskChanges)
#include "tst_DiskChanges.moc"
