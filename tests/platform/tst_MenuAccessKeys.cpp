#include "MenuAccessKeys.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace penwell;

namespace {

const char* const kTitles[] = {"&File", "&Project", "&Edit", "F&ormat", "&Highlighter", "Se&lection", "&CTD",
                               "&Boiler Plate", "&Insert", "Settin&gs", "&Tools", "&View", "&Help"};

// The main window's menu bar with its thirteen titles. Highlighter has an item of its own on H,
// so that Alt+H moving on to Help shows the title keys win over the open menu's items.
struct Window {
    QMainWindow main;
    QLineEdit* edit = new QLineEdit;
    QHash<QString, QMenu*> menus;
    QAction* command = new QAction(QStringLiteral("Command"), &main);
    int commandFired = 0;
    int itemFired = 0;
    TMenuAccessKeys* keys = nullptr;

    explicit Window(const QStringList& hiddenAtStart = {})
    {
        main.setCentralWidget(edit);
        for (const char* title : kTitles) {
            QMenu* menu = main.menuBar()->addMenu(QString::fromLatin1(title));
            menu->addAction(QStringLiteral("&Open"));
            menu->addAction(QStringLiteral("&New"));
            menus.insert(QString::fromLatin1(title), menu);
        }
        QObject::connect(menus["&Highlighter"]->addAction(QStringLiteral("&Hide tokens")), &QAction::triggered,
                         &main, [this] { ++itemFired; });
        for (const QString& title : hiddenAtStart)
            menus[title]->menuAction()->setVisible(false);
        command->setShortcut(QKeySequence(QStringLiteral("Alt+N")));
        main.addAction(command);
        QObject::connect(command, &QAction::triggered, &main, [this] { ++commandFired; });
        keys = new TMenuAccessKeys(main.menuBar());
    }

    bool show()
    {
        main.show();
        if (!QTest::qWaitForWindowActive(&main))
            return false;
        edit->setFocus();
        return edit->hasFocus();
    }

    // Where a person's key press goes: the open menu, else the focused widget.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::AltModifier)
    {
        QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                        : QApplication::focusWidget();
        QTest::keyClick(to ? to : &main, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }

    // The title whose menu is open; empty when none is.
    QString open() const
    {
        QStringList shown;
        for (auto it = menus.begin(); it != menus.end(); ++it)
            if (it.value()->isVisible())
                shown << it.key();
        return shown.size() == 1 ? shown.first() : shown.join(QLatin1Char('+'));
    }

    void closeMenus()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QApplication::processEvents();
    }

    void setShown(const QString& title, bool shown) { menus[title]->menuAction()->setVisible(shown); }
};

} // namespace

class tst_MenuAccessKeys : public QObject {
    Q_OBJECT
private slots:
    void everyShownTitleOpensWithItsKey();
    void sharedKeyOpensFirstThenCycles();
    void hiddenTitleTakesNoKey_data();
    void hiddenTitleTakesNoKey();
    void plainTypingAndCommandShortcutsStay();
};

void tst_MenuAccessKeys::everyShownTitleOpensWithItsKey()
{
    Window w({"&Highlighter"});
    QVERIFY(w.show());
    for (const char* title : kTitles) {
        const QString text = QString::fromLatin1(title);
        if (text == "&Highlighter")
            continue;
        w.press(TMenuAccessKeys::AccessKey(text));
        QCOMPARE(w.open(), text);
        QCOMPARE(w.main.menuBar()->activeAction(), w.menus[text]->menuAction());
        w.closeMenus();
    }
    QCOMPARE(w.itemFired, 0);
}

// The first press opens the first shown title with the key, every press after it while a menu
// is open the next one, round again; a fresh press after closing starts from the first.
void tst_MenuAccessKeys::sharedKeyOpensFirstThenCycles()
{
    Window w;
    QVERIFY(w.show());
    for (const char* expected : {"&Highlighter", "&Help", "&Highlighter", "&Help"}) {
        w.press(Qt::Key_H);
        QCOMPARE(w.open(), QString::fromLatin1(expected));
    }
    w.closeMenus();
    w.press(Qt::Key_H);
    QCOMPARE(w.open(), QString("&Highlighter"));
    QCOMPARE(w.itemFired, 0);
    // Plain H in the open menu is still its item's key.
    w.press(Qt::Key_H, Qt::NoModifier);
    QCOMPARE(w.itemFired, 1);
    QCOMPARE(w.open(), QString());
    // Alt pressed and let go on its own still closes an open menu.
    w.press(Qt::Key_H);
    QCOMPARE(w.open(), QString("&Highlighter"));
    w.press(Qt::Key_Alt, Qt::NoModifier);
    QCOMPARE(w.open(), QString());
}

void tst_MenuAccessKeys::hiddenTitleTakesNoKey_data()
{
    QTest::addColumn<bool>("hiddenAtStart");
    QTest::newRow("hidden before the keys are attached") << true;
    QTest::newRow("hidden while the window runs") << false;
}

void tst_MenuAccessKeys::hiddenTitleTakesNoKey()
{
    QFETCH(bool, hiddenAtStart);
    Window w(hiddenAtStart ? QStringList{"&Highlighter", "&CTD"} : QStringList{});
    QVERIFY(w.show());
    if (!hiddenAtStart) {
        w.press(Qt::Key_H);
        QCOMPARE(w.open(), QString("&Highlighter"));
        w.closeMenus();
        w.setShown("&Highlighter", false);
        w.setShown("&CTD", false);
    }
    QAction* highlighter = w.menus["&Highlighter"]->menuAction();
    QCOMPARE(w.keys->TitleText(highlighter), QString("&Highlighter"));

    w.press(Qt::Key_H);
    QCOMPARE(w.open(), QString("&Help"));
    w.press(Qt::Key_H);
    QCOMPARE(w.open(), QString("&Help"));
    QCOMPARE(w.main.menuBar()->activeAction(), w.menus["&Help"]->menuAction());
    w.closeMenus();

    // A key only a hidden title has is free for the window's commands.
    w.command->setShortcut(QKeySequence(QStringLiteral("Alt+C")));
    w.press(Qt::Key_C);
    QCOMPARE(w.open(), QString());
    QCOMPARE(w.commandFired, 1);
    QVERIFY(!w.main.menuBar()->activeAction());

    // Renamed while hidden, then shown: the new name and its key stand.
    w.menus["&CTD"]->setTitle(QStringLiteral("C&TD"));
    QCOMPARE(w.keys->TitleText(w.menus["&CTD"]->menuAction()), QString("C&TD"));
    w.setShown("&CTD", true);
    QCOMPARE(w.menus["&CTD"]->title(), QString("C&TD"));

    w.setShown("&Highlighter", true);
    QCOMPARE(highlighter->text(), QString("&Highlighter"));
    w.press(Qt::Key_H);
    QCOMPARE(w.open(), QString("&Highlighter"));
    w.closeMenus();
    w.press(Qt::Key_C);
    QCOMPARE(w.commandFired, 2);

    // Taken off the bar, the keys give hidden titles their texts back.
    w.setShown("&Highlighter", false);
    QCOMPARE(highlighter->text(), QString("Highlighter"));
    delete w.keys;
    QCOMPARE(highlighter->text(), QString("&Highlighter"));
}

void tst_MenuAccessKeys::plainTypingAndCommandShortcutsStay()
{
    Window w({"&Highlighter"});
    QVERIFY(w.show());
    for (int key : {Qt::Key_H, Qt::Key_F, Qt::Key_G})
        w.press(key, Qt::NoModifier);
    QCOMPARE(w.edit->text(), QString("hfg"));
    QCOMPARE(w.open(), QString());

    w.press(Qt::Key_N);
    QCOMPARE(w.commandFired, 1);
    QCOMPARE(w.open(), QString());

    // Alt with another modifier is not an access key.
    w.press(Qt::Key_F, Qt::AltModifier | Qt::ControlModifier);
    QCOMPARE(w.open(), QString());
}

QTEST_MAIN(tst_MenuAccessKeys)
#include "tst_MenuAccessKeys.moc"
