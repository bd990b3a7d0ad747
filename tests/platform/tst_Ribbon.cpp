/*
 * Checks how the ribbon lays out large buttons, how it recolours icons for a dark background, and
 * how icons are looked up in the theme. The layout test builds a real ribbon, shows it in a narrow
 * window and measures the buttons with the style's own metrics. The icon tests render icons to
 * images and compare pixels.
 */
#include "uRibbon.h"
#include "ThemeIcon.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QtTest>

using namespace penwell;

namespace {

// The style option a tool button paints with (initStyleOption is protected).
struct StyleOptionOf : QToolButton {
    // Naming the protected member through this derived struct makes the access legal, and the
    // resulting pointer still works on an ordinary QToolButton. No StyleOptionOf object is ever
    // created.
    static QStyleOptionToolButton of(const QToolButton* button)
    {
        QStyleOptionToolButton option;
        (button->*(&StyleOptionOf::initStyleOption))(&option);
        return option;
    }
};

// A plain filled picture is enough, as the layout test needs an icon that takes up space, not a
// particular drawing.
QIcon someIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

} // namespace

class tst_Ribbon : public QObject {
    Q_OBJECT
private slots:
    void largeCaptionsShowWhole();
    void greyIconsLightenedColouredKept();
    void themeIconsFoundWhenUsed();
};

// Squeezed into a narrow window, every large button keeps room for each line of its caption,
// and a caption of several words goes onto two lines unless a drop-down arrow sits below it.
void tst_Ribbon::largeCaptionsShowWhole()
{
    // The last field is the number of caption lines expected; withAction tells whether the button
    // is given an action of its own or none.
    struct Case { const char* caption; TRibbon::ButtonStyle style; bool withAction; int lines; };
    // The same caption appears under different styles to show that the style decides the wrapping:
    // "Open Recent Files" takes two lines as Plain but one as DropDown, while "Save As..." wraps
    // both as Plain and as WithDropDown. Single words stay on one line however long they are.
    const Case cases[] = {
        {"Settings", TRibbon::DropDown, false, 1},
        {"Properties", TRibbon::Plain, true, 1},
        {"Selection", TRibbon::DropDown, false, 1},
        {"External", TRibbon::DropDown, false, 1},
        {"Save As...", TRibbon::Plain, true, 2},
        {"Save As...", TRibbon::WithDropDown, true, 2},
        {"W/C", TRibbon::DropDown, false, 1},
        {"Open Recent Files", TRibbon::Plain, true, 2},
        {"Open Recent Files", TRibbon::DropDown, false, 1},
        {"Configuration", TRibbon::Plain, true, 1},
    };

    TRibbon ribbon;
    QMenu menu(QStringLiteral("Menu"));
    menu.setIcon(someIcon());
    QList<QAction*> actions;
    const int tab = ribbon.AddTab(QStringLiteral("General"));
    QList<QToolButton*> buttons;
    for (const Case& c : cases) {
        // One pane per button, so ten panes compete for the 200 pixels set below.
        const int pane = ribbon.AddPane(tab, QStringLiteral("Pane"));
        auto* action = c.withAction ? new QAction(someIcon(), QStringLiteral("Command"), &ribbon) : nullptr;
        buttons << ribbon.AddLarge(tab, pane, action, QString::fromLatin1(c.caption), c.style,
                                   c.style == TRibbon::Plain ? nullptr : &menu);
    }
    ribbon.resize(200, ribbon.height());
    ribbon.show();
    // Sizes are final only after the window has been shown and laid out, so measuring waits for
    // this.
    QVERIFY(QTest::qWaitForWindowExposed(&ribbon));
    // The buttons scroll; they never hold the window wider than the screen.
    QCOMPARE(ribbon.width(), 200);
    // A surrounding layout goes by the minimum hint, so a narrow current width alone would not
    // prove that the window can shrink.
    QVERIFY(ribbon.minimumSizeHint().width() <= 200);

    for (int i = 0; i < buttons.size(); ++i) {
        const Case& c = cases[i];
        QToolButton* button = buttons[i];
        const QString caption = QString::fromLatin1(c.caption);
        QVERIFY2(button->isVisible(), c.caption);

        // Wrapping is stored as line breaks in the button text. Joining the lines with blanks must
        // give the caption back, which shows that no word was lost or cut.
        const QStringList lines = button->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), c.lines);
        QCOMPARE(lines.join(QLatin1Char(' ')), caption);

        const QStyleOptionToolButton option = StyleOptionOf::of(button);
        // The label is painted inside the button's frame.
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        // The label area is the button part of the control without its frame on all four sides.
        const QRect room = button->style()
                               ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, button)
                               .adjusted(frame, frame, -frame, -frame);
        const QFontMetrics metrics = button->fontMetrics();
        for (const QString& line : lines)
            QVERIFY2(room.width() >= metrics.horizontalAdvance(line),
                     qPrintable(QStringLiteral("%1: %2 px for \"%3\" (%4 px)")
                                    .arg(caption).arg(room.width()).arg(line)
                                    .arg(metrics.horizontalAdvance(line))));
        // The icon and the caption lines are stacked, so a two-line caption needs the icon height
        // plus twice the line spacing.
        QVERIFY2(room.height() >= option.iconSize.height() + lines.size() * metrics.lineSpacing(),
                 c.caption);
    }
}

void tst_Ribbon::greyIconsLightenedColouredKept()
{
    auto solid = [](QColor colour) {
        QPixmap p(22, 22);
        p.fill(colour);
        return QIcon(p);
    };
    // Equal channels, as in 40, 40, 40, mean a grey, which is lifted to E0; the red below has a
    // clear hue and must come out unchanged.
    const QIcon grey = TRibbon::ForDarkBackground(solid(QColor(40, 40, 40)));
    const QIcon red = TRibbon::ForDarkBackground(solid(QColor(200, 20, 20)));
    QCOMPARE(grey.pixmap(22, 22).toImage().pixelColor(5, 5), QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(red.pixmap(22, 22).toImage().pixelColor(5, 5), QColor(200, 20, 20));
    // A size other than that of the source picture must be delivered as asked.
    QCOMPARE(grey.pixmap(16, 16).size(), QSize(16, 16));
    // Disabled buttons get the style's disabled look of the lightened picture.
    const QColor disabled = grey.pixmap(QSize(22, 22), QIcon::Disabled).toImage().pixelColor(5, 5);
    // Differing from both colours rules out that the disabled state skips the dimming or falls
    // back to the dark original.
    QVERIFY(disabled != QColor(0xE0, 0xE0, 0xE0));
    QVERIFY(disabled != QColor(40, 40, 40));
}

void tst_Ribbon::themeIconsFoundWhenUsed()
{
    // The headless platform searches no system folder for themes.
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("breeze"));
    const QIcon save = ThemeIcon("document-save");
    QVERIFY(!save.isNull());
    // QIcon has no equality operator, so the rendered pictures are compared.
    QCOMPARE(save.pixmap(22, 22).toImage(), QIcon::fromTheme("document-save").pixmap(22, 22).toImage());
    // A name the theme lacks shows the fallback, also through the ribbon's lighter copy.
    const QImage fallback = QIcon::fromTheme("application-x-executable").pixmap(22, 22).toImage();
    // Without this check a theme lacking the fallback would give two null images, and the next
    // comparison would pass for nothing.
    QVERIFY(!fallback.isNull());
    QCOMPARE(ThemeIcon("no-such-icon-anywhere").pixmap(22, 22).toImage(), fallback);
    QVERIFY(!TRibbon::ForDarkBackground(ThemeIcon("no-such-icon-anywhere")).pixmap(22, 22).isNull());
    // An empty second argument turns the fallback off, so the caller can tell that the icon is
    // missing.
    QVERIFY(ThemeIcon("no-such-icon-anywhere", QString()).isNull());
}

QTEST_MAIN(tst_Ribbon)
#include "tst_Ribbon.moc"
