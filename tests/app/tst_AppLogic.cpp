// The window's rules that need no window: refresh, recent lists, shared keys, settings order.

#include "AppSettings.h"
#include "CommandTable.h"
#include "MenuLayout.h"
#include "RecentFiles.h"
#include "Refresh.h"
#include "SharedShortcuts.h"
#include "TestFiles.h"

#include <QKeySequence>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace penwell;

// The tests call the rules directly with hand-made inputs and look at the returned values. Those
// ending in `_data` supply the rows for the test of the same name.
class tst_AppLogic : public QObject {
    Q_OBJECT
private slots:
    void commandTableIsSound();
    void everyListedNameIsACommand();
    void titles_data();
    void titles();
    void menusByDocumentAndProject();
    void panelsAndGoal();
    void recentList_data();
    void recentList();
    void recentListInSettingsFile();
    void sharedKeyOwners();
    void settingsWrittenInOrder_data();
    void settingsWrittenInOrder();
    void badColourKeepsDefault();
};

// Checks the command table itself, then that the table of shared keys agrees with it.
void tst_AppLogic::commandTableIsSound()
{
    QSet<QString> names;
    for (int i = 0; i < kCommandCount; ++i) {
        const TCommandDef& c = kCommands[i];
        QVERIFY2(!names.contains(c.Name), c.Name);
        names.insert(c.Name);
        QVERIFY2(QString(c.Name).startsWith("act"), c.Name);
        // An empty shortcut text means the command has no key, and the key checks are skipped.
        if (*c.Shortcut) {
            const QKeySequence seq(QString::fromLatin1(c.Shortcut));
            // One chord only: a sequence such as "Ctrl+K, Ctrl+B" counts two and would fail.
            QVERIFY2(!seq.isEmpty() && seq.count() == 1, c.Name);
            // The text must already be in the spelling Qt writes, because keys are compared as
            // text further down. "Shift+Ctrl+L" would come back as "Ctrl+Shift+L" and fail.
            QCOMPARE(seq.toString(), QString::fromLatin1(c.Shortcut));
        }
    }
    // A fixed total, to be changed together with the table whenever a command is added or removed.
    QCOMPARE(kCommandCount, 142);
    // Every command that shares a key lists that key in the table.
    for (const TSharedKey& key : SharedKeys())
        for (const QString& name : key.Commands) {
            bool found = false;
            for (int i = 0; i < kCommandCount; ++i)
                if (name == kCommands[i].Name) {
                    // Both tables name the key as text, so a shortcut changed in one of them has
                    // to be changed in the other.
                    QCOMPARE(QString::fromLatin1(kCommands[i].Shortcut), key.Keys);
                    found = true;
                }
            QVERIFY2(found, qPrintable(name));
        }
}

namespace {

// Walks a menu and its submenus and notes each command name with the path that leads to it: an
// entry in submenu "Recent" of "File" is listed under "File > Recent". For an action the `text`
// field is the command name; entries of other kinds are passed over.
void collectMenu(const std::vector<TMenuEntry>& items, const QString& where, QList<QPair<QString, QString>>& out)
{
    for (const TMenuEntry& e : items) {
        if (e.kind == TMenuEntry::Action)
            out.append({e.text, where});
        else if (e.kind == TMenuEntry::Submenu)
            collectMenu(e.children, where + " > " + e.text, out);
    }
}

} // namespace

// The menus, pop-ups, ribbon, tool bars, shared keys and the refresh tick name commands as
// text; a misspelt name there would reach no command.
void tst_AppLogic::everyListedNameIsACommand()
{
    // The names that exist are gathered first, then each place that lists commands adds its names
    // to `named`. One loop at the end compares the two, so a failure can say where the bad name
    // stands.
    QSet<QString> commands;
    for (int i = 0; i < kCommandCount; ++i)
        commands.insert(QString::fromLatin1(kCommands[i].Name));
    QList<QPair<QString, QString>> named;   // name, where it is listed
    for (const TMenuEntry& top : MainMenu())
        collectMenu(top.children, top.text, named);
    for (const TPopupDef& popup : PopupMenus())
        collectMenu(popup.items, popup.name, named);
    // A ribbon button may have an empty action; it names no command and is left out.
    for (const TRibbonTab& tab : RibbonTabs())
        for (const TRibbonPane& pane : tab.panes)
            for (const TRibbonButton& b : pane.buttons)
                if (!b.action.isEmpty())
                    named.append({b.action, "ribbon " + tab.caption + " > " + pane.caption});
    // In a tool bar "-" and items starting with "#" are not command names.
    for (const TToolBarDef& bar : ToolBars())
        for (const QString& item : bar.items)
            if (item != "-" && !item.startsWith('#'))
                named.append({item, bar.name});
    for (const TSharedKey& key : SharedKeys())
        for (const QString& name : key.Commands)
            named.append({name, "shared key " + key.Keys});
    for (const char* name : kProjectCommands)
        named.append({QString::fromLatin1(name), QStringLiteral("refresh: project commands")});
    for (const char* name : kFolioMarkupCommands)
        named.append({QString::fromLatin1(name), QStringLiteral("refresh: Folio markup")});
    // Were the lists empty, the loop below would pass without having checked a single name.
    QVERIFY(named.size() > 200);
    for (const auto& [name, where] : named)
        QVERIFY2(commands.contains(name), qPrintable(name + " in " + where));
}

void tst_AppLogic::titles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("projectModified");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("appTitle");
    QTest::newRow("untitled") << "" << false << "" << false << "Penwell :: (Untitled)" << "Penwell";
    // The window title carries the full path of the document but only the file name of the
    // project. The application title is the document's bare name, or "Penwell" when there is none.
    QTest::newRow("modified with project") << "/texts/a.txt" << true << "/p/b.penwell" << false
                                           << "Penwell :: (/texts/a.txt) - Modified :: [b.penwell]" << "a.txt";
    QTest::newRow("project modified") << "" << false << "/p/b.folio" << true
                                      << "Penwell :: (Untitled) :: [b.folio] - Modified" << "Penwell";
}

void tst_AppLogic::titles()
{
    QFETCH(QString, file);
    QFETCH(bool, modified);
    QFETCH(QString, project);
    QFETCH(bool, projectModified);
    TRefreshInput in;
    in.FileName = file;
    in.Modified = modified;
    in.ProjectFile = project;
    in.ProjectModified = projectModified;
    const TRefreshOutput out = ComputeRefresh(in);
    QTEST(out.Title, "title");
    QTEST(out.AppTitle, "appTitle");
    // Panel 3 repeats the document path and panel 2 holds the modified mark, empty when nothing
    // has changed.
    QCOMPARE(out.Panels[3], file);
    QCOMPARE(out.Panels[2], modified ? QString("Modified") : QString());
}

// Runs one input through a series of states, changing a few fields each time, so every step builds
// on the ones before it. Several outputs are optional: an empty one leaves the menu or tool bar as
// it was, while true or false sets it.
void tst_AppLogic::menusByDocumentAndProject()
{
    TRefreshInput in;
    in.Page = TEditorPages::pgCodeEditor;
    TRefreshOutput out = ComputeRefresh(in);
    QVERIFY(out.HighlighterMenuVisible);
    // On an optional, `!` asks whether it is empty, not whether it holds false. Where a definite
    // false is expected, the test compares with `std::optional<bool>(false)` instead.
    QVERIFY(!out.CTDMenuVisible && !out.FormatMenuVisible);   // untitled: keep last state

    in.Page = TEditorPages::pgCTDEditor;
    // The upper-case extension is deliberate input: .CTD must count the same as .ctd.
    in.FileName = "/d/NOTES.CTD";
    out = ComputeRefresh(in);
    QVERIFY(!out.HighlighterMenuVisible);
    QCOMPARE(out.CTDMenuVisible, std::optional<bool>(true));
    QCOMPARE(out.FormatMenuVisible, std::optional<bool>(true));
    QCOMPARE(out.BoilerMenuVisible, std::optional<bool>(false));
    QVERIFY(out.FolioMarkupEnabled);
    QVERIFY(!out.ExternalEditEnabled);

    // The one extension rule of the dispatcher: a name whose only dot is its first character
    // has no extension, so ".ctd" is no sectioned document here either.
    in.FileName = "/d/.ctd";
    out = ComputeRefresh(in);
    QCOMPARE(out.CTDMenuVisible, std::optional<bool>(false));
    QCOMPARE(out.FormatMenuVisible, std::optional<bool>(false));
    QVERIFY(!out.FolioMarkupEnabled);
    // Back to the document that did show these menus, so that hiding them below can only come from
    // the project.
    in.FileName = "/d/NOTES.CTD";

    // A plain project hides the format, CTD and boiler menus whatever the document.
    in.ProjectFile = "/p/x.Penwell";
    out = ComputeRefresh(in);
    QCOMPARE(out.FormatMenuVisible, std::optional<bool>(false));
    QCOMPARE(out.CTDMenuVisible, std::optional<bool>(false));
    QCOMPARE(out.SearchPartsEnabled, std::optional<bool>(true));
    QCOMPARE(out.FolioToolbar, std::optional<bool>(false));
    QVERIFY(out.ProjectCommandsEnabled);
    QVERIFY(!out.HideSearchPane);

    // With a Folio project the format menu and the markup commands are there even for a plain .txt
    // document, and the search pane, visible at this point, is asked to go.
    in.ProjectFile = "/p/x.FOLIO";
    in.FileName = "/d/a.txt";
    in.SearchPaneVisible = true;
    out = ComputeRefresh(in);
    QCOMPARE(out.FormatMenuVisible, std::optional<bool>(true));
    QCOMPARE(out.SearchPartsEnabled, std::optional<bool>(false));
    QCOMPARE(out.FolioToolbar, std::optional<bool>(true));
    QVERIFY(out.FolioMarkupEnabled && out.ExternalEditEnabled && out.HideSearchPane);
    // The check mark still reflects the pane as it was given in the input, although the same
    // result asks for it to be hidden.
    QVERIFY(out.ViewSearchChecked);

    in.ProjectFile.clear();
    out = ComputeRefresh(in);
    QVERIFY(!out.SearchPartsEnabled && !out.FolioToolbar);   // keep their last state
    QVERIFY(!out.ProjectCommandsEnabled);
}

void tst_AppLogic::panelsAndGoal()
{
    TRefreshInput in;
    in.CaretCol = 4;
    in.CaretLine = 12;
    in.WordCount = 1100;
    in.WordGoal = 1000;
    in.ProjectTab = 2;
    in.SearchTab = 1;
    TRefreshOutput out = ComputeRefresh(in);
    QCOMPARE(out.Panels[0], QString("4"));
    QCOMPARE(out.Panels[1], QString("12"));
    QCOMPARE(out.Panels[4], QString("Current : 1,100"));
    QCOMPARE(out.Panels[5], QString("Goal : 1,000"));
    // What is left is the goal minus the count, 1000 - 1100 = -100. It is not held at zero once
    // the goal is passed.
    QCOMPARE(out.Panels[6], QString("Left : -100"));
    QCOMPARE(out.ProjectCaption, QString("Snipets"));
    QCOMPARE(out.SearchCaption, QString("Tool/Log Output"));
    // A goal of 0 means none is set, so the panel for the words left stays empty too.
    in.WordGoal = 0;
    in.ProjectTab = 0;
    in.ProjectFile = "/p/book.penwell";
    in.ProjectModified = true;
    out = ComputeRefresh(in);
    QCOMPARE(out.Panels[5], QString("No Goal Set"));
    QCOMPARE(out.Panels[6], QString());
    // On tab 0 the caption is the project's file name without its folder, with " - *" added while
    // it has unsaved changes.
    QCOMPARE(out.ProjectCaption, QString("book.penwell - *"));
}

namespace {
// Stands in for the disk. A plain function cannot capture anything, so the set of paths that exist
// lies outside it, and a test must fill it before calling WithRecent.
QSet<QString> g_existing;
bool fakeExists(const QString& p) { return g_existing.contains(p); }
}

void tst_AppLogic::recentList_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("after");
    const QStringList abc{"/a", "/b", "/c"};
    QTest::newRow("new goes on top") << abc << "/d" << QStringList{"/d", "/a", "/b", "/c"};
    QTest::newRow("same twice stays one") << abc << "/b" << QStringList{"/b", "/a", "/c"};
    // Only "/Doc.TXT" is in the set of existing paths, and that set is case-sensitive. The row
    // passes because the match ignores case and the stored item is the one that is kept.
    QTest::newRow("case differs: stored spelling moves up") << QStringList{"/a", "/Doc.TXT"} << "/doc.txt"
                                                            << QStringList{"/Doc.TXT", "/a"};
    // Old items are tested as well as the new one: the empty entry and "/gone" disappear when the
    // list is next changed.
    QTest::newRow("vanished and empty dropped") << QStringList{"/a", "", "/gone", "/b"} << "/c"
                                                 << QStringList{"/c", "/a", "/b"};
    // A path that does not exist leaves the list as it was, order included.
    QTest::newRow("a path that does not exist yet is not kept") << abc << "/new" << abc;
}

void tst_AppLogic::recentList()
{
    QFETCH(QStringList, before);
    QFETCH(QString, added);
    // Set anew for each row, because the full-list part below adds its forty names to the same
    // set.
    g_existing = {"/a", "/b", "/c", "/d", "/Doc.TXT"};
    QTEST(WithRecent(before, added, &fakeExists), "after");

    // A full list loses its oldest items.
    QStringList full;
    for (int i = 0; i < 40; ++i) {
        full << QStringLiteral("/f%1").arg(i);
        g_existing.insert(full.last());
    }
    const QStringList cut = WithRecent(full, "/a", &fakeExists);
    QCOMPARE(cut.size(), kRecentLimit);
    QCOMPARE(cut.first(), QString("/a"));
    // "/a" takes one place, which leaves kRecentLimit - 1 for the old items, numbered from 0. With
    // a limit of 10 they would be /f0 to /f8, hence the - 2.
    QCOMPARE(cut.last(), QStringLiteral("/f%1").arg(kRecentLimit - 2));
}

void tst_AppLogic::recentListInSettingsFile()
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath("Wren.cfg");
    const QString doc = dir.filePath("a.txt");
    testfiles::write(doc, "x");
    for (const QString& path : {doc, doc, dir.filePath("missing.txt")}) {
        // Opened afresh in each round, so the list has to survive the trip through the file: first
        // a new entry, then the same one again, then a path that does not exist.
        TBigIniFile ini(cfg);
        AddRecent(ini, "Penwell_MRU", path);
        ini.UpdateFile();
    }
    QCOMPARE(ReadRecent(TBigIniFile(cfg), "Penwell_MRU"), QStringList{doc});
    // The exact bytes are compared: section name, count, items numbered from 1 and CRLF line ends.
    QVERIFY(testfiles::read(cfg).contains("[Penwell_MRU]\r\nCount=1\r\n1=" + doc.toUtf8() + "\r\n"));
}

void tst_AppLogic::sharedKeyOwners()
{
    // Looks up the shared key by its text and asks which command owns it in the given context. An
    // unknown key gives an empty string, so a misspelt key fails the comparison.
    auto owner = [](const char* keys, const TShortcutContext& c) {
        for (const TSharedKey& k : SharedKeys())
            if (k.Keys == QLatin1String(keys))
                return SharedKeyOwner(k, c);
        return QString();
    };
    TShortcutContext plain;
    QCOMPARE(owner("Ctrl+B", plain), QString("actFolioBold"));
    QCOMPARE(owner("Ctrl+Shift+L", plain), QString("actSelectionLowercase"));
    TShortcutContext rich;
    rich.Page = TEditorPages::pgRTFEditor;
    QCOMPARE(owner("Ctrl+Shift+L", rich), QString("actFormattingAlignLeft"));
    TShortcutContext project;
    project.ProjectOpen = true;
    // An open project is not enough to claim the key. The project command gets it only while the
    // focus is in the project pane.
    QCOMPARE(owner("Ctrl+Alt+A", project), QString("actSelectNone"));
    project.FocusInProjectPane = true;
    QCOMPARE(owner("Ctrl+Alt+A", project), QString("actProjectAdd"));
    QCOMPARE(owner("Ctrl+Alt+S", project), QString("actProjectSave"));
    QCOMPARE(owner("Ctrl+Alt+F11", project), QString("actProjectProperties"));
    TShortcutContext folio;
    folio.FolioMarkup = true;
    QCOMPARE(owner("Ctrl+Alt+T", folio), QString("actFolioThought"));
    QCOMPARE(owner("Ctrl+Alt+Shift+S", folio), QString("actFolioSpeech"));
    // The same key falls back to a general command when Folio markup is off.
    QCOMPARE(owner("Ctrl+Alt+Shift+S", plain), QString("actFileNewSourceCodeDocument"));
    TShortcutContext selected;
    // Selected text turns Ctrl+Alt+W into a search; without a selection the key shows the word
    // count progress.
    selected.HasSelection = true;
    QCOMPARE(owner("Ctrl+Alt+W", selected), QString("actSearchWikipedia"));
    QCOMPARE(owner("Ctrl+Alt+W", plain), QString("actWordCountViewProgress"));
}

void tst_AppLogic::settingsWrittenInOrder_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("tail");
    // The tail differs with the window's shape. A normal window writes Max=0 and its size, a
    // maximised one only Max=1, and a minimised one neither, although all three rows pass 800 by
    // 600.
    QTest::newRow("normal") << int(TWindowShape::Normal) << "ViewRibbon=1|Max=0|Width=800|Height=600|Theme=System|Spelling=1";
    QTest::newRow("maximised") << int(TWindowShape::Maximized) << "ViewRibbon=1|Max=1|Theme=System|Spelling=1";
    QTest::newRow("minimised") << int(TWindowShape::Minimized) << "ViewRibbon=1|Theme=System|Spelling=1";
}

void tst_AppLogic::settingsWrittenInOrder()
{
    QFETCH(int, shape);
    QFETCH(QString, tail);
    // The empty file name keeps the settings in memory, to be read back with SaveToStrings. The
    // braces matter: with `QString()` in their place the line would declare a function.
    TBigIniFile ini(QString{});
    TAppSettings s;
    s.GoalSound = "/x/penwell.wav";
    WriteAppSettings(ini, s, TWindowShape(shape), 800, 600);
    QByteArrayList lines;
    ini.SaveToStrings(lines);
    QStringList keys;
    for (const QByteArray& l : lines)
        keys << QString::fromUtf8(l);
    // Joining the lines with "|" puts section, keys and order into one string. The checks cover
    // its start and its end; keys written between ProofEXE and the tail are not compared.
    const QString all = keys.join('|');
    QVERIFY2(all.startsWith("[Penwell]|GoalSound=/x/penwell.wav|PlaySoundOnGoal=1|ShowNotificationOnGoal=1|"
                            "ShowAlertOnGoal=1|LastFile=|WordWrap=1|Font_Name=Courier New|Font_Color=clBlack|"
                            "Font_Size=10|AutoSaveEnabled=1|BoilerWidth=225|AutoSaveInterval=5|Top=0|Left=0|"
                            "ProjectPane=0|SearchPane=0|ProofEXE=|"), qPrintable(all));
    // The extra "|" at the end comes from an empty last line after the section.
    QVERIFY2(all.endsWith(tail + "|"), qPrintable(all));
}

void tst_AppLogic::badColourKeepsDefault()
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath("Wren.cfg");
    // One unusable value beside a good one: the colour falls back to its default, 0, and the size
    // of 14 must still be read.
    testfiles::write(cfg, "[Penwell]\r\nFont_Color=purplish\r\nFont_Size=14\r\n");
    TBigIniFile ini(cfg);
    const TAppSettings s = ReadAppSettings(ini, "/snd.wav");
    QCOMPARE(s.FontColor, TColor(0));
    QCOMPARE(s.FontSize, 14);
    // The file has no GoalSound, so the path given as the second argument is used.
    QCOMPARE(s.GoalSound, QString("/snd.wav"));
    QVERIFY(s.WordWrap && s.AutoSaveEnabled && s.ViewRibbon && !s.ProjectPane);
}

// Starts a QCoreApplication only, so nothing tested here may create a widget.
QTEST_GUILESS_MAIN(tst_AppLogic)
#include "tst_AppLogic.moc"
