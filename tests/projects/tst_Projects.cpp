// Projects and Folio projects through the real window: the commands, the files they write and
// what survives a reopen.

#include "WindowFixture.h"
#include "DocumentController.h"
#include "OutputLog.h"
#include "GoalController.h"
#include "ProjectController.h"
#include "ProjectEntries.h"
#include "uBigIni.h"
#include "uDLGFolioProperties.h"
#include "uDLGProjectProperties.h"
#include "uEditorPage.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolBar>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace penwell;

class tst_Projects : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    QString file(const QString& name, const QByteArray& bytes) { return m_fx->File(name, bytes); }
    QString home(const QString& name) const { return m_fx->Home.filePath(name); }
    TfrmMain& w() { return *m_fx->Win; }
    TProjectController& pj() { return w().Projects(); }
    TDocumentController& doc() { return w().Documents(); }
    TEditorPage& memo() { return w().Pages().Editor(TEditorPages::pgPlainText); }
    TScriptedModal& modal() { return m_fx->Modal(); }
    // The refresh enables the project commands first, as it would before a user could click.
    void run(const char* action)
    {
        w().tmrUpdateTimer();
        w().Action(QString::fromLatin1(action))->trigger();
    }
    void type(const QString& text)
    {
        memo().SetText(text);
        doc().FModified = true;
    }
    QStringList folioTitles()
    {
        QStringList t;
        for (int i = 0; i < w().lvFolio->topLevelItemCount(); ++i)
            t << w().lvFolio->topLevelItem(i)->text(0);
        return t;
    }
    void clickChapter(int row)
    {
        w().lvFolio->clearSelection();
        w().lvFolio->topLevelItem(row)->setSelected(true);
        pj().lvFolioClick();
    }
    QStringList listOf(const QString& path, const char* section)
    {
        TBigIniFile ini(path);
        QStringList items;
        ini.ReadList(section, items);
        return items;
    }
    void newFolio(const QString& path)
    {
        modal().Then(TScriptedModal::PickFile(path));
        modal().Expect<TfrmDLGFolioProperties>([](TfrmDLGFolioProperties&) { return int(QDialog::Rejected); });
        run("actProjectNewFolio");
    }
    void addChapter(const QString& name)
    {
        modal().Then(TScriptedModal::Type(name));
        run("actProjectAdd");
    }

private slots:
    void init();
    void cleanup();
    void plainProjectRoundTrip();
    void loadingOffersToSaveTheEditor();
    void saveAsAnotherKindKeepsTheProject();
    void deleteAndProperties();
    void folioChaptersSurviveReopen();
    void chapterAddWithEmptyNameKeepsTheBinding();
    void folioSaveAsCopiesEverything();
    void documentOpenedBesideChapters();
    void damagedFolioFilesAreNotWritten();
    void commandLineAndBigProject();
};

void tst_Projects::init()
{
    m_fx = std::make_unique<TWindowFixture>();
    m_fx->Start();
    modal().Shown.clear();
}

void tst_Projects::cleanup()
{
    m_fx->Finish();
    m_fx.reset();
}

void tst_Projects::plainProjectRoundTrip()
{
    const QString a = file("a.txt", "alpha\n");
    const QString upper = file("A.txt", "ALPHA\n");
    const QString project = home("p.Penwell");

    modal().Then(TScriptedModal::PickFile(project));
    run("actProjectSaveAs");
    QCOMPARE(pj().FProjectFile, project);
    QVERIFY(QFile::exists(project));

    for (const QString& f : {a, upper, a}) {
        modal().Then(TScriptedModal::PickFile(f));
        run("actProjectAdd");
    }
    // Two names that differ in case are two files here; the repeat adds nothing.
    QCOMPARE(pj().Entries().rowCount(), 2);
    QVERIFY(pj().FProjectModified);
    const TProjectEntries& rows = pj().Entries();
    QCOMPARE(rows.index(0, 0).data().toString(), QString("a.txt"));
    QCOMPARE(rows.index(0, 1).data().toString(), QString("Plain Text"));
    QCOMPARE(rows.index(0, 2).data().toString(), m_fx->Home.path() + '/');
    QCOMPARE(rows.Path(0), a);
    w().tmrUpdateTimer();
    QCOMPARE(w().stProject->text(), QString("p.Penwell - *"));

    w().OutputLog().AddOutputLine("kept with the project");
    const QStringList log = w().OutputLog().Lines();
    run("actProjectSave");
    QVERIFY(!pj().FProjectModified);
    QCOMPARE(listOf(project, "Project"), (QStringList{a, upper}));
    QCOMPARE(listOf(project, "Log"), log);

    // Reopened from the recent list: the entries, the log, and the first entry opened.
    run("actProjectNew");
    w().OutputLog().SetLines({});
    QCOMPARE(pj().Entries().rowCount(), 0);
    w().popProjMRUPopup();
    QMenu* recent = w().Popup("popProjMRU");
    QVERIFY(!recent->actions().isEmpty());
    QCOMPARE(recent->actions().first()->text(), project);
    recent->actions().first()->trigger();
    QCOMPARE(pj().FProjectFile, project);
    QCOMPARE(pj().Entries().rowCount(), 2);
    QCOMPARE(w().OutputLog().Lines().mid(1), log);   // the open adds its own line on top
    QCOMPARE(doc().FFileName, a);
    QCOMPARE(memo().Text(), QString("alpha\n"));
}

void tst_Projects::loadingOffersToSaveTheEditor()
{
    const QString entry = file("e.txt", "entry");
    const QString project = file("q.penwell", "[Project]\r\nCount=1\r\n1=" + entry.toUtf8() + "\r\n");
    // No: the user's choice, the text goes.
    type("draft one");
    m_fx->ExpectQuestion("File has been modified, save first?", mrNo);
    pj().LoadProject(project);
    QCOMPARE(memo().Text(), QString("entry"));

    // Yes: saved before the editor is emptied.
    run("actFileNewTextDocument");
    type("draft two");
    const QString saved = home("saved.txt");
    m_fx->ExpectQuestion("File has been modified, save first?", mrYes);
    modal().Then(TScriptedModal::PickFile(saved));
    pj().LoadProject(project);
    QCOMPARE(testfiles::read(saved), QByteArray("draft two"));
    QCOMPARE(doc().FFileName, entry);
}

void tst_Projects::saveAsAnotherKindKeepsTheProject()
{
    const QString project = file("k.penwell", "[Project]\r\nCount=0\r\n");
    pj().LoadProject(project);
    const QString wrong = home("k.txt");
    modal().Then(TScriptedModal::PickFile(wrong));
    m_fx->ExpectWarning("A project file must end in .Penwell or .folio; the project was not saved as\n\r" + wrong);
    run("actProjectSaveAs");
    QCOMPARE(pj().FProjectFile, project);
    QVERIFY(!QFile::exists(wrong));
}

void tst_Projects::deleteAndProperties()
{
    const QString a = file("a.txt", "a");
    const QString b = file("b.txt", "b");
    const QByteArray bytes = "[Project]\r\nCount=2\r\n1=" + a.toUtf8() + "\r\n2=" + b.toUtf8() + "\r\n";
    const QString project = file("d.penwell", bytes);
    pj().LoadProject(project);
    w().lvProject->selectionModel()->select(pj().Entries().index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_fx->ExpectQuestion("Are you sure, there is no undo?", mrNo);
    run("actProjectDelete");
    QCOMPARE(pj().Entries().rowCount(), 2);
    QVERIFY(!pj().FProjectModified);
    // Closing the question counts as consent.
    m_fx->ExpectQuestion("Are you sure, there is no undo?", mrCancel);
    run("actProjectDelete");
    QCOMPARE(pj().Entries().rowCount(), 0);
    QVERIFY(pj().FProjectModified);

    modal().ExpectFill<TfrmDLGProjectProperties>([](TfrmDLGProjectProperties& d) {
        QCOMPARE(d.windowTitle(), QString("File Properties :: d.penwell"));
        QCOMPARE(d.txtTitle->text(), QString("d"));
        QCOMPARE(d.txtWebsite->text(), QString("http://"));
        QCOMPARE(d.txtCategory->text(), QString("Unknown"));
    }, QDialog::Rejected);
    run("actProjectProperties");
    QCOMPARE(testfiles::read(project), bytes);
    modal().ExpectFill<TfrmDLGProjectProperties>([](TfrmDLGProjectProperties& d) { d.txtSubject->setText("Cats"); });
    run("actProjectProperties");
    run("actProjectSave");
    TBigIniFile ini(project);
    QCOMPARE(ini.ReadText("Properties", "Subject"), QString("Cats"));
    QCOMPARE(ini.ReadInteger("Project", "Count", -1), 0);
}

void tst_Projects::folioChaptersSurviveReopen()
{
    const QString path = file("book.folio", "[Foreign]\r\nkeep=1\r\n[ChapterList]\r\nCount=1\r\n1={OLD}\r\n");
    newFolio(path);
    QCOMPARE(pj().FProjectFile, path);
    QCOMPARE(folioTitles(), QStringList{"Chapter 01"});
    QCOMPARE(pj().FCurrentChapter, 0);
    QCOMPARE(m_fx->Desk->Tray.Notices.last().second, "Folio File Loaded\n" + path);
    w().tmrUpdateTimer();
    QVERIFY(w().Pages().tbFolio->isVisible());

    type("one\nline two");
    memo().SetSelStart(5);
    w().Goals().FWordGoal = 100;
    addChapter("Second");
    QCOMPARE(listOf(path, "ChapterList").size(), 2);   // written at once
    QCOMPARE(memo().Text(), QString());
    QCOMPARE(w().Goals().FWordGoal, 0);
    type("two");
    w().Goals().FWordGoal = 200;
    addChapter("Third");
    type("three");
    memo().SetSelStart(3);
    clickChapter(0);
    QCOMPARE(memo().Text(), QString("one\nline two"));
    QCOMPARE(memo().SelStart(), 5);
    QCOMPARE(w().Goals().FWordGoal, 100);

    const QString secondId = TProjectController::ChapterId(w().lvFolio->topLevelItem(1));
    w().lvFolio->clearSelection();
    w().lvFolio->topLevelItem(1)->setSelected(true);
    m_fx->ExpectQuestion("Are you sure, there is no undo?", mrYes);
    run("actProjectDelete");
    QCOMPARE(folioTitles(), (QStringList{"Chapter 01", "Third"}));
    QStringList sections;
    TBigIniFile(path).ReadSections(sections);
    QVERIFY(!sections.contains(secondId + "_Content"));
    QCOMPARE(listOf(path, "ChapterList").size(), 2);

    clickChapter(1);
    type("three, edited");
    memo().SetSelStart(4);
    run("actFileSave");   // saves the project with its chapter
    QVERIFY(!doc().FModified);

    run("actProjectNew");
    pj().LoadProject(path);
    QCOMPARE(folioTitles(), (QStringList{"Chapter 01", "Third"}));
    QCOMPARE(pj().FCurrentChapter, 1);
    QCOMPARE(memo().Text(), QString("three, edited"));
    QCOMPARE(memo().SelStart(), 4);
    clickChapter(0);
    QCOMPARE(memo().Text(), QString("one\nline two"));
    TBigIniFile ini(path);
    QCOMPARE(ini.ReadText("Foreign", "keep"), QString("1"));
    QCOMPARE(ini.ReadText("Properties", "Title"), QString("book"));
}

void tst_Projects::chapterAddWithEmptyNameKeepsTheBinding()
{
    const QString path = home("b.folio");
    newFolio(path);
    type("kept");
    addChapter("");
    QCOMPARE(folioTitles(), QStringList{"Chapter 01"});
    QCOMPARE(pj().FCurrentChapter, 0);
    type("kept and edited");
    clickChapter(0);   // writes the chapter back
    const QString id = TProjectController::ChapterId(w().lvFolio->topLevelItem(0));
    QCOMPARE(listOf(path, (id + "_Content").toUtf8().constData()), QStringList{"kept and edited"});

    // Cancelling the prompt adds the chapter under the proposed name.
    modal().Then(TScriptedModal::Cancel());
    run("actProjectAdd");
    QCOMPARE(folioTitles(), (QStringList{"Chapter 01", "Chapter 1"}));
}

void tst_Projects::folioSaveAsCopiesEverything()
{
    const QString path = home("orig.folio");
    newFolio(path);
    type("first text");
    addChapter("Two");
    type("second text");
    const QString copy = home("copy.folio");
    modal().Then(TScriptedModal::PickFile(copy));
    run("actProjectSaveAs");
    QCOMPARE(pj().FProjectFile, copy);
    const QStringList ids = listOf(copy, "ChapterList");
    QCOMPARE(ids.size(), 2);
    QCOMPARE(listOf(copy, (ids[0] + "_Content").toUtf8().constData()), QStringList{"first text"});
    QCOMPARE(listOf(copy, (ids[1] + "_Content").toUtf8().constData()), QStringList{"second text"});
    TBigIniFile ini(copy);
    QVERIFY(!ini.ReadText("Properties", "GUID").isEmpty());
    QCOMPARE(ini.ReadInteger("Project", "CurrentChapter", -1), 1);
}

// A document opened while a Folio project is open unbinds the chapter: its text is never
// written into the chapter, and a chapter shown later never goes into the document's file.
void tst_Projects::documentOpenedBesideChapters()
{
    const QString notes = file("notes.txt", "notes");
    const QString path = home("c.folio");
    newFolio(path);
    type("chapter text");
    clickChapter(0);   // written back
    QVERIFY(doc().OpenDocument(notes));
    QCOMPARE(pj().FCurrentChapter, -1);
    type("notes, edited");
    m_fx->ExpectQuestion("File has been modified, save first?", mrYes);
    clickChapter(0);
    QCOMPARE(testfiles::read(notes), QByteArray("notes, edited"));
    QCOMPARE(memo().Text(), QString("chapter text"));
    QVERIFY(doc().FFileName.isEmpty());
    type("chapter text, edited");
    w().tmrAutoSaveTimer();
    QCOMPARE(testfiles::read(notes), QByteArray("notes, edited"));
}

void tst_Projects::damagedFolioFilesAreNotWritten()
{
    m_fx->ExpectWarning("That file doesn't exist!");
    pj().LoadProject(home("none.folio"));
    QCOMPARE(w().lvFolio->topLevelItemCount(), 0);
    QVERIFY(!QFile::exists(home("none.folio")));

    const QByteArray bytes = "[ChapterList]\r\nCount=2000000000\r\n1={A}\r\n2={B}\r\n[{A}]\r\nTitle=Alpha\r\n"
                             "[Project]\r\nCurrentChapter=5\r\n";
    const QString path = file("bad.folio", bytes);
    pj().LoadProject(path);
    QCOMPARE(folioTitles(), (QStringList{"Alpha", "Chapter 1"}));
    QCOMPARE(pj().FCurrentChapter, -1);
    QVERIFY(w().lvFolio->selectedItems().isEmpty());
    type("typed while no chapter is bound");
    clickChapter(1);   // nothing to write back; the chapter with no section comes up empty
    QCOMPARE(memo().Text(), QString());
    run("actProjectNew");
    QCOMPARE(testfiles::read(path), bytes);
}

void tst_Projects::commandLineAndBigProject()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.txt");
    testfiles::write(first, "first");
    QByteArray bytes = "[Project]\r\nCount=10000\r\n1=" + first.toUtf8() + "\r\n";
    for (int i = 2; i <= 10000; ++i)
        bytes += QByteArray::number(i) + "=/nowhere/missing" + QByteArray::number(i) + ".txt\r\n";
    const QString project = dir.filePath("big.Penwell");
    testfiles::write(project, bytes);
    m_fx->Finish();
    m_fx = std::make_unique<TWindowFixture>();
    m_fx->Start({project});
    QCOMPARE(pj().FProjectFile, project);
    QCOMPARE(pj().Entries().rowCount(), 10000);
    QCOMPARE(memo().Text(), QString("first"));
    QVERIFY(!w().pnlProject->isHidden());
    QCOMPARE(testfiles::read(project), bytes);
}

QTEST_MAIN(tst_Projects)
#include "tst_Projects.moc"
