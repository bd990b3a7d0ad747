#pragma once

// The window's menus, pop-ups, ribbon and tool bars as lists of action names.

#include <QString>
#include <vector>

namespace penwell {

struct TMenuEntry {
    enum Kind { Action, Separator, Submenu };
    Kind kind;
    QString text;                       // action name, or the submenu's caption
    std::vector<TMenuEntry> children;   // submenu items
    QString objectName;                 // submenus the refresh addresses by name
};

inline TMenuEntry A(const char* action) { return {TMenuEntry::Action, QString::fromLatin1(action), {}, {}}; }
inline TMenuEntry Sep() { return {TMenuEntry::Separator, {}, {}, {}}; }
inline TMenuEntry Sub(const char* caption, std::vector<TMenuEntry> items, const char* name = "")
{
    return {TMenuEntry::Submenu, QString::fromUtf8(caption), std::move(items), QString::fromLatin1(name)};
}

struct TPopupDef {
    QString name;
    std::vector<TMenuEntry> items;   // empty for menus filled when they open
};

// Ribbon buttons: a large button, a column of small ones, or a separator line.
struct TRibbonButton {
    enum Kind { Large, Small, Separator };
    enum Style { Plain, DropDown, WithDropDown };
    Kind kind;
    QString action;    // the command run on click (empty for a plain drop-down)
    QString caption;   // empty: the command's own caption
    Style style = Plain;
    QString popup;     // the menu it opens
};
struct TRibbonPane { QString caption; std::vector<TRibbonButton> buttons; };
struct TRibbonTab { QString caption; std::vector<TRibbonPane> panes; };

// Tool bars of the panes and pages: action names, "-" for a separator gap, and "#name" for a
// plain tool button of that objectName wired to a handler of its own.
struct TToolBarDef { QString name; std::vector<QString> items; };

std::vector<TMenuEntry> MainMenu();
std::vector<TPopupDef> PopupMenus();
std::vector<TRibbonTab> RibbonTabs();
std::vector<TToolBarDef> ToolBars();

} // namespace penwell
