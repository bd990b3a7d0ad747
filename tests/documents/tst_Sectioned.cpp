// Sectioned and boilerplate documents: the data rules, then the commands through the real
// window with every dialog answered through the modal seam.

#include "WindowFixture.h"
#include "BoilerDocuments.h"
#include "DocumentController.h"
#include "Sectioned.h"
#include "SectionedDocuments.h"
#include "uBigIni.h"
#include "uCompression.h"
#include "uDLGCTDProperties.h"
#include "uEditorPage.h"
#include "uSystem.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace penwell;

namespace {

// The INI text of a sectioned document with these sections, each holding its lines.
QByteArray sectionedText(const QList<QPair<QString, QStringList>>& sections, const QByteArray& more = {})
{
    // Braces are needed here: with round brackets the line would declare a function that returns a
    // TBigIniFile. The empty path goes with use in memory, where the result is taken out with
    // ToBytes.
    TBigIniFile ini{QString()};
    QStringList names;
    for (const auto& [name, lines] : sections) {
        names << name;
        // The lines of a section are stored as a list under "Section_" plus its name in UTF-8; the
        // order of the sections is kept apart, in the "Sections" list.
        ini.WriteList("Section_" + name.toUtf8(), lines);
    }
    ini.WriteList("Sections", names);
    // Extra INI text goes in front and must end with a blank line of its own, as the callers'
    // strings do, to stay apart from what follows.
    return more + ini.ToBytes();
}

// Parses INI text that is already in memory. The caller owns the result; where it is used as a
// temporary, it lives to the end of that statement, which is long enough for one read.
std::unique_ptr<TBigIniFile> iniOf(const QByteArray& text)
{
    auto ini = std::make_unique<TBigIniFile>(QString());
    ini->LoadFromBytes(text);
    return ini;
}

} // namespace

// Tests the storage rules for named texts on INI data in memory first, then the section and
// boilerplate commands in a running window. Commands go through run(), list order through rows(),
// and the stored result is read back from disk with onDisk() and iniOf(). Much of what is checked
// is timing: adding, renaming, deleting and switching write to the file at once, while moving a
// section waits for the next save. Answers are queued before the command that asks, in the order
// of the dialogs.
class tst_Sectioned : public QObject {
    Q_OBJECT

    std::unique_ptr<TWindowFixture> m_fx;

    TfrmMain& w() { return *m_fx->Win; }
    TDocumentController& doc() { return m_fx->Win->Documents(); }
    TScriptedModal& modal() { return m_fx->Modal(); }
    TEditorPage& section() { return w().Pages().Editor(TEditorPages::pgCTDEditor); }
    TEditorPage& memo() { return w().Pages().Editor(TEditorPages::pgBoiler); }
    QListWidget* sections() { return w().Pages().lbSections; }
    QListWidget* boilers() { return w().Pages().lbBoiler; }
    QString home(const QString& name) const { return m_fx->Home.filePath(name); }
    void run(const char* action) { w().Action(action)->trigger(); }
    // Returns the texts in the order shown, which can differ from the order in the file until the
    // document is saved.
    QStringList rows(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // The INI text a sectioned file holds now.
    QByteArray onDisk(const QString& path)
    {
        const QByteArray bytes = testfiles::read(path);
        // A .ctd file is compressed, other sectioned files are plain text. Content that cannot be
        // unpacked becomes "(damaged)", so the comparison fails with a visible reason.
        return path.endsWith(".ctd") ? DecompressBytes(bytes).value_or("(damaged)") : bytes;
    }
    // Counterpart of onDisk: compresses the INI text before writing it, as a .ctd file needs.
    QString ctd(const QString& name, const QByteArray& text) { return m_fx->File(name, CompressBytes(text)); }

private slots:
    void init()
    {
        m_fx = std::make_unique<TWindowFixture>();
        m_fx->Start();
        // Drop the dialogs of the start-up, so that the record holds only those of the test.
        modal().Shown.clear();
    }
    void cleanup()
    {
        m_fx->Finish();
        m_fx.reset();
    }

    void namesTheIniCannotHold_data();
    void namesTheIniCannotHold();
    void guidAndShownProperties();

    void openEditSaveAndSwitch();
    void plainSectionedFileIsLeftAsItIs();
    void addRenameDeleteAndMove();
    void newDocumentFromNothing();
    void propertiesDialog();
    void emptyListShowsNoSection();

    void boilerEntries();
    void boilerDeleteAndSave();
    void openingAnotherBoilerWritesNothing();
};

void tst_Sectioned::namesTheIniCannotHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");
    QTest::newRow("plain") << "Chapter 1" << true;
    // Names are stored as numbered values, as in "1=a=b", so the reader must split at the first
    // equals sign only.
    QTest::newRow("equals sign") << "a=b" << true;
    QTest::newRow("bracket inside") << "a]b" << true;
    // The header becomes "[Section_notes]]", which reads back correctly only if the last bracket
    // closes it.
    QTest::newRow("bracket at the end") << "notes]" << true;
    QTest::newRow("non-ASCII") << "Émile – 東京" << true;
    // A line break would end the INI line in the middle of the name.
    QTest::newRow("line feed") << "a\nb" << false;
    QTest::newRow("carriage return") << "a\rb" << false;
    // Blanks at either end are refused because they would not come back; a trailing tab counts as
    // a blank as well.
    QTest::newRow("leading blank") << " a" << false;
    QTest::newRow("trailing blank") << "a " << false;
    QTest::newRow("trailing tab") << "a\t" << false;
}

// What is accepted reads back as the same section; what is refused would not.
void tst_Sectioned::namesTheIniCannotHold()
{
    QFETCH(QString, name);
    QFETCH(bool, stored);
    // Sections and boilerplate entries use different list and prefix names, so the same rules are
    // checked with both.
    for (const TNamedTexts* texts : {&kSectionTexts, &kBoilerTexts}) {
        // An empty result means that the name is accepted.
        QCOMPARE(!NameProblem(*texts, name).has_value(), stored);
        if (!stored)
            continue;
        TBigIniFile ini{QString()};
        WriteNames(ini, *texts, {name});
        // The text has an empty line in the middle and an equals sign in the last one, the two
        // things a numbered list of lines could most easily lose or split wrongly.
        WriteNamedText(ini, *texts, name, "one\n\ntwo=2");
        // Goes through bytes into a second object, so the names and text come from parsing and not
        // from what the first object still holds.
        const auto back_ = iniOf(ini.ToBytes());
        QCOMPARE(ReadNames(*back_, *texts), QStringList{name});
        QCOMPARE(ReadNamedText(*back_, *texts, name), QByteArray("one\n\ntwo=2"));
    }
}

void tst_Sectioned::guidAndShownProperties()
{
    // 32 hexadecimal digits, four hyphens and two braces make 38 characters, the length that other
    // tests here compare with. Lower-case digits are not accepted.
    static const QRegularExpression form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    const QString a = NewGUIDString();
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
    QVERIFY(a != NewGUIDString());

    TSectionedProperties stored;
    stored.Author = "JANE";
    stored.Website = "HTTP://";
    // A stored identifier is passed through even though it does not have the usual form; only a
    // missing one is replaced.
    stored.GUIID = "{KEPT}";
    TSectionedProperties shown = PropertiesToShow(stored, "jane");
    QCOMPARE(shown.Author, QString());
    QCOMPARE(shown.Website, QString());
    QCOMPARE(shown.GUIID, QString("{KEPT}"));
    // Resetting clears the identifier too, so the last check below sees a newly made one.
    stored = {};
    stored.Author = "Ann";
    stored.Website = "http://x.org";
    shown = PropertiesToShow(stored, "jane");
    QCOMPARE(shown.Author, QString("Ann"));
    QCOMPARE(shown.Website, QString("http://x.org"));
    QVERIFY(form.match(shown.GUIID).hasMatch());
}

// Follows one document through opening, typing, saving and switching sections, and reads the file
// after each step to see what has been written by then.
void tst_Sectioned::openEditSaveAndSwitch()
{
    // The option is placed in the file by hand, to show later that saving keeps a panel width of
    // 300 unchanged.
    const QString p = ctd("book.ctd", sectionedText({{"A", {"alpha", "", "a=1"}}, {"B", {"beta"}}},
                                                    "[Options]\r\nPanelWidth=300\r\n\r\n"));
    QVERIFY(doc().OpenDocument(p));
    QCOMPARE(w().Pages().Shown(), TEditorPages::pgCTDEditor);
    QCOMPARE(rows(sections()), (QStringList{"A", "B"}));
    QCOMPARE(sections()->currentRow(), 0);
    QCOMPARE(section().Text(), QString("alpha\n\na=1"));
    QVERIFY(!doc().FModified);

    // Puts the caret in front, so that the typed "new " gives "new alpha".
    section().SetSelStart(0);
    QTest::keyClicks(w().Pages().synEdit, "new ");
    QVERIFY(doc().FModified);
    run("actFileSave");
    QVERIFY(!doc().FModified);
    const auto saved_ = iniOf(onDisk(p));
    QCOMPARE(ReadNamedText(*saved_, kSectionTexts, "A"), QByteArray("new alpha\n\na=1"));
    // After the save this list reads back with the same three lines as A, the section shown at
    // that time.
    QStringList empty;
    saved_->ReadList("Section_Empty", empty);
    QCOMPARE(empty, (QStringList{"new alpha", "", "a=1"}));
    const QString guid = saved_->ReadText("Header", "GUIID");
    QCOMPARE(saved_->ReadInteger("Options", "PanelWidth", 0), 300);   // no drift from save to save
    // The file had no identifier before, so the save has added one.
    QCOMPARE(guid.size(), 38);

    // A switch writes the shown section at once and leaves the document modified.
    section().SetSelStart(0);
    QTest::keyClicks(w().Pages().synEdit, "more ");
    // Selecting B must first store A under its own name and then load B; the other order would
    // write the text of B into A.
    sections()->setCurrentRow(1);
    QCOMPARE(section().Text(), QString("beta"));
    QVERIFY(doc().FModified);
    w().Pages().synEdit->undo();   // never back into the section shown before
    QCOMPARE(section().Text(), QString("beta"));
    QCOMPARE(ReadNamedText(*iniOf(onDisk(p)), kSectionTexts, "A"), QByteArray("more new alpha\n\na=1"));

    // The identifier, once there, stays.
    run("actFileSave");
    // Compares with the identifier from the first save. Making a new one on each save would break
    // its use as a lasting mark of the document.
    QCOMPARE(iniOf(onDisk(p))->ReadText("Header", "GUIID"), guid);
}

// A plain .stxt file must not be rewritten by being opened, and a save must carry over sections it
// knows nothing about.
void tst_Sectioned::plainSectionedFileIsLeftAsItIs()
{
    const QByteArray text = sectionedText({{"Only", {"x"}}}, "[Foreign]\r\nk=v\r\n\r\n");
    const QString p = m_fx->File("notes.stxt", text);
    QVERIFY(doc().OpenDocument(p));
    QCOMPARE(section().Text(), QString("x"));
    QCOMPARE(testfiles::read(p), text);
    run("actFileSave");
    QCOMPARE(iniOf(testfiles::read(p))->ReadText("Foreign", "k"), QString("v"));
}

// Walks through the refusals first and then through a rename, two moves and a delete, checking
// list, editor, section index and file together, since each command has to keep the four in step.
void tst_Sectioned::addRenameDeleteAndMove()
{
    const QString p = ctd("s.ctd", sectionedText({{"A", {"a"}}, {"B", {"b"}}, {"C", {"c"}}}));
    QVERIFY(doc().OpenDocument(p));

    // "a" clashes with "A", so names are compared without regard to case. The typed answer is
    // queued before the warning because the name is checked after it has been entered.
    modal().Then(TScriptedModal::Type("a"));
    m_fx->ExpectWarning("Cannot have two section names with the same name!");
    run("actCTDAddSection");
    modal().Then(TScriptedModal::Type(" padded"));
    m_fx->ExpectWarning("A name cannot begin or end with a blank!");
    run("actCTDAddSection");
    QCOMPARE(rows(sections()), (QStringList{"A", "B", "C"}));

    // The unchanged name and the empty one lead to the same warning.
    for (const char* answer : {"A", ""}) {
        modal().Then(TScriptedModal::Type(answer));
        m_fx->ExpectWarning("Section name is either not changed or blank, cannot be either!");
        run("actCTDEditSection");
    }
    modal().Then(TScriptedModal::Type("b"));
    m_fx->ExpectWarning("Section names must be unique!");
    run("actCTDEditSection");

    // Leaves an unsaved edit in the shown section, so that the rename has to carry the text on
    // screen and not the older one in the file.
    section().SetText("edited a");
    modal().Then(TScriptedModal::Type("D"));
    run("actCTDEditSection");
    QCOMPARE(rows(sections()), (QStringList{"D", "B", "C"}));
    const auto renamed_ = iniOf(onDisk(p));
    // The old section must be gone, not just missing from the list of names; -1 means not found.
    QCOMPARE(renamed_->Sections.IndexOf(QByteArrayView("Section_A")), -1);
    QCOMPARE(ReadNamedText(*renamed_, kSectionTexts, "D"), QByteArray("edited a"));
    QCOMPARE(ReadNames(*renamed_, kSectionTexts), (QStringList{"D", "B", "C"}));
    QCOMPARE(section().Text(), QString("edited a"));

    // Moving changes the list only; the file keeps its order until the next save.
    sections()->setCurrentRow(2);
    run("actSectionMoveUp");
    run("actSectionMoveUp");
    QCOMPARE(rows(sections()), (QStringList{"C", "D", "B"}));
    QCOMPARE(doc().Sectioned().FSectionIndex, 0);
    QCOMPARE(section().Text(), QString("c"));
    QCOMPARE(ReadNames(*iniOf(onDisk(p)), kSectionTexts), (QStringList{"D", "B", "C"}));
    run("actFileSave");
    QCOMPARE(ReadNames(*iniOf(onDisk(p)), kSectionTexts), (QStringList{"C", "D", "B"}));

    // The question counts the selected sections. After No, all three must still be there.
    m_fx->ExpectQuestion("Are you sure?\n\r1 sections will be deleted!", mrNo);
    run("actCTDDeleteSection");
    QCOMPARE(sections()->count(), 3);
    m_fx->ExpectQuestion("Are you sure?\n\r1 sections will be deleted!", mrYes);
    run("actCTDDeleteSection");
    QCOMPARE(rows(sections()), (QStringList{"D", "B"}));
    // No neighbour is selected after a delete. Index -1, an empty editor and read-only mode go
    // together, so that nothing can be typed without a section to hold it.
    QCOMPARE(doc().Sectioned().FSectionIndex, -1);
    QCOMPARE(section().Text(), QString());
    QVERIFY(w().Pages().synEdit->isReadOnly());
    const auto after_ = iniOf(onDisk(p));
    QCOMPARE(after_->Sections.IndexOf(QByteArrayView("Section_C")), -1);
    // A delete rewrites the list of names at once, unlike a move, and also unlike deleting a
    // boilerplate entry.
    QCOMPARE(ReadNames(*after_, kSectionTexts), (QStringList{"D", "B"}));

    // With no current section there is nothing to rename, so the command stops before asking for a
    // name.
    m_fx->ExpectWarning("Please select a section first!");
    run("actCTDEditSection");
}

// A user who never saw the format makes a new document: the first Add names the file.
void tst_Sectioned::newDocumentFromNothing()
{
    run("actFileNewCTDDocument");
    QCOMPARE(w().Pages().Shown(), TEditorPages::pgCTDEditor);
    QVERIFY(w().Pages().synEdit->isReadOnly());   // no section to type into yet
    const QString p = home("novel.ctd");
    // The document is untitled, so the file is asked for first and the name of the section second.
    modal().Then(TScriptedModal::PickFile(p));
    modal().Then(TScriptedModal::Type("Chapter One"));
    run("actCTDAddSection");
    QCOMPARE(doc().FFileName, p);
    QCOMPARE(rows(sections()), QStringList{"Chapter One"});
    QVERIFY(!w().Pages().synEdit->isReadOnly());
    // This text is not saved by hand; adding the second section has to write it to the first one
    // before moving on.
    QTest::keyClicks(w().Pages().synEdit, "It was a dark night.");
    modal().Then(TScriptedModal::Type("Chapter Two"));
    run("actCTDAddSection");
    QCOMPARE(sections()->currentRow(), 1);
    QCOMPARE(section().Text(), QString());
    QTest::keyClicks(w().Pages().synEdit, "Morning.");
    // Accepted, as no other result is given, so the fields set here must be found in the file
    // below.
    modal().ExpectFill<TfrmDLGCTDProperties>([](TfrmDLGCTDProperties& d) {
        d.txtTitle->setText("Night");
        d.cboGenre->setEditText("Other");
        d.memNotes->setPlainText("first\nsecond");
    });
    run("actFileProperties");
    run("actFileSave");

    // Leave the document before opening it again, so that the list and the texts below are loaded
    // from the file.
    run("actFileNewTextDocument");
    QVERIFY(doc().OpenDocument(p));
    QCOMPARE(rows(sections()), (QStringList{"Chapter One", "Chapter Two"}));
    QCOMPARE(section().Text(), QString("It was a dark night."));
    sections()->setCurrentRow(1);
    QCOMPARE(section().Text(), QString("Morning."));
    const TSectionedProperties props = ReadSectionedProperties(*iniOf(onDisk(p)), QString());
    QCOMPARE(props.Title, QString("Night"));
    QCOMPARE(props.Genre, QString("Other"));
    QCOMPARE(props.Notes, (QStringList{"first", "second"}));
    QCOMPARE(props.GUIID.size(), 38);
}

// Opens the dialog twice on a file with default-like values: cancelled, it must not touch the
// file; accepted, it stores what the fields show.
void tst_Sectioned::propertiesDialog()
{
    TBigIniFile ini{QString()};
    ini.WriteString("Properties", "Author", GetCurrentUserName());
    ini.WriteString("Properties", "Website", "http://");
    ini.WriteString("Properties", "Rating", "T");
    const QString p = ctd("p.ctd", ini.ToBytes());
    QVERIFY(doc().OpenDocument(p));
    // Taken after opening, so the comparison covers the dialog alone.
    const QByteArray before = testfiles::read(p);
    QString shownId;
    modal().ExpectFill<TfrmDLGCTDProperties>(
        [&](TfrmDLGCTDProperties& d) {
            // A failing check here returns only from the lambda; the test is marked as failed, but
            // the lines after the command still run.
            QCOMPARE(d.txtAuthor->text(), QString());
            QCOMPARE(d.txtWebsite->text(), QString());
            QCOMPARE(d.cboRating->currentText(), QString("T"));
            shownId = d.txtGUIID->text();
            QVERIFY(d.txtGUIID->isReadOnly());
            // Regenerating replaces the text of the read-only field, and Cancel has to discard
            // that as well.
            d.btnRegenGUIIDClick();
            QVERIFY(d.txtGUIID->text() != shownId);
        },
        QDialog::Rejected);
    run("actFileProperties");
    QCOMPARE(testfiles::read(p), before);   // Cancel writes nothing
    QCOMPARE(shownId.size(), 38);

    modal().ExpectFill<TfrmDLGCTDProperties>([](TfrmDLGCTDProperties& d) { d.txtAuthor->setText("Ann"); });
    run("actFileProperties");
    const TSectionedProperties stored = ReadSectionedProperties(*iniOf(onDisk(p)), QString());
    QCOMPARE(stored.Author, QString("Ann"));
    QCOMPARE(stored.Website, QString());
    QCOMPARE(stored.GUIID.size(), 38);
    // The properties go to the file as soon as the dialog is accepted, so there is nothing left to
    // save.
    QVERIFY(!doc().FModified);
}

void tst_Sectioned::emptyListShowsNoSection()
{
    const QString p = m_fx->File("e.stxt", "[Sections]\r\nCount=0\r\n\r\n");
    // Puts text in the editor beforehand, because an empty editor would prove nothing if it had
    // been empty from the start.
    section().SetText("left from before");
    QVERIFY(doc().OpenDocument(p));
    QCOMPARE(sections()->count(), 0);
    QCOMPARE(doc().Sectioned().FSectionIndex, -1);
    QCOMPARE(section().Text(), QString());
}

// Checks adding and switching of entries. Both write to the file without a save, and a fresh read
// from disk confirms it.
void tst_Sectioned::boilerEntries()
{
    modal().Then(TScriptedModal::PickFile(home("gen.wgBoiler")));
    modal().Then(TScriptedModal::Type("Letter"));
    run("actFileNewBoilerPlate");
    const QString p = home("gen.wgBoiler");
    QCOMPARE(memo().Text().split('\n'), TBoilerDocument::NewEntryLines());

    // "letter" matches "Letter" without regard to case. Sections warn in this situation, so no
    // warning is queued here.
    modal().Then(TScriptedModal::Type("letter"));
    run("actBoilerAdd");   // a name that exists: nothing, silently
    QCOMPARE(rows(boilers()), QStringList{"Letter"});

    modal().Then(TScriptedModal::Type("Memo"));
    run("actBoilerAdd");
    QCOMPARE(rows(boilers()), (QStringList{"Letter", "Memo"}));
    TBigIniFile file(p);
    // Ten VAR lines plus OUTFILE and TEMPLATE make 12. Lines are numbered from 1, so "TEMPLATE="
    // is found under the key "12".
    QCOMPARE(file.ReadInteger("Plate_Letter", "Count", 0), 12);
    QCOMPARE(file.ReadText("Plate_Letter", "12"), QString("TEMPLATE="));

    // The entry just added is the current one, so this text belongs to Memo and is written there
    // when row 0 is selected.
    memo().SetText("VAR0=memo");
    boilers()->setCurrentRow(0);
    QCOMPARE(TBigIniFile(p).ReadText("Plate_Memo", "1"), QString("VAR0=memo"));
    QCOMPARE(memo().Text().split('\n').size(), 12);
    // Although the switch has written the text, the document stays modified until it is saved.
    QVERIFY(doc().FModified);
}

void tst_Sectioned::boilerDeleteAndSave()
{
    // Each entry has one line: in "1=VAR0=a" the key is 1 and the text is "VAR0=a".
    const QString p = m_fx->File("b.wgBoiler",
                                 "[Boilers]\r\nCount=2\r\n1=A\r\n2=B\r\n\r\n[Plate_A]\r\nCount=1\r\n1=VAR0=a\r\n\r\n"
                                 "[Plate_B]\r\nCount=1\r\n1=VAR0=b\r\n\r\n");
    QVERIFY(doc().OpenDocument(p));
    QCOMPARE(memo().Text(), QString("VAR0=a"));
    // Closing the question goes ahead as Yes.
    m_fx->ExpectQuestion("Are you sure, there is no undo for this action?", mrCancel);
    run("actBoilerDelete");
    QCOMPARE(rows(boilers()), QStringList{"B"});
    // The next entry is loaded after the delete, whereas the section page is left with nothing
    // selected.
    QCOMPARE(memo().Text(), QString("VAR0=b"));
    TBigIniFile mid(p);
    // The text of the entry is removed from the file at once, while its name stays in the list
    // until a save.
    QCOMPARE(mid.Sections.IndexOf(QByteArrayView("Plate_A")), -1);
    QCOMPARE(ReadNames(mid, kBoilerTexts), (QStringList{"A", "B"}));   // until the next save

    memo().SetText("VAR0=edited");
    run("actFileSave");
    TBigIniFile saved(p);
    // The save writes the names from the list on screen, which finally drops A.
    QCOMPARE(ReadNames(saved, kBoilerTexts), QStringList{"B"});
    QCOMPARE(saved.ReadText("Plate_B", "1"), QString("VAR0=edited"));

    // The last entry gone: the memo keeps its text, and adding writes nothing stale.
    m_fx->ExpectQuestion("Are you sure, there is no undo for this action?", mrYes);
    run("actBoilerDelete");
    QCOMPARE(boilers()->count(), 0);
    modal().Then(TScriptedModal::Type("C"));
    // With no entry left, the memo still holds the text of B. Adding C must replace that text with
    // the standard lines and not store it under a name.
    run("actBoilerAdd");
    QCOMPARE(rows(boilers()), QStringList{"C"});
    QCOMPARE(memo().Text().split('\n'), TBoilerDocument::NewEntryLines());
}

// Changing from one boilerplate file to another must not store the text on screen, which belongs
// to the first file, in the second one.
void tst_Sectioned::openingAnotherBoilerWritesNothing()
{
    const QByteArray b = "[Boilers]\r\nCount=1\r\n1=X\r\n\r\n[Plate_X]\r\nCount=1\r\n1=VAR0=x\r\n\r\n";
    // The file names an entry A but has no lines for it.
    const QString pa = m_fx->File("a.wgBoiler", "[Boilers]\r\nCount=1\r\n1=A\r\n\r\n");
    const QString pb = m_fx->File("b.wgBoiler", b);
    QVERIFY(doc().OpenDocument(pa));
    memo().SetText("typed into A");
    // Clearing the flag keeps the save question away, so that the open goes straight to the change
    // of file with typed text still in the memo.
    doc().FModified = false;
    QVERIFY(doc().OpenDocument(pb));
    // Byte for byte the same, so opening wrote neither the typed text nor a reformatted copy of
    // the file.
    QCOMPARE(testfiles::read(pb), b);
    QCOMPARE(memo().Text(), QString("VAR0=x"));
}

QTEST_MAIN(tst_Sectioned)
#include "tst_Sectioned.moc"
