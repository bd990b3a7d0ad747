// Search and browse through the real window: the project search and its messages, the
// document search, the folder search on its thread with progress and cancel, opening a hit
// with the occurrence selected, and the browser opening a file and following the document.

#include "Waits.h"
#include "WindowFixture.h"
#include "ProjectController.h"
#include "ProjectEntries.h"
#include "SearchController.h"
#include "uEditorPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace penwell;

// Each test writes its own files under the fixture's home folder, fills in the window's controls,
// presses Return or calls a handler, and compares the lists, the editor and the status label.
// init() builds a new window for every test and cleanup() drops it. Dialogs run inside the call
// that opens them, so their answers are queued beforehand. A folder search outlives the key press,
// so a test waits on searching() before it reads the rows. Positions in both lists count UTF-8
// bytes, with a line break as two, from 0 in the project list and from 1 in the folder list.
class tst_SearchWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;
    // The helpers go through m_fx on each call, so they work only between init() and cleanup().
    TfrmMain& w() { return *m_fx->Win; }
    TScriptedModal& modal() { return m_fx->Modal(); }
    TSearchController& search() { return w().Search(); }
    TEditorPage& memo() { return w().Pages().Editor(TEditorPages::pgPlainText); }

    // Gives each row as file@position:term. The folder is cut off so that the expected values need
    // no full path. The term is the one typed, not the text found: a hit on ABC still reads abc.
    static QStringList rows(QTreeWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = list->topLevelItem(i);
            out << QFileInfo(r->text(0)).fileName() + "@" + r->text(1) + ":" + r->text(2);
        }
        return out;
    }
    // Sets the project's name and entries directly; no project file is written or loaded. The
    // extension in `name` matters, since a .folio project is refused by the search.
    void projectOf(const QStringList& entries, const QString& name = QStringLiteral("p.penwell"))
    {
        w().Projects().FProjectFile = m_fx->Home.filePath(name);
        w().Projects().Entries().SetPaths(entries);
    }
    // Index 1 searches the project, index 0 the open document. The search is done when keyClick()
    // returns, so the rows can be compared at once.
    void projectSearch(const QString& term, bool ignoreCase)
    {
        w().txtSimpleSearch->setText(term);
        w().cboSearchOptions->setCurrentIndex(1);
        w().chkIgnoreCase->setChecked(ignoreCase);
        QTest::keyClick(w().txtSimpleSearch, Qt::Key_Return);
    }
    // Only starts the search. The ignore-case box is left as it stands, so a test that depends on
    // it has to set it first.
    void folderSearch(const QString& folder, const QString& term, bool recurse = true)
    {
        w().deGlobalSearch->setText(folder);
        w().txtGlobalFind->setText(term);
        w().chkGlobalRecurse->setChecked(recurse);
        QTest::keyClick(w().txtGlobalFind, Qt::Key_Return);
    }
    bool searching() { return search().FolderSearch().Running(); }

private slots:
    void init()
    {
        m_fx = std::make_unique<TWindowFixture>();
        m_fx->Start();
        // Once stopped, the timer cannot fire while a QTRY macro runs the event loop.
        w().tmrUpdate->stop();
    }
    void cleanup()
    {
        // Finish() needs the fixture, so it comes before the pointer is dropped. QtTest calls
        // cleanup() after a failed test as well.
        m_fx->Finish();
        m_fx.reset();
    }

    void projectSearchListsEveryPlainTextEntry();
    void projectSearchMessages();
    void documentSearchRunsFindAgain();
    void folderSearchStreamsIntoTheList();
    void folderSearchCancelAndReplace();
    void openingAHitSelectsTheOccurrence();
    void browserOpensAndFollows();
};

void tst_SearchWindow::projectSearchListsEveryPlainTextEntry()
{
    const QString a = m_fx->File("a.txt", "abc\nxabc");
    // Holds the term and still gives no row: the Markdown entry is not searched.
    const QString md = m_fx->File("b.md", "abc");
    const QString c = m_fx->File("c.c", "ABC");
    const QString gone = m_fx->Home.filePath("gone.txt");
    // The literal is split because a, b and c are hex digits and would be read as part of the \xa9
    // escape.
    const QString p = m_fx->File("d.p", "\xc3\xa9" "abc");
    projectOf({a, md, gone, c, p});
    projectSearch("abc", false);
    // In a.txt abc takes 0 to 2, the line break 3 and 4, and x 5, so the second hit is at 6. In
    // d.p the two bytes of the accented letter put the hit at 2.
    QCOMPARE(rows(w().lvSearch), (QStringList{"a.txt@0:abc", "a.txt@6:abc", "d.p@2:abc"}));
    // The entry that could not be read is told in the log, and the search went on past it.
    QVERIFY(w().lbOutput->item(0)->text().contains("Unable to search - " + gone));

    projectSearch("abc", true);
    QCOMPARE(rows(w().lvSearch), (QStringList{"a.txt@0:abc", "a.txt@6:abc", "c.c@0:abc", "d.p@2:abc"}));
    // A click on the "Pos" header sorts by number.
    w().lvSearch->sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(rows(w().lvSearch).first(), "a.txt@6:abc");

    // Two letters a in four: three overlapping hits.
    projectOf({m_fx->File("four.txt", "aaaa")});
    // The hits start at 0, 1 and 2. A search that went on behind the end of each hit would find
    // only two.
    projectSearch("aa", false);
    QCOMPARE(w().lvSearch->topLevelItemCount(), 3);
    // An empty term still clears the rows of the search before it, unlike in the folder search.
    projectSearch("", false);
    QCOMPARE(w().lvSearch->topLevelItemCount(), 0);
}

void tst_SearchWindow::projectSearchMessages()
{
    // This row stands for earlier results: neither refused search may clear it.
    w().lvSearch->addTopLevelItem(new QTreeWidgetItem(QStringList{"kept"}));
    m_fx->ExpectWarning("There is no current project!");
    projectSearch("x", false);
    projectOf({}, "f.folio");
    m_fx->ExpectWarning("Searching Chapters is not at this time supported!");
    projectSearch("x", false);
    QCOMPARE(w().lvSearch->topLevelItemCount(), 1);
    w().Projects().FProjectFile.clear();
}

void tst_SearchWindow::documentSearchRunsFindAgain()
{
    QVERIFY(w().Documents().OpenDocument(m_fx->File("doc.txt", "one two one")));
    // From 1 the first "one", at 0, is already passed, so the next match is the one at 8.
    memo().SetSelStart(1);
    w().txtSimpleSearch->setText("one");
    w().cboSearchOptions->setCurrentIndex(0);
    w().chkIgnoreCase->setChecked(true);
    QTest::keyClick(w().txtSimpleSearch, Qt::Key_Return);
    QCOMPARE(memo().SelStart(), 8);
    QCOMPARE(memo().SelText(), "one");
    QCOMPARE(w().lvSearch->topLevelItemCount(), 0);
}

void tst_SearchWindow::folderSearchStreamsIntoTheList()
{
    const QString root = m_fx->Home.filePath("tree");
    QDir().mkpath(root + "/sub");
    testfiles::write(root + "/one.txt", "find me\n");
    testfiles::write(root + "/sub/two.ini", "x\r\nFIND ME");
    testfiles::write(root + "/sub/three.md", "find me");
    folderSearch(root, "  find  ", true);
    // Checked before any wait, while the search started by the key press still counts as running.
    QVERIFY(searching());
    QTRY_VERIFY_WITH_TIMEOUT(!searching(), testwaits::kEventMs);
    // The blanks around the term were trimmed, and FIND ME is left out because case still counts
    // here.
    QCOMPARE(rows(w().lvGlobalSearch), (QStringList{"one.txt@1:find"}));
    w().chkGlobalIgnoreCase->setChecked(true);
    folderSearch(root, "find", true);
    QTRY_VERIFY_WITH_TIMEOUT(!searching(), testwaits::kEventMs);
    // In two.ini x, CR and LF take positions 1 to 3, so the hit is at 4. The .md file is neither
    // listed nor counted among the two files below.
    QCOMPARE(rows(w().lvGlobalSearch), (QStringList{"one.txt@1:find", "two.ini@4:find"}));
    QCOMPARE(search().lblGlobalProgress->text(), "2 files searched, 2 hits");
    // isHidden() reports the button's own state, whether or not the window or tab around it is
    // showing.
    QVERIFY(search().btnGlobalCancel->isHidden());

    // Not recursive: the top folder only. An empty term or a missing folder: nothing happens.
    folderSearch(root, "find", false);
    QTRY_VERIFY_WITH_TIMEOUT(!searching(), testwaits::kEventMs);
    QCOMPARE(rows(w().lvGlobalSearch), (QStringList{"one.txt@1:find"}));
    folderSearch(root, "   ");
    folderSearch(root + "/nowhere", "find");
    QVERIFY(!searching());
    // The one row left from the search before shows that neither call cleared the list.
    QCOMPARE(w().lvGlobalSearch->topLevelItemCount(), 1);
    QCOMPARE(w().lvSearch->topLevelItemCount(), 0);

    // The folder box's button: the folder chosen in the dialog, with a trailing separator.
    modal().Then([&](QDialog& d) {
        // Any other dialog is rejected, so the folder box keeps its old text and the comparison at
        // the end fails.
        if (d.windowTitle() != "Select Directory To Search")
            return int(QDialog::Rejected);
        return TScriptedModal::PickFile(root + "/sub")(d);
    });
    w().deGlobalSearch->actions().first()->trigger();
    QCOMPARE(w().deGlobalSearch->text(), root + "/sub/");
}

void tst_SearchWindow::folderSearchCancelAndReplace()
{
    const QString root = m_fx->Home.filePath("big");
    // Makes 40 x 25 = 1000 files, each with 4000 hits for q and one for zebra. The size keeps the
    // first search busy long enough to be cancelled or replaced.
    for (int d = 0; d < 40; ++d) {
        QDir().mkpath(root + QStringLiteral("/d%1").arg(d));
        for (int f = 0; f < 25; ++f)
            testfiles::write(root + QStringLiteral("/d%1/f%2.txt").arg(d).arg(f), QByteArray(4000, 'q') + " zebra\n");
    }
    folderSearch(root, "q");
    QVERIFY(!search().btnGlobalCancel->isHidden());
    search().btnGlobalCancel->click();
    QTRY_VERIFY_WITH_TIMEOUT(!searching(), testwaits::kEventMs);
    QVERIFY(search().lblGlobalProgress->text().endsWith("(cancelled)"));
    // A full run would list 4,000,000 rows, so fewer means that the search stopped early.
    QVERIFY(w().lvGlobalSearch->topLevelItemCount() < 1000 * 4000);

    // A second search while one runs: only the second one's hits are listed.
    folderSearch(root, "q");
    // Started without waiting for the search for q, so that one is replaced while it runs.
    folderSearch(root, "zebra");
    QTRY_VERIFY_WITH_TIMEOUT(!searching(), testwaits::kEventMs);
    // One zebra per file makes exactly 1000, so a single late row from the search for q would
    // break the count.
    QCOMPARE(w().lvGlobalSearch->topLevelItemCount(), 1000);
    QCOMPARE(w().lvGlobalSearch->topLevelItem(0)->text(2), "zebra");
    QCOMPARE(search().lblGlobalProgress->text(), "1000 files searched, 1000 hits");
}

void tst_SearchWindow::openingAHitSelectsTheOccurrence()
{
    const QString root = m_fx->Home.filePath("hits");
    QDir().mkpath(root);
    const QString file = root + "/notes.txt";
    testfiles::write(file, "h\xc3\xa9llo w\xc3\xb6rld\n\xc3\xa7\xc3\xa0 \xf0\x9f\x98\x80 TARGET end\n");
    w().chkGlobalIgnoreCase->setChecked(true);
    folderSearch(root, "target");
    QTRY_VERIFY_WITH_TIMEOUT(!searching(), testwaits::kEventMs);
    // The first line is 13 bytes and its break counts as two, which makes 15. The two accented
    // letters and a blank add 5, the emoji 4 and the next blank 1, so 25 bytes come before TARGET.
    QCOMPARE(rows(w().lvGlobalSearch), (QStringList{"notes.txt@26:target"}));

    // The shown document has changes: the question comes first.
    w().Documents().FModified = true;
    m_fx->ExpectQuestion("File has been modified, save first?", 7);
    // The handler takes no argument, so the row has to be selected before the call.
    w().lvGlobalSearch->topLevelItem(0)->setSelected(true);
    search().lvGlobalSearchDblClick();
    QCOMPARE(w().Documents().FFileName, file);
    QCOMPARE(memo().SelText(), "TARGET");
    // Guards the step from bytes to characters: with accented letters and an emoji before the hit,
    // a byte offset used as it is would select the wrong text.
    QCOMPARE(memo().Text().mid(memo().SelStart(), 6), "TARGET");

    // From the project list, where the position counts from 0.
    projectOf({file});
    projectSearch("w\xc3\xb6rld", false);
    // One byte for h, two for the accented letter, three for llo and one for the blank put the hit
    // at 7.
    QCOMPARE(rows(w().lvSearch), (QStringList{"notes.txt@7:w\xc3\xb6rld"}));
    w().lvSearch->topLevelItem(0)->setSelected(true);
    search().lvSearchDblClick();
    QCOMPARE(memo().SelText(), QString::fromUtf8("w\xc3\xb6rld"));
}

void tst_SearchWindow::browserOpensAndFollows()
{
    const QString folder = m_fx->Home.filePath("browse");
    QDir().mkpath(folder + "/inner");
    const QString doc = folder + "/shown.txt";
    testfiles::write(doc, "text");
    testfiles::write(folder + "/Other.TXT", "x");
    testfiles::write(folder + "/skip.bin", "x");
    QVERIFY(w().Documents().OpenDocument(doc));
    // The tree and the folder search follow the opened document.
    QCOMPARE(w().deGlobalSearch->text(), folder + "/");
    QCOMPARE(search().BrowserFolder(), folder);
    auto* files = qobject_cast<QFileSystemModel*>(w().lvFiles->model());
    auto* folders = qobject_cast<QFileSystemModel*>(w().tvShell->model());
    QCOMPARE(folders->filePath(w().tvShell->currentIndex()), folder);
    // Reads the rows below the view's root, so it follows the folder and filter in force. Sorting
    // makes the result independent of the model's order; capitals come first, hence Other.TXT
    // before shown.txt.
    const auto listed = [&] {
        QStringList names;
        const QModelIndex root = w().lvFiles->rootIndex();
        for (int r = 0; r < files->rowCount(root); ++r)
            names << files->index(r, 0, root).data().toString();
        names.sort();
        return names;
    };
    // QFileSystemModel reads folders in the background, so the rows may not be there yet. The
    // folder inner is not among them, and .TXT passes the filter like .txt.
    QTRY_COMPARE_WITH_TIMEOUT(listed(), (QStringList{"Other.TXT", "shown.txt"}), testwaits::kEventMs);
    // The last filter entry lets skip.bin through as well.
    w().cboFilter->setCurrentIndex(w().cboFilter->count() - 1);
    QTRY_COMPARE_WITH_TIMEOUT(listed(), (QStringList{"Other.TXT", "shown.txt", "skip.bin"}), testwaits::kEventMs);

    // A double click opens the file, after the question about changes.
    w().lvFiles->setCurrentIndex(files->index(folder + "/Other.TXT"));
    w().Documents().FModified = true;
    m_fx->ExpectQuestion("File has been modified, save first?", 7);
    search().lvFilesDblClick();
    QCOMPARE(w().Documents().FFileName, folder + "/Other.TXT");

    // A click on a folder makes it the folder search's folder.
    QTRY_VERIFY_WITH_TIMEOUT(folders->index(folder + "/inner").isValid(), testwaits::kEventMs);
    // The handler is called directly below, so the current index must already be the clicked
    // folder.
    w().tvShell->setCurrentIndex(folders->index(folder + "/inner"));
    search().tvShellClick();
    QCOMPARE(w().deGlobalSearch->text(), folder + "/inner/");

    // Saved elsewhere, the tree follows.
    const QString other = m_fx->Home.filePath("saved");
    QDir().mkpath(other);
    QVERIFY(w().Documents().SaveDocument(other + "/copy.txt"));
    QCOMPARE(search().BrowserFolder(), other);
    QCOMPARE(w().deGlobalSearch->text(), other + "/");

    // A drive that cannot be browsed.
    w().cboDrives->addItem("/no/such/mount - Fixed Drive");
    w().cboDrives->setCurrentIndex(w().cboDrives->count() - 1);
    m_fx->ExpectWarning("Unable to browse to that drive!");
    search().cboDrivesChange();
    // The refused drive leaves the browser in the folder it showed before.
    QCOMPARE(search().BrowserFolder(), other);
}

QTEST_MAIN(tst_SearchWindow)
#include "tst_SearchWindow.moc"
