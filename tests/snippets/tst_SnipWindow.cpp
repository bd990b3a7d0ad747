// Snippets through the real window: the list on its tab, insert, new from the selection, edit
// and delete, every dialog answered through the modal seam; and the editor dialog on its own.

#include "WindowFixture.h"
#include "EditorSetup.h"
#include "ProjectController.h"
#include "SnipController.h"
#include "uDLGSnipEditor.h"
#include "uEditorPage.h"

#include <QAction>
#include <QDir>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace penwell;

// Each test puts snippet files into the fixture's home folder, queues the answers to the dialogs
// it will cause, clicks a button of the snippets tab, and then compares the files' bytes, the rows
// and the editor's text. Answers are queued in the order the dialogs appear: for a new snippet the
// name prompt first, then the editor or a warning. Files written behind the window's back show up
// only after a tab change, while the window's own actions refresh the list themselves. Text has LF
// line ends in the editors and CR LF in the files the window writes.
class tst_SnipWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    TfrmMain& w() { return *m_fx->Win; }
    TScriptedModal& modal() { return m_fx->Modal(); }
    TSnipController& snips() { return w().Snips(); }
    TEditorPage& memo() { return w().Pages().Editor(TEditorPages::pgPlainText); }
    // Ends in a slash, so a file name can be appended as it is.
    QString snipDir() const { return m_fx->Home.filePath("Penwell/Snips/"); }
    // Not made by init(); a test that needs it has to create it.
    QString folioDir() const { return m_fx->Home.filePath("orrFolio/Snips/"); }
    // Writes the file only. The list does not know of it until showSnipsTab() is called.
    QString own(const QString& name, const QByteArray& bytes)
    {
        testfiles::write(snipDir() + name, bytes);
        return snipDir() + name;
    }
    QStringList rows()
    {
        QStringList out;
        for (int i = 0; i < w().lvSnips->topLevelItemCount(); ++i)
            out << w().lvSnips->topLevelItem(i)->text(0);
        return out;
    }
    // Replaces the current selection. Names are matched as the list shows them, without extension,
    // and a name that is not listed is passed over silently.
    void select(const QStringList& names)
    {
        w().lvSnips->clearSelection();
        for (int i = 0; i < w().lvSnips->topLevelItemCount(); ++i)
            if (names.contains(w().lvSnips->topLevelItem(i)->text(0)))
                w().lvSnips->topLevelItem(i)->setSelected(true);
    }
    // Looks the button up by its object name. findChild() returns null for an unknown name, so
    // renaming a button in the window crashes the tests that click it.
    void click(const char* button) { w().tsSnips->findChild<QToolButton*>(button)->click(); }
    // Qt signals a tab change only when the index really changes, so a call with this tab already
    // in front does not rebuild the list.
    void showSnipsTab() { w().pcProject->setCurrentIndex(2); }
    // The editor dialog, checked for what it loaded, answered with `text` on OK (none: Cancel).
    void expectEditor(const QString& loaded, const std::optional<QString>& text)
    {
        // Both values are captured by copy, because the lambda runs at a later click, when the
        // parameters are gone.
        modal().Expect<TfrmDLGSnipEditor>([loaded, text](TfrmDLGSnipEditor& d) -> int {
            // qFail() is called directly because the QFAIL macro returns without a value, which a
            // lambda returning int does not allow. The failure is recorded and the dialog still
            // gets its answer.
            if (d.Result() != loaded)
                QTest::qFail(qPrintable("the editor loaded \"" + d.Result() + "\""), __FILE__, __LINE__);
            if (!text)
                return int(QDialog::Rejected);
            d.synEdit->setText(*text);
            return int(QDialog::Accepted);
        });
    }
    // Queues only the answer to the name prompt; the click that opens it comes later.
    void makeSnip(const QString& name) { modal().Then(TScriptedModal::Type(name)); }

private slots:
    void init()
    {
        m_fx = std::make_unique<TWindowFixture>();
        // Made before Start(), so the snippet folder exists when the window comes up.
        QDir().mkpath(m_fx->Home.filePath("Penwell/Snips"));
        m_fx->Start();
        // Forgets the dialogs of the start, so a test that counts Shown sees only its own.
        modal().Shown.clear();
    }
    void cleanup()
    {
        m_fx->Finish();
        m_fx.reset();
    }

    void listsOwnAndFolioSnippetsSorted();
    void newFromSelectionThenInsertElsewhere();
    void newWithNothingSelectedOrCancelled();
    void namesThatLeaveTheFolderAreRefused_data();
    void namesThatLeaveTheFolderAreRefused();
    void existingNameAndFolderThatIsAFile();
    void editWritesBackOnlyOnOk();
    void badFilesGiveAMessageOrNothing();
    void deleteMovesToTheTrash();
    void rowsStayWhenTheTrashRefuses();
    void editorDialogToolBar();
};

void tst_SnipWindow::listsOwnAndFolioSnippetsSorted()
{
    own("zeta.snp", "z");
    own("Alpha.snp", "a");
    own("notes.txt", "n");
    QDir().mkpath(folioDir());
    testfiles::write(folioDir() + "middle.snip", "from the book\n");
    // Each folder has its own extension: .snp is listed from the window's folder and .snip from
    // this one, so this file must not appear.
    testfiles::write(folioDir() + "own.snp", "not a Folio snippet");

    // Made at start from the folder as it was then; a tab change rebuilds it.
    QCOMPARE(rows(), QStringList());
    showSnipsTab();
    QCOMPARE(rows(), (QStringList{"Alpha", "zeta"}));

    const QString book = m_fx->File("book.folio", "[ChapterList]\r\nCount=1\r\n1={ONE}\r\n");
    w().LoadProject(book);
    QCOMPARE(w().Projects().FProjectFile, book);
    showSnipsTab();
    QCOMPARE(rows(), (QStringList{"Alpha", "middle", "zeta"}));
    QTreeWidgetItem* folio = w().lvSnips->topLevelItem(1);
    // The full path sits in column 1, which is hidden from the user.
    QCOMPARE(folio->text(1), folioDir() + "middle.snip");
    // The image number tells the two kinds apart: 5 for a Folio snippet, 2 for one of the window's
    // own.
    QCOMPARE(folio->data(0, TSnipController::kImageRole).toInt(), 5);
    QCOMPARE(w().lvSnips->topLevelItem(0)->data(0, TSnipController::kImageRole).toInt(), 2);
    QVERIFY(w().lvSnips->isColumnHidden(1));

    // A Folio snippet inserts like the others.
    select({"middle"});
    memo().SetText("x");
    memo().SetSelStart(1);
    // Sent as a signal, so the connection to the handler is tested along with the insert.
    emit w().lvSnips->itemDoubleClicked(folio, 0);
    QCOMPARE(memo().Text(), "xfrom the book\n");
}

void tst_SnipWindow::newFromSelectionThenInsertElsewhere()
{
    memo().SetText("Dear Sir,\nYours\nrest");
    // The first line is 9 characters and its break 1, Yours 5 and its break 1, so 16 takes both
    // lines whole.
    memo().Select(0, 16);
    makeSnip("letters/greeting.txt");
    expectEditor("Dear Sir,\nYours\n", "Dear Madam,\nYours\n");
    click("ToolButton26");
    const QString file = snipDir() + "letters/greeting.snp";
    // The .txt typed in the prompt has become .snp, and the folder letters was made on the way.
    QCOMPARE(testfiles::read(file), "Dear Madam,\r\nYours\r\n");
    // Only the folder itself is listed, so a snippet in a subfolder is not.
    QVERIFY(rows().isEmpty());

    makeSnip("sign");
    memo().Select(10, 5);
    // The selection is Yours without a break; the line end was added before the editor opened. The
    // text selected earlier already ended in one and got no second.
    expectEditor("Yours\n", "Yours truly");
    click("ToolButton26");
    QCOMPARE(testfiles::read(snipDir() + "sign.snp"), "Yours truly\r\n");
    QCOMPARE(rows(), QStringList{"sign"});

    // Into another document: the selection there is replaced, and a line break always follows.
    const QString other = m_fx->File("other.txt", "Hello World");
    QVERIFY(w().Documents().OpenDocument(other));
    memo().Select(6, 5);
    select({"sign"});
    snips().lvSnipsDblClick();
    QCOMPARE(memo().Text(), "Hello Yours truly\n");
    QVERIFY(w().Documents().FModified);
}

void tst_SnipWindow::newWithNothingSelectedOrCancelled()
{
    memo().SetText("text");
    makeSnip("empty");
    expectEditor("", std::nullopt);
    click("ToolButton26");
    // The file is made before the editor opens, so Cancel leaves it behind, empty here as nothing
    // was selected.
    QVERIFY(QFile::exists(snipDir() + "empty.snp"));
    QCOMPARE(testfiles::read(snipDir() + "empty.snp"), "");
    QCOMPARE(rows(), QStringList{"empty"});

    // Cancel keeps the file with the selected text.
    memo().SelectAll();
    makeSnip("kept");
    expectEditor("text\n", std::nullopt);
    click("ToolButton26");
    QCOMPARE(testfiles::read(snipDir() + "kept.snp"), "text\r\n");

    // A cancelled prompt makes nothing.
    modal().Then(TScriptedModal::Cancel());
    click("ToolButton26");
    // Just empty.snp and kept.snp, so the cancelled prompt added no file.
    QCOMPARE(QDir(snipDir()).entryList(QDir::Files).size(), 2);
}

void tst_SnipWindow::namesThatLeaveTheFolderAreRefused_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("parent") << "../escaped";
    QTest::newRow("deeper parent") << "a/../../../escaped";
    // HOME is a placeholder: QtTest calls the _data function before init(), when there is no
    // fixture to ask for the path. The test puts the real path in.
    QTest::newRow("absolute") << "HOME/escaped";
    QTest::newRow("link below the folder") << "link/escaped";
}

void tst_SnipWindow::namesThatLeaveTheFolderAreRefused()
{
    QFETCH(QString, answer);
    const QString home = m_fx->Home.path();
    answer.replace("HOME", home);
    // The link lies in the snippet folder but leads to the home folder, so link/escaped looks like
    // an inner path and ends outside.
    QVERIFY(QFile::link(home, snipDir() + "link"));
    memo().SetText("secret");
    memo().SelectAll();
    makeSnip(answer);
    // Either message will do, since the names are refused for different reasons, so the text is
    // checked by hand instead of with ExpectWarning().
    modal().Expect<TfrmDLGWarning>([](TfrmDLGWarning& d) {
        const QString text = TModalRunner::Describe(d).Text;
        if (!text.startsWith("A snippet stays inside the snippet folder") &&
            !text.startsWith("The snippet cannot be made in this folder"))
            QTest::qFail(qPrintable("wrong message: " + text), __FILE__, __LINE__);
        return int(QDialog::Accepted);
    });
    click("ToolButton26");
    // The absolute name, the link and the deeper parent would all end here: a/.. is the snippet
    // folder again, and two more steps up lead to the home folder. The plain parent would end in
    // Penwell, checked next.
    QVERIFY(!QFile::exists(home + "/escaped.snp"));
    QVERIFY(!QFile::exists(home + "/Penwell/escaped.snp"));
}

void tst_SnipWindow::existingNameAndFolderThatIsAFile()
{
    const QString file = own("hello.snp", "old\r\n");
    memo().SetText("new");
    memo().SelectAll();
    // The extension is replaced before the check, so hello.txt meets the existing hello.snp.
    makeSnip("hello.txt");
    m_fx->ExpectWarning("That file already exists!");
    click("ToolButton26");
    QCOMPARE(testfiles::read(file), "old\r\n");
    QCOMPARE(rows(), QStringList{"hello"});

    // The snippet folder replaced by a file: nothing listed, nothing made, the user told.
    QVERIFY(QDir(snipDir()).removeRecursively());
    // The folder has to be removed first, since a file cannot take its name while it exists.
    testfiles::write(m_fx->Home.filePath("Penwell/Snips"), "a file");
    showSnipsTab();
    QVERIFY(rows().isEmpty());
    makeSnip("hello");
    m_fx->ExpectWarning("The snippet cannot be made in this folder:\n\r" + m_fx->Home.filePath("Penwell/Snips"));
    click("ToolButton26");
    QCOMPARE(testfiles::read(m_fx->Home.filePath("Penwell/Snips")), "a file");
}

void tst_SnipWindow::editWritesBackOnlyOnOk()
{
    m_fx->ExpectWarning("Nothing selected to edit!");
    click("btnEditSnip");

    // A single \xe9 byte before a line end is not valid UTF-8, so the file must be read in another
    // encoding to show as café.
    const QString file = own("latin.snp", "caf\xe9\n");
    own("other.snp", "o");
    showSnipsTab();
    select({"latin"});
    expectEditor(QString::fromUtf8("café\n"), std::nullopt);
    click("btnEditSnip");
    QCOMPARE(testfiles::read(file), "caf\xe9\n");

    // Written back in the encoding it was read in, each line ending in CR LF.
    select({"latin", "other"});
    // Two rows are selected but only one editor is queued: the edit takes the first of them.
    expectEditor(QString::fromUtf8("café\n"), QString::fromUtf8("café\nthé"));
    click("btnEditSnip");
    QCOMPARE(testfiles::read(file), "caf\xe9\r\nth\xe9\r\n");

    QFile::remove(file);
    m_fx->ExpectWarning("The snippet file is gone:\n\r" + file);
    click("btnEditSnip");
    // A failed edit must not bring the file back.
    QVERIFY(!QFile::exists(file));
}

void tst_SnipWindow::badFilesGiveAMessageOrNothing()
{
    // The length is given because a QByteArray made from the bare literal would stop at the first
    // zero byte. The split keeps the E from being read as part of the \x7f escape.
    const QString binary = own("binary.snp", QByteArray("\x7f" "ELF\0\0", 6));
    const QString huge = own("huge.snp", "");
    {
        // Grows the empty file to 50 MB, well above the 4 MB limit, without writing any data. The
        // block closes it before the window reads it.
        QFile f(huge);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(50LL << 20));
    }
    const QString gone = own("gone.snp", "g");
    // A folder whose name ends like a snippet; it must not be listed.
    QVERIFY(QDir().mkpath(snipDir() + "folder.snp"));
    showSnipsTab();
    QCOMPARE(rows(), (QStringList{"binary", "gone", "huge"}));
    memo().SetText("unchanged");

    select({"binary"});
    m_fx->ExpectWarning("The snippet is not text:\n\r" + binary);
    snips().lvSnipsDblClick();
    select({"huge"});
    m_fx->ExpectWarning("The snippet is too large to use (more than 4 MB):\n\r" + huge);
    snips().lvSnipsDblClick();
    m_fx->ExpectWarning("The snippet is too large to use (more than 4 MB):\n\r" + huge);
    click("btnEditSnip");
    QFile::remove(gone);
    select({"gone"});
    snips().lvSnipsDblClick();   // silently nothing
    QCOMPARE(memo().Text(), "unchanged");
    // Three warnings and no more, so the insert of the vanished file opened no dialog.
    QCOMPARE(modal().Shown.size(), 3);
}

void tst_SnipWindow::deleteMovesToTheTrash()
{
    const QString a = own("a.snp", "a"), b = own("b.snp", "b"), c = own("c.snp", "c");
    showSnipsTab();
    select({"a", "c"});
    // Answer 7 keeps all three rows; 2 and 6, used further down, both go ahead with the delete.
    m_fx->ExpectQuestion("Are you sure, there is no undo?", 7);
    click("ToolButton41");
    QCOMPARE(rows().size(), 3);

    // Closing the question counts as consent.
    m_fx->ExpectQuestion("Are you sure, there is no undo?", 2);
    click("ToolButton41");
    // The selected rows are handled from the bottom up, so c goes before a.
    QCOMPARE(m_fx->Desk->Trash.Trashed, (QStringList{c, a}));
    QCOMPARE(rows(), QStringList{"b"});
    QVERIFY(QFile::exists(b));

    // A file already gone outside the program only loses its row.
    QFile::remove(b);
    select({"b"});
    m_fx->ExpectQuestion("Are you sure, there is no undo?", 6);
    click("ToolButton41");
    QVERIFY(rows().isEmpty());
}

void tst_SnipWindow::rowsStayWhenTheTrashRefuses()
{
    const QString a = own("a.snp", "a"), b = own("b.snp", "b");
    own("c.snp", "c");
    showSnipsTab();
    select({"a", "b"});
    m_fx->Desk->Trash.Refuse = true;
    m_fx->ExpectQuestion("Are you sure, there is no undo?", 6);
    // One warning names all the refused files, in list order, separated by a line feed.
    m_fx->ExpectWarning("These snippets could not be moved to the trash and stay in the list:\n\r" + a + "\n" + b);
    click("ToolButton41");
    QCOMPARE(rows(), (QStringList{"a", "b", "c"}));
    QVERIFY(QFile::exists(a) && QFile::exists(b));
}

void tst_SnipWindow::editorDialogToolBar()
{
    TScriptedModal& m = modal();
    TfrmDLGSnipEditor d(m, &w());
    QCOMPARE(d.windowTitle(), "Snipet Editor");
    d.Load("one\ntwo\n");
    // markerFindNext() takes a bit mask, hence the shift, and returns -1 if no line has the
    // marker. Loading a text must not count as a change.
    QCOMPARE(d.synEdit->markerFindNext(0, 1 << kChangedLineMarker), -1);
    d.synEdit->setCursorPosition(1, 0);
    d.synEdit->insert("2");
    // Lines count from 0, so this is the second line, where the 2 was typed.
    QCOMPARE(d.synEdit->markerFindNext(0, 1 << kChangedLineMarker), 1);
    QVERIFY(d.synEdit->marginWidth(0) > 0);

    const QString copy = m_fx->Home.filePath("copy");
    m.Then(TScriptedModal::PickFile(copy));
    d.actFileSaveAs->trigger();
    // The name was picked without an extension, so .txt was added.
    QCOMPARE(testfiles::read(copy + ".txt"), "one\r\n2two\r\n");

    m_fx->ExpectQuestion("Are you sure?", 7);
    d.actFileNew->trigger();
    // Answer 7 leaves the text alone, while 2 empties the editor as it lets a delete go ahead.
    QCOMPARE(d.Result(), "one\n2two\n");
    m_fx->ExpectQuestion("Are you sure?", 2);
    d.actFileNew->trigger();
    QCOMPARE(d.Result(), "");

    const QString other = m_fx->File("other.txt", "loaded\r\n");
    m.Then(TScriptedModal::PickFile(other));
    d.actFileOpen->trigger();
    QCOMPARE(d.Result(), "loaded\n");
    const QString binary = m_fx->File("binary.bin", QByteArray("a\0b", 3));
    m.Then(TScriptedModal::PickFile(binary));
    m_fx->ExpectWarning("The snippet is not text:\n\r" + binary);
    d.actFileOpen->trigger();
    // The refused file leaves the text loaded before it in place.
    QCOMPARE(d.Result(), "loaded\n");
}

QTEST_MAIN(tst_SnipWindow)
#include "tst_SnipWindow.moc"
