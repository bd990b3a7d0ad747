#pragma once

// A tabbed ribbon tool bar: a "Menu" button, tabs of captioned panes, large buttons, columns
// of small buttons, drop-down buttons and buttons with a drop-down arrow, in a dark flat style.

#include <QIcon>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenu;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace penwell {

class TRibbon : public QWidget {
    Q_OBJECT
public:
    enum ButtonStyle { Plain, DropDown, WithDropDown };

    explicit TRibbon(QWidget* parent = nullptr);

    QToolButton* MenuButton() const { return m_menuButton; }
    QTabWidget* Tabs() const { return m_tabs; }

    int AddTab(const QString& caption);
    // Returns the pane's index within its tab.
    int AddPane(int tab, const QString& caption);
    QToolButton* AddLarge(int tab, int pane, QAction* action, const QString& caption,
                          ButtonStyle style, QMenu* menu);
    QToolButton* AddSmall(int tab, int pane, QAction* action);
    void AddSeparator(int tab, int pane);
    // Sets a button's icon as the ribbon shows icons (lightened for the dark background).
    static QIcon ForDarkBackground(const QIcon& icon);

private:
    struct Pane { QHBoxLayout* row; QVBoxLayout* smallColumn; };
    Pane& pane(int tab, int pane);
    static void setUpButton(QToolButton* button, QAction* action, const QString& caption, ButtonStyle style,
                            QMenu* menu);

    QToolButton* m_menuButton;
    QTabWidget* m_tabs;
    std::vector<std::vector<Pane>> m_panes;
};

} // namespace penwell
