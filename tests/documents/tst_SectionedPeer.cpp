// Sectioned and boilerplate documents against an independent reader and writer: what it
// writes the real window opens and keeps, what the window writes it reads back exactly, and
// damaged files are told about and never written over.

#include "WindowFixture.h"
#include "WrenPeer.h"
#include "DocumentController.h"
#include "BoilerDocuments.h"
#include "uCompression.h"
#include "uDLGCTDProperties.h"
#include "uEditorPage.h"

#include <QAction>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <Qsci/qsciscintilla.h>

#include <memory>

using namespace penwell;

namespace {

using TTexts = QList<QPair<QString, QStringList>>;

const QString kPeer = QStringLiteral(SECTIONED_PEER);
const int kYes = 6;

QJsonArray toJson(const TTexts& texts)
{
    QJsonArray out;
    for (const auto& [name, lines] : texts)
        out.append(QJsonArray{name, QJsonArray::fromStringList(lines)});
    return out;
}

// The named texts the peer found; a name without its section reads as "(missing)".
TTexts fromJson(const QJsonValue& v)
{
    TTexts out;
    for (const QJsonValue& pair : v.toArray()) {
        const QJsonArray a = pair.toArray();
        out.append({a[0].toString(), a[1].isNull() ? QStringList{"(missing)"} : a[1].toVariant().toStringList()});
    }
    return out;
}

QJsonObject foreignSection()
{
    return {{"OtherWriter", QJsonArray{QJsonArray{"k", "v"}}}};
}

// Lines a reader must keep as they are: "=" anywhere, empty lines, header look-alikes, blanks
// at the ends, list keys as text.
const QStringList kAwkwardLines{"a=b", "", "==", "key=", "=value", "[Not a header]", "  blank ends  ",
                                "Count=7", "1=one"};

} // namespace

class tst_SectionedPeer : public QObject {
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

    static QStringList rows(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static QStringList names(const TTexts& texts)
    {
        QStringList out;
        for (const auto& t : texts)
            out << t.first;
        return out;
    }
    // Keys as the user types them, a line break as Return.
    static void type(QWidget* editor, const QString& text)
    {
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(editor, Qt::Key_Return);
            for (const QChar c : lines[i]) {
                if (c.unicode() < 0x80)
                    QTest::keyClick(editor, char(c.unicode()));
                else
                    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }
    static void typeAtEnd(QWidget* editor, const QString& text)
    {
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        type(editor, text);
    }

    static QString peerWrite(const QString& path, const QJsonObject& doc)
    {
        const auto out = RunWrenPeer(kPeer, {"write", path}, QJsonDocument(doc).toJson());
        if (!out)
            qFatal("the peer did not write %s", qPrintable(path));
        return path;
    }
    // What the peer reads, after checking that the text is CR LF, one blank line after each
    // section and, for .ctd, one zlib stream at level 9.
    static QJsonObject peerRead(const QString& path)
    {
        const auto out = RunWrenPeer(kPeer, {"read", path});
        if (!out)
            return {{"error", "the peer refused " + path}};
        const QJsonObject read = QJsonDocument::fromJson(*out).object();
        if (!read.value("crlf").toBool() || !read.value("canonical").toBool())
            return {{"error", "not canonical INI text with CR LF: " + path}};
        if (path.endsWith(".ctd") && read.value("zlib_header").toString() != "78da")
            return {{"error", "not a level-9 zlib stream: " + read.value("zlib_header").toString()}};
        return read;
    }
    // The file holds exactly these texts and the foreign section, nothing left over.
    void verifyFile(const QString& path, const TTexts& texts, const char* key = "sections",
                    const QJsonObject& other = foreignSection())
    {
        const QJsonObject read = peerRead(path);
        QVERIFY2(!read.contains("error"), qPrintable(read.value("error").toString()));
        const TTexts found = fromJson(read.value(key));
        QCOMPARE(names(found), names(texts));
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(found[i].second, texts[i].second);
        QCOMPARE(read.value("other").toObject(), other);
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
        m_fx->Finish();
        m_fx.reset();
    }

    void peerFilesOpen_data();
    void peerFilesOpen();
    void foreignSectionSurvivesEveryOperation_data();
    void foreignSectionSurvivesEveryOperation();
    void windowWritesPeerReads();
    void boilerplateBothWays();
    void undecompressableFilesAreNeverWritten_data();
    void undecompressableFilesAreNeverWritten();
    void damagedListsOpen_data();
    void damagedListsOpen();
};

void tst_SectionedPeer::peerFilesOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("compressed") << "many.ctd";
    QTest::newRow("plain") << "many.stxt";
}

// 500 sections, awkward lines, non-ASCII names and text: every one shows as written, and
// switching (which writes through) changes nothing the user did not change.
void tst_SectionedPeer::peerFilesOpen()
{
    QFETCH(QString, name);
    TTexts texts{{"Awkward = lines", kAwkwardLines},
                 {"\u00dcn\u00efc\u00f6d\u00e9 \u540d\u524d", {"na\u00efve \u2014 \u65e5\u672c\u8a9e", "\U0001F600"}},
                 {"No lines", {}},
                 {"Ends empty", {"last", ""}}};
    for (int i = int(texts.size()); i < 500; ++i)
        texts.append({QString("Section %1").arg(i, 3, 10, QChar('0')), {QString("line of %1").arg(i), "n=" + QString::number(i)}});
    const QString path = peerWrite(home(name), {{"sections", toJson(texts)}, {"extra", foreignSection()}});

    QVERIFY(doc().OpenDocument(path));
    QCOMPARE(w().Pages().Shown(), TEditorPages::pgCTDEditor);
    QCOMPARE(rows(sections()), names(texts));
    QCOMPARE(section().Text(), texts[0].second.join('\n'));
    QVERIFY(!w().Pages().synEdit->isReadOnly());
    for (int row : {1, 2, 3, 499, 250, 0}) {
        sections()->setCurrentRow(row);
        QCOMPARE(section().Text(), texts[row].second.join('\n'));
    }
    verifyFile(path, texts);
}

void tst_SectionedPeer::foreignSectionSurvivesEveryOperation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saveAs");
    QTest::newRow("compressed, saved as plain") << "book.ctd" << "copy.stxt";
    QTest::newRow("plain, saved as compressed") << "book.stxt" << "copy.ctd";
}

// Every command reads the file and writes it back whole: a section of another writer, the
// properties and the identifier stay, and nothing of a renamed or deleted section is left.
void tst_SectionedPeer::foreignSectionSurvivesEveryOperation()
{
    QFETCH(QString, name);
    QFETCH(QString, saveAs);
    const QString guid = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    TTexts texts{{"A", {"alpha"}}, {"B", {"b=1", ""}}, {"\u00c9t\u00e9", {"chaud"}}};
    QString path = peerWrite(home(name), {{"sections", toJson(texts)},
                                          {"properties", QJsonObject{{"Title", "Peer title"}, {"Author", "Peer"}}},
                                          {"notes", QJsonArray{"note one", "note = two"}},
                                          {"guid", guid},
                                          {"extra", foreignSection()}});
    QVERIFY(doc().OpenDocument(path));
    QCOMPARE(rows(sections()), names(texts));
    QsciScintilla* ed = w().Pages().synEdit;

    typeAtEnd(ed, " more");
    texts[0].second = {"alpha more"};
    sections()->setCurrentRow(1);
    verifyFile(path, texts);
    if (QTest::currentTestFailed())
        QFAIL("after a switch");

    modal().Then(TScriptedModal::Type("Added"));
    run("actCTDAddSection");
    texts.append({QString("Added"), QStringList()});
    QCOMPARE(sections()->currentRow(), 3);
    verifyFile(path, texts);
    if (QTest::currentTestFailed())
        QFAIL("after an add");

    type(ed, "new\ntext");
    sections()->setCurrentRow(1);
    texts[3].second = {"new", "text"};
    modal().Then(TScriptedModal::Type("Bee = \u0392"));
    run("actCTDEditSection");
    texts[1].first = "Bee = \u0392";
    QCOMPARE(rows(sections()), names(texts));
    verifyFile(path, texts);
    if (QTest::currentTestFailed())
        QFAIL("after a rename");

    sections()->setCurrentRow(2);
    m_fx->ExpectQuestion("Are you sure?\n\r1 sections will be deleted!", kYes);
    run("actCTDDeleteSection");
    texts.removeAt(2);
    QCOMPARE(rows(sections()), names(texts));
    verifyFile(path, texts);
    if (QTest::currentTestFailed())
        QFAIL("after a delete");

    modal().ExpectFill<TfrmDLGCTDProperties>([](TfrmDLGCTDProperties& d) {
        QCOMPARE(d.txtTitle->text(), QString("Peer title"));
        d.txtTitle->setText("Window title");
    });
    run("actFileProperties");
    verifyFile(path, texts);
    QJsonObject read = peerRead(path);
    QCOMPARE(read.value("properties").toObject().value("Title").toString(), QString("Window title"));
    QCOMPARE(read.value("properties").toObject().value("Author").toString(), QString("Peer"));
    QCOMPARE(read.value("notes").toVariant().toStringList(), (QStringList{"note one", "note = two"}));
    QCOMPARE(read.value("guid").toString(), guid);

    sections()->setCurrentRow(0);
    typeAtEnd(ed, "\nsaved");
    texts[0].second << "saved";
    run("actFileSave");
    QVERIFY(!doc().FModified);
    verifyFile(path, texts);
    if (QTest::currentTestFailed())
        QFAIL("after a save");

    const QByteArray before = testfiles::read(path);
    const QString copy = home(saveAs);
    modal().Then(TScriptedModal::PickFile(copy));
    run("actFileSaveAs");
    QCOMPARE(doc().FFileName, copy);
    verifyFile(copy, texts);
    read = peerRead(copy);
    QCOMPARE(read.value("form").toString(), QFileInfo(copy).suffix());
    QCOMPARE(read.value("guid").toString(), guid);
    QCOMPARE(read.value("properties").toObject().value("Title").toString(), QString("Window title"));
    QCOMPARE(read.value("notes").toVariant().toStringList(), (QStringList{"note one", "note = two"}));

    // The new file is the document now; the old one is left as it was.
    typeAtEnd(ed, "!");
    sections()->setCurrentRow(1);
    texts[0].second.last() += "!";
    verifyFile(copy, texts);
    QCOMPARE(testfiles::read(path), before);
}

// A document made from nothing in the window, read back by the peer exactly.
void tst_SectionedPeer::windowWritesPeerReads()
{
    run("actFileNewCTDDocument");
    const QString path = home("fresh.ctd");
    modal().Then(TScriptedModal::PickFile(path));
    modal().Then(TScriptedModal::Type("Chapter \u00dcn\u00ef"));
    run("actCTDAddSection");
    QCOMPARE(doc().FFileName, path);
    QsciScintilla* ed = w().Pages().synEdit;
    type(ed, "first line\nsecond = two\n\nlast \u00e9t\u00e9 \u65e5\u672c");
    modal().Then(TScriptedModal::Type("Zwei \u540d=x"));
    run("actCTDAddSection");
    type(ed, "[Header]\nCount=3\n");
    modal().Then(TScriptedModal::Type("Third"));
    run("actCTDAddSection");
    sections()->setCurrentRow(1);
    modal().ExpectFill<TfrmDLGCTDProperties>([](TfrmDLGCTDProperties& d) {
        d.txtTitle->setText("Fresh \u00e9");
        d.txtSummary->setText("a=b");
        d.memNotes->setPlainText("n1\n\nn3");
    });
    run("actFileProperties");
    run("actFileSave");

    const TTexts texts{{"Chapter \u00dcn\u00ef", {"first line", "second = two", "", "last \u00e9t\u00e9 \u65e5\u672c"}},
                       {"Zwei \u540d=x", {"[Header]", "Count=3", ""}},
                       {"Third", {}}};
    verifyFile(path, texts, "sections", {});
    QJsonObject read = peerRead(path);
    QCOMPARE(read.value("properties").toObject().value("Title").toString(), QString("Fresh \u00e9"));
    QCOMPARE(read.value("properties").toObject().value("Summary").toString(), QString("a=b"));
    QCOMPARE(read.value("notes").toVariant().toStringList(), (QStringList{"n1", "", "n3"}));
    QVERIFY2(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")
                 .match(read.value("guid").toString()).hasMatch(),
             qPrintable(read.value("guid").toString()));
    QCOMPARE(read.value("options").toObject().value("LastSection").toString(), QString("1"));

    // The same document as plain text, and that opened again by the window.
    modal().Then(TScriptedModal::PickFile(home("fresh.stxt")));
    run("actFileSaveAs");
    verifyFile(home("fresh.stxt"), texts, "sections", {});
    QCOMPARE(peerRead(home("fresh.stxt")).value("guid"), read.value("guid"));
    run("actFileNewTextDocument");
    QVERIFY(doc().OpenDocument(home("fresh.stxt")));
    QCOMPARE(rows(sections()), names(texts));
    QCOMPARE(section().Text(), texts[0].second.join('\n'));
}

// Boilerplate documents both ways: the peer's entries open and switch, a foreign section
// stays, and a document begun in the window reads back with its twelve lines.
void tst_SectionedPeer::boilerplateBothWays()
{
    TTexts entries{{"Letter", {"VAR0=Dear", "TEMPLATE=x=y", ""}}, {"\u00dcn\u00ef \u540d", {"\u00e9t\u00e9"}}};
    const QString path = peerWrite(home("plates.wgBoiler"), {{"boilers", toJson(entries)}, {"extra", foreignSection()}});
    QVERIFY(doc().OpenDocument(path));
    QCOMPARE(rows(boilers()), names(entries));
    QCOMPARE(memo().Text(), entries[0].second.join('\n'));
    boilers()->setCurrentRow(1);
    QCOMPARE(memo().Text(), QString("\u00e9t\u00e9"));
    typeAtEnd(w().Pages().memBoiler, "\nchanged");
    boilers()->setCurrentRow(0);
    entries[1].second << "changed";
    verifyFile(path, entries, "boilers");

    modal().Then(TScriptedModal::Type("Third"));
    run("actBoilerAdd");
    QCOMPARE(memo().Text(), TBoilerDocument::NewEntryLines().join('\n'));
    run("actFileSave");
    entries.append({QString("Third"), TBoilerDocument::NewEntryLines()});
    verifyFile(path, entries, "boilers");

    run("actFileNewTextDocument");
    const QString fresh = home("fresh.wgBoiler");
    modal().Then(TScriptedModal::PickFile(fresh));
    modal().Then(TScriptedModal::Type("First \u00e9"));
    run("actFileNewBoilerPlate");
    typeAtEnd(w().Pages().memBoiler, "\ntext = here");
    run("actFileSave");
    verifyFile(fresh, {{"First \u00e9", TBoilerDocument::NewEntryLines() + QStringList{"text = here"}}}, "boilers", {});
    QVERIFY(!peerRead(fresh).value("created").toString().isEmpty());
}

void tst_SectionedPeer::undecompressableFilesAreNeverWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += "[Section_" + QByteArray::number(i) + "]\r\nCount=1\r\n1=some text to compress\r\n\r\n";
    const QByteArray whole = CompressBytes(text);
    QRandomGenerator random(13);
    QByteArray noise(4096, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QTest::newRow("truncated stream") << whole.left(whole.size() / 2);
    QTest::newRow("stream without its checksum") << whole.left(whole.size() - 4);
    QTest::newRow("random bytes") << noise;
    QTest::newRow("zlib header, random body") << QByteArray("\x78\xDA") + noise;
}

// A .ctd that does not inflate is refused on open; and when the document's own file turns
// bad, nothing writes over it.
void tst_SectionedPeer::undecompressableFilesAreNeverWritten()
{
    QFETCH(QByteArray, bytes);
    const TTexts texts{{"One", {"first"}}, {"Two", {"second"}}};
    const QString mine = peerWrite(home("mine.ctd"), {{"sections", toJson(texts)}, {"extra", foreignSection()}});
    const QString bad = m_fx->File("bad.ctd", bytes);

    QVERIFY(doc().OpenDocument(mine));
    typeAtEnd(w().Pages().synEdit, " typed");
    m_fx->ExpectWarning("Unable to open - " + bad);
    QVERIFY(!doc().OpenDocument(bad));
    QCOMPARE(doc().FFileName, mine);
    QCOMPARE(rows(sections()), names(texts));
    QCOMPARE(section().Text(), QString("first typed"));
    QCOMPARE(testfiles::read(bad), bytes);

    // The document's own file damaged behind its back: save, switch, add and properties are
    // refused with the same message, and the text stays where the user typed it. A save first
    // asks whether to write over the changed file.
    testfiles::write(mine, bytes);
    const QString overwrite = "This file has been changed by another program since Penwell read or saved it. "
                              "Write this document over it?\n\r" + mine;
    m_fx->ExpectQuestion(overwrite, mrYes);
    m_fx->ExpectWarning("Unable to open - " + mine);
    run("actFileSave");
    QVERIFY(doc().FModified);
    m_fx->ExpectWarning("Unable to open - " + mine);
    sections()->setCurrentRow(1);
    QCOMPARE(sections()->currentRow(), 0);
    QCOMPARE(section().Text(), QString("first typed"));
    modal().Then(TScriptedModal::Type("New"));
    m_fx->ExpectQuestion(overwrite, mrYes);
    m_fx->ExpectWarning("Unable to open - " + mine);
    run("actCTDAddSection");
    m_fx->ExpectWarning("Unable to open - " + mine);
    run("actFileProperties");
    w().tmrAutoSaveTimer();
    QCOMPARE(testfiles::read(mine), bytes);

    // A new document saved onto a file replaces it, as the save dialog said: nothing of the
    // old file, readable or not, stays hidden in the new one.
    doc().FModified = false;
    run("actFileNewCTDDocument");
    modal().Then(TScriptedModal::PickFile(bad));
    modal().Then(TScriptedModal::Type("New"));
    run("actCTDAddSection");
    QCOMPARE(doc().FFileName, bad);
    QCOMPARE(rows(sections()), QStringList{"New"});
    QVERIFY(DecompressBytes(testfiles::read(bad)).has_value());
    QCOMPARE(peerRead(bad)["sections"].toArray().size(), 1);
}

void tst_SectionedPeer::damagedListsOpen_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("shown");    // the rows, each followed by its text

    const QByteArray two = "[Section_A]\r\nCount=1\r\n1=alpha\r\n\r\n[Section_B]\r\nCount=1\r\n1=beta\r\n\r\n";
    QTest::newRow("list names a section that is not there")
        << "[Sections]\r\nCount=3\r\n1=A\r\n2=Ghost\r\n3=B\r\n\r\n" + two
        << QStringList{"A", "alpha", "Ghost", "", "B", "beta"};
    QTest::newRow("list count of two billion")
        << "[Sections]\r\nCount=2000000000\r\n1=A\r\n2=B\r\n\r\n" + two
        << QStringList{"A", "alpha", "B", "beta"};
    QTest::newRow("text count of two billion")
        << QByteArray("[Sections]\r\nCount=2\r\n1=A\r\n2=B\r\n\r\n[Section_A]\r\nCount=2000000000\r\n1=alpha\r\n\r\n"
           "[Section_B]\r\nCount=1\r\n1=beta\r\n\r\n")
        << QStringList{"A", "alpha", "B", "beta"};
    QTest::newRow("names differing in case")
        << QByteArray("[Sections]\r\nCount=3\r\n1=Alpha\r\n2=ALPHA\r\n3=B\r\n\r\n[Section_Alpha]\r\nCount=1\r\n1=lower\r\n\r\n"
           "[Section_ALPHA]\r\nCount=1\r\n1=upper\r\n\r\n[Section_B]\r\nCount=1\r\n1=beta\r\n\r\n")
        << QStringList{"Alpha", "lower", "B", "beta"};
}

// A damaged list opens with what is really there: no invented rows, no invented lines, and a
// switch through every row leaves the sections that exist as they were.
void tst_SectionedPeer::damagedListsOpen()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, shown);
    const QByteArray bytes = CompressBytes(text);
    const QString path = m_fx->File("damaged.ctd", bytes);
    QVERIFY(doc().OpenDocument(path));
    QCOMPARE(testfiles::read(path), bytes);
    // Checked first: every row switched to is a write of the whole file.
    QCOMPARE(sections()->count(), shown.size() / 2);
    QStringList seen;
    for (int row = 0; row < sections()->count(); ++row) {
        sections()->setCurrentRow(row);
        seen << sections()->item(row)->text() << section().Text();
    }
    QCOMPARE(seen, shown);
    sections()->setCurrentRow(0);
    const QByteArray after = DecompressBytes(testfiles::read(path)).value_or("(damaged)");
    for (const char* kept : {"1=alpha\r\n", "1=beta\r\n"})
        QVERIFY2(!text.contains(kept) || after.contains(kept), kept);
}

QTEST_MAIN(tst_SectionedPeer)
#include "tst_SectionedPeer.moc"
