// Project and Folio files without a window: damaged input, what survives a write, the dialogs.

#include "FakeDesktop.h"
#include "FolioFile.h"
#include "ProjectFile.h"
#include "uBigIni.h"
#include "uDLGFolioProperties.h"
#include "uDLGProjectProperties.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace penwell;

namespace {

// Parses the bytes in memory, so no test here needs a file on disk. The caller owns the result.
std::unique_ptr<TBigIniFile> iniOf(const QByteArray& bytes)
{
    auto ini = std::make_unique<TBigIniFile>(QString());
    ini->LoadFromBytes(bytes);
    return ini;
}

} // namespace

// Each test starts from its own bytes or objects and shares nothing with the others. The file
// tests parse bytes, run a reader or writer, and compare the fields or the bytes that come out.
// The dialog tests work through a fake desktop that supplies answers and records opened addresses.
// Functions ending in _data fill the rows for the test of the same name.
class tst_ProjectFiles : public QObject {
    Q_OBJECT
private slots:
    void damagedProjectFiles_data();
    void damagedProjectFiles();
    void projectWriteKeepsOtherSections();
    void projectPropertiesDefaults();
    void damagedFolioFiles_data();
    void damagedFolioFiles();
    void chapterTextRoundTrips_data();
    void chapterTextRoundTrips();
    void chapterWritesLeaveForeignLinesInOrder();
    void newFolioBlock();
    void folioPropertiesDefaultsAndWrite();
    void folioDialog();
    void webAddresses_data();
    void webAddresses();
    void projectDialog();
};

void tst_ProjectFiles::damagedProjectFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("pane");   // -1: none stored
    QTest::addColumn<int>("logLines");
    QTest::newRow("empty file") << QByteArray() << QStringList() << -1 << 0;
    QTest::newRow("no sections") << QByteArray("just text\r\n=\r\n") << QStringList() << -1 << 0;
    // The count promises two billion entries but only key 1 exists, so reading must go by the keys
    // present and not trust the number.
    QTest::newRow("huge count") << QByteArray("[Project]\r\nCount=2000000000\r\n1=/a.txt\r\n") << QStringList{"/a.txt"}
                                << -1 << 0;
    QTest::newRow("pane not a number") << QByteArray("[Options]\r\nProjectPane=wide\r\n") << QStringList() << -1 << 0;
    // A negative width is a number and is raised to 0, whereas text that is no number counts as no
    // width at all.
    QTest::newRow("negative pane") << QByteArray("[Options]\r\nProjectPane=-40\r\n") << QStringList() << 0 << 0;
    // Linux names keep their case: /A.txt and /a.txt are two files; an exact repeat is one.
    QTest::newRow("duplicates") << QByteArray("[Options]\r\nProjectPane=300\r\n[Project]\r\nCount=4\r\n1=/a.txt\r\n"
                                              "2=/A.txt\r\n3=/a.txt\r\n4=\r\n[Log]\r\nCount=2\r\n1=x\r\n2=y\r\n")
                                << QStringList{"/a.txt", "/A.txt"} << 300 << 2;
}

void tst_ProjectFiles::damagedProjectFiles()
{
    QFETCH(QByteArray, bytes);
    const auto ini = iniOf(bytes);
    const TProjectData d = ReadProject(*ini);
    QFETCH(QStringList, entries);
    QCOMPARE(d.Entries, entries);
    QFETCH(int, pane);
    // Stored negatives are read as 0, so -1 is free to stand for an absent value.
    QCOMPARE(d.PaneWidth.value_or(-1), pane);
    QFETCH(int, logLines);
    QCOMPARE(int(d.Log.size()), logLines);
    // Reading must not mark the file as changed, even when entries were dropped or values
    // adjusted.
    QVERIFY(!ini->Changed);
}

void tst_ProjectFiles::projectWriteKeepsOtherSections()
{
    auto fresh = iniOf(QByteArray());
    WriteProject(*fresh, 280, {"/x/a.txt"}, {"one"});
    // The whole output is compared, which pins the section order, the CRLF line ends and the blank
    // line after each section.
    QCOMPARE(fresh->ToBytes(), QByteArray("[Options]\r\nProjectPane=280\r\n\r\n[Project]\r\nCount=1\r\n1=/x/a.txt\r\n\r\n"
                                          "[Log]\r\nCount=1\r\n1=one\r\n\r\n"));

    // The old list is longer than the new one, so keys 2 and 3 would stay behind if only key 1
    // were overwritten.
    auto old = iniOf("[Properties]\r\nTitle=Mine\r\n[Project]\r\nCount=3\r\n1=a\r\n2=b\r\n3=c\r\n");
    WriteProject(*old, 300, {"z"}, {});
    const QByteArray out = old->ToBytes();
    QVERIFY(out.startsWith("[Properties]\r\nTitle=Mine\r\n"));
    QVERIFY(out.contains("[Project]\r\nCount=1\r\n1=z\r\n"));
    QVERIFY(!out.contains("2=b"));
}

void tst_ProjectFiles::projectPropertiesDefaults()
{
    auto ini = iniOf(QByteArray());
    // With nothing stored, the title comes from the file name without folder and extension, and
    // the author from the user name passed in.
    const TProjectProperties p = ReadProjectProperties(*ini, "/w/My Book.Penwell", "ann");
    QCOMPARE(p.Title, QString("My Book"));
    QCOMPARE(p.Author, QString("ann"));
    QCOMPARE(p.Website, QString("http://"));
    QCOMPARE(p.Category, QString("Unknown"));
    QVERIFY(p.Email.isEmpty() && p.Subject.isEmpty() && p.Summary.isEmpty());
    WriteProjectProperties(*ini, {"T", "A", "e@x", "http://w", "C", "S", "Sum"});
    QCOMPARE(ini->ToBytes(), QByteArray("[Properties]\r\nTitle=T\r\nAuthor=A\r\nEmail=e@x\r\nWebsite=http://w\r\n"
                                        "Category=C\r\nSubject=S\r\nSummary=Sum\r\n\r\n"));
}

void tst_ProjectFiles::damagedFolioFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("current");
    QTest::newRow("empty") << QByteArray() << QStringList() << -1;
    // Chapters without a section still get a row, titled by position counted from 0. A missing
    // current chapter reads as -1.
    QTest::newRow("ids without sections") << QByteArray("[ChapterList]\r\nCount=2\r\n1={A}\r\n2={B}\r\n")
                                          << QStringList{"Chapter 0", "Chapter 1"} << -1;
    // Unreadable text must give -1 and not 0, since 0 would select the first chapter.
    QTest::newRow("current not a number") << QByteArray("[ChapterList]\r\nCount=1\r\n1={A}\r\n[{A}]\r\nTitle=One\r\n"
                                                        "[Project]\r\nCurrentChapter=two\r\n")
                                          << QStringList{"One"} << -1;
    // The empty id at key 2 and the repeated {A} at key 3 are dropped, leaving {A} and {B}. Titles
    // count the kept rows, so {B} from key 4 becomes "Chapter 1". The current chapter 7 is passed
    // on although there are only two rows, so a caller must check the range.
    QTest::newRow("huge count, empty and repeated ids")
        << QByteArray("[ChapterList]\r\nCount=2000000000\r\n1={A}\r\n2=\r\n3={A}\r\n4={B}\r\n[Project]\r\nCurrentChapter=7\r\n")
        << QStringList{"Chapter 0", "Chapter 1"} << 7;
}

void tst_ProjectFiles::damagedFolioFiles()
{
    QFETCH(QByteArray, bytes);
    const auto ini = iniOf(bytes);
    const TFolioIndex index = ReadFolioIndex(*ini);
    QStringList shown;
    for (const TChapterRow& c : index.Chapters)
        shown << c.Title;
    QFETCH(QStringList, titles);
    QCOMPARE(shown, titles);
    QFETCH(int, current);
    QCOMPARE(index.CurrentChapter, current);
    // None of the rows holds text for {A}, so reading it has to give empty text and zeros.
    const TChapterText missing = ReadChapter(*ini, "{A}");
    QVERIFY(missing.Text.isEmpty());
    QCOMPARE(missing.CurrentPos, 0);
    QCOMPARE(missing.WordGoal, 0);
    QVERIFY(!ini->Changed);
}

void tst_ProjectFiles::chapterTextRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    // Empty text has no lines, while a single break makes two empty ones. A break at the end adds
    // an empty last line, so "a\nb\n" gives three; without that the final break would be lost on
    // reading back.
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("one line") << QString("abc") << 1;
    QTest::newRow("trailing break") << QString("a\nb\n") << 3;
    QTest::newRow("blank lines") << QString("\n\nx") << 3;
    QTest::newRow("only a break") << QString("\n") << 2;
}

void tst_ProjectFiles::chapterTextRoundTrips()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QCOMPARE(int(TextToLines(text).size()), lines);
    auto ini = iniOf(QByteArray());
    // Position 2 lies beyond the end of the shorter texts, yet it must come back as written and
    // not be cut to the length.
    WriteChapter(*ini, "{C}", "T", {text, 2, 500});
    const TChapterText back = ReadChapter(*ini, "{C}");
    QCOMPARE(back.Text, text);
    QCOMPARE(back.CurrentPos, 2);
    QCOMPARE(back.WordGoal, 500);
}

void tst_ProjectFiles::chapterWritesLeaveForeignLinesInOrder()
{
    // Mixes what the writers below touch with keys and sections they do not set, such as Mood,
    // Colour and Zeta.
    const QByteArray foreign = "[Properties]\r\nGUID={G}\r\nMood=dark\r\n\r\n"
                               "[{A}]\r\nTitle=One\r\nColour=red\r\n\r\n[{A}_Notes]\r\nCount=1\r\n1=note\r\n\r\n"
                               "[Zeta]\r\nk=v\r\n\r\n[ChapterList]\r\nCount=1\r\n1={A}\r\n";
    auto ini = iniOf(foreign);
    // The title is replaced where it stands, and the two keys not there yet go after Colour at the
    // end of the section.
    WriteChapter(*ini, "{A}", "First", {"x\ny", 1, 10});
    WriteChapterList(*ini, {"{A}", "{B}"});
    // The sample has no [Project] section, so this creates one, and it lands last in the section
    // list checked below.
    WriteCurrentChapter(*ini, 0);
    const QByteArray out = ini->ToBytes();
    QVERIFY(out.startsWith("[Properties]\r\nGUID={G}\r\nMood=dark\r\n\r\n"
                           "[{A}]\r\nTitle=First\r\nColour=red\r\nCurrentPos=1\r\nWordGoal=10\r\n\r\n"
                           "[{A}_Notes]\r\nCount=1\r\n1=note\r\n\r\n[Zeta]\r\nk=v\r\n\r\n"));
    QVERIFY(out.contains("[{A}_Content]\r\nCount=2\r\n1=x\r\n2=y\r\n"));

    // Erasing takes away the chapter's section together with its _Content and _Notes sections.
    EraseChapter(*ini, "{A}");
    QStringList sections;
    ini->ReadSections(sections);
    // {B} is missing here because it was only listed and never written as a chapter.
    QCOMPARE(sections, (QStringList{"Properties", "Zeta", "ChapterList", "Project"}));
}

void tst_ProjectFiles::newFolioBlock()
{
    auto ini = iniOf("[Other]\r\nk=v\r\n[ChapterList]\r\nCount=2\r\n1={OLD1}\r\n2={OLD2}\r\n");
    // The date is passed in, so the result does not depend on the day the test runs.
    WriteNewFolio(*ini, {"{G}", "Book", "ann", "host", "{C1}", QDate(2026, 3, 4)});
    // Going through FolioDate keeps this test free of any particular date format.
    const QString date = FolioDate(QDate(2026, 3, 4));
    QByteArrayList keys;
    ini->ReadSection("Properties", keys);
    QCOMPARE(keys, (QByteArrayList{"GUID", "CreatedDate", "CreatedBy", "CreatedOn", "Title", "Author", "Rating01",
                                   "Rating02", "Rating03", "Rating04", "Rating05", "DraftOn"}));
    QCOMPARE(ini->ReadText("Properties", "DraftOn"), date);
    QCOMPARE(ini->ReadText("Properties", "Rating03"), QString("Humour"));
    QCOMPARE(ini->ReadText("{C1}", "Title"), QString("Chapter 01"));
    QStringList ids;
    ini->ReadList("ChapterList", ids);
    // The new chapter list replaces the old one instead of adding to it.
    QCOMPARE(ids, QStringList{"{C1}"});
    QCOMPARE(ini->ReadText("Other", "k"), QString("v"));
}

void tst_ProjectFiles::folioPropertiesDefaultsAndWrite()
{
    // Rating01 is a different key from Rating, so it must neither supply the rating nor be lost on
    // writing.
    auto ini = iniOf("[Properties]\r\nGUID={KEEP}\r\nRating01=Relevance\r\n");
    TFolioProperties p = ReadFolioProperties(*ini, "draft", "ann", "{NEW}");
    QCOMPARE(p.Guid, QString("{KEEP}"));
    QCOMPARE(p.Title, QString("draft"));
    QCOMPARE(p.Category, QString("General"));
    QCOMPARE(p.Series, QString("(None)"));
    QCOMPARE(p.Rating, QString("K"));
    // A changed id is ignored on writing when the file already has one; the check further down
    // still finds {KEEP}.
    p.Guid = "{CHANGED}";
    p.Title = "T";
    p.Status = 4;
    p.SeriesOrder = 3;
    WriteFolioProperties(*ini, p);
    QByteArrayList keys;
    ini->ReadSection("Properties", keys);
    // Keys already in the file stay in front, and the others follow in the order they are written.
    QCOMPARE(keys, (QByteArrayList{"GUID", "Rating01", "Title", "Author", "EMail", "WWW", "Category", "SubCategory",
                                   "Series", "SeriesOrder", "Status", "Rating", "Tags", "ISBN", "Copyright", "Summary"}));
    QCOMPARE(ini->ReadText("Properties", "GUID"), QString("{KEEP}"));
    QCOMPARE(ini->ReadInteger("Properties", "Status", 0), 4);
    // Only a file without an id takes the one offered by the caller.
    auto empty = iniOf(QByteArray());
    QCOMPARE(ReadFolioProperties(*empty, "d", "u", "{NEW}").Guid, QString("{NEW}"));
}

void tst_ProjectFiles::folioDialog()
{
    TFakeDesktop desk;
    // The dialog's messages and opened addresses go to the fakes, so clicks have no effect outside
    // the test.
    TfrmDLGFolioProperties d(desk.Modal, desk.Url);
    QCOMPARE(FolioCategories().size(), 114);
    QCOMPARE(d.cboProj_Category->count(), 114);
    QCOMPARE(d.cboProj_Category->itemText(113), QString("Young Adult"));
    QCOMPARE(d.cboProj_SubCategory->count(), 114);
    QCOMPARE(d.cboProj_Status->count(), 6);
    QVERIFY(!d.txtProj_GUID->isEnabled());

    TFolioProperties p;
    p.Guid = "{ID}";
    p.Title = "Book";
    // A category missing from the list must survive loading and reading back, or opening the
    // dialog would change the user's data.
    p.Category = "Not Listed";
    p.SubCategory = "Cozy";
    p.Series = "Saga";
    p.SeriesOrder = 2;
    // The list has six entries, indexes 0 to 5, so 9 selects nothing valid and comes back as 0.
    p.Status = 9;   // beyond the list
    p.Rating = "M";
    p.Tags = "old";
    d.Load(p);
    QCOMPARE(d.txtProj_Tags->text(), QString("OLD"));
    // Setting the text left the cursor at the end, so the typed letters are appended. Upper case
    // applies to typed as well as to loaded text.
    QTest::keyClicks(d.txtProj_Tags, "ab");
    QCOMPARE(d.txtProj_Tags->text(), QString("OLDAB"));
    const TFolioProperties r = d.Result();
    QCOMPARE(r.Category, QString("Not Listed"));
    QCOMPARE(r.SubCategory, QString("Cozy"));
    QCOMPARE(r.Series, QString("Saga"));
    QCOMPARE(r.SeriesOrder, 2);
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Rating, QString("M"));

    // Queued before the click, because the confirmation appears while the click is still being
    // handled.
    desk.Modal.Then(TScriptedModal::Ok());
    d.btnCopyID->click();
    QCOMPARE(QApplication::clipboard()->text(), QString("{ID}"));
    QCOMPARE(desk.Modal.Shown.last().Text, QString("ID Copied to clipboard!"));

    // Text after the question mark in a mailto address sets extra mail fields, so it must not
    // reach the opened address.
    d.txtProj_EMail->setText("me@x.org?attach=/etc/passwd");
    d.btnEMail->click();
    QCOMPARE(desk.Url.Opened.size(), 1);
    QCOMPARE(desk.Url.Opened[0].scheme(), QString("mailto"));
    QVERIFY(desk.Url.Opened[0].query().isEmpty());
    // An empty address opens nothing, so the count stays at 1.
    d.txtProj_EMail->clear();
    d.btnEMail->click();
    QCOMPARE(desk.Url.Opened.size(), 1);
}

void tst_ProjectFiles::webAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opens");
    QTest::newRow("http") << "http://example.org/book" << true;
    QTest::newRow("https") << "https://example.org" << true;
    // Schemes are compared without regard to case.
    QTest::newRow("upper-case scheme") << "HTTPS://example.org" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("no host") << "http://" << false;
    // Looking for "http:" anywhere in the text would accept this one, though its scheme is ftp.
    QTest::newRow("http: inside another scheme") << "ftp://x/http:" << false;
}

void tst_ProjectFiles::webAddresses()
{
    QFETCH(QString, text);
    TFakeDesktop desk;
    TfrmDLGFolioProperties d(desk.Modal, desk.Url);
    d.txtProj_WWW->setText(text);
    d.btnProj_WWW->click();
    QFETCH(bool, opens);
    QCOMPARE(desk.Url.Opened.size(), opens ? 1 : 0);
}

void tst_ProjectFiles::projectDialog()
{
    TFakeDesktop desk;
    const TProjectProperties in{"T", "A", "e@x", "http://w", "C", "S", "Sum"};
    // This handler plays the user: it receives the open dialog, edits a field and returns the
    // result code. The cast relies on the dialog being of this type.
    desk.Modal.Then([](QDialog& d) {
        auto& dlg = static_cast<TfrmDLGProjectProperties&>(d);
        // On failure QCOMPARE runs a bare return, which does not compile in a lambda returning
        // int, so it sits in an inner one that returns nothing.
        [&] { QCOMPARE(dlg.windowTitle(), QString("File Properties :: a.Penwell")); }();
        dlg.txtSubject->setText("New");
        return int(QDialog::Accepted);
    });
    const auto out = EditProjectProperties(desk.Modal, "File Properties :: a.Penwell", in, nullptr);
    QVERIFY(out);
    QCOMPARE(out->Subject, QString("New"));
    // Fields the user did not touch come back as they went in.
    QCOMPARE(out->Website, QString("http://w"));
    QCOMPARE(out->Summary, QString("Sum"));
    desk.Modal.Then(TScriptedModal::Cancel());
    // Cancel yields no value at all, which a caller can tell apart from properties accepted
    // without a change.
    QVERIFY(!EditProjectProperties(desk.Modal, "x", in, nullptr));
}

QTEST_MAIN(tst_ProjectFiles)
#include "tst_ProjectFiles.moc"
