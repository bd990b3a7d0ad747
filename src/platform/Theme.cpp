/*
 * Switches the whole application between the look the desktop chose and a light or dark one drawn
 * with the Fusion style. ApplyTheme() records the desktop's style, palette and icon theme on its
 * first call, and later calls work from that record instead of the current state. That first call
 * must therefore come before anything else changes the three.
 */
#include "Theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>

#include <optional>

namespace penwell {

// Ignores case, so "dark" gives Dark. An empty name falls through to System like any unknown one.
TTheme ThemeFromName(const QString& name)
{
    if (name.compare(QLatin1String("Dark"), Qt::CaseInsensitive) == 0)
        return TTheme::Dark;
    if (name.compare(QLatin1String("Light"), Qt::CaseInsensitive) == 0)
        return TTheme::Light;
    return TTheme::System;
}

QString ThemeName(TTheme theme)
{
    switch (theme) {
    case TTheme::Dark: return QStringLiteral("Dark");
    case TTheme::Light: return QStringLiteral("Light");
    case TTheme::System: break;
    }
    return QStringLiteral("System");
}

QPalette DarkPalette()
{
    QPalette p;
    const QColor window(0x2B, 0x2D, 0x30), base(0x1E, 0x1F, 0x22), text(0xE6, 0xE6, 0xE6);
    const QColor button(0x3A, 0x3C, 0x40), highlight(0x3D, 0x7E, 0xD8), disabled(0x8A, 0x8C, 0x90);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x28, 0x2B));
    p.setColor(QPalette::ToolTipBase, button);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9C, 0xA0));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xFF, 0x6B, 0x6B));
    p.setColor(QPalette::Light, QColor(0x4A, 0x4C, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x42, 0x44, 0x48));
    p.setColor(QPalette::Mid, QColor(0x5A, 0x5C, 0x60));
    p.setColor(QPalette::Dark, QColor(0x18, 0x19, 0x1B));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x7A, 0xB0, 0xFF));
    p.setColor(QPalette::LinkVisited, QColor(0xC0, 0x9A, 0xFF));
    // The calls above name no colour group and so set all of them; these overrides for disabled
    // widgets have to come after.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4A, 0x4C, 0x50));
    return p;
}

QPalette LightPalette()
{
    // The factory hands over a new style that the caller must delete, so its palette is copied out
    // first. It returns null when it has no such style; a palette built from white then stands in.
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    const QPalette p = fusion ? fusion->standardPalette() : QPalette(Qt::white);
    delete fusion;
    return p;
}

namespace {

// The style is held by name because QApplication owns the style object and replaces it in
// setStyle().
struct TDesktopLook {
    QString Style;
    QPalette Palette;
    QString Icons;
};

// The icon theme drawn for the other kind of background, when one is installed beside it
// ("breeze" and "breeze-dark").
QString IconsFor(const QString& icons, bool dark)
{
    // Both directions start from the name without its suffix: "breeze-dark" loses five characters,
    // and the dark case adds them again.
    const QString light = icons.endsWith(QLatin1String("-dark")) ? icons.chopped(5) : icons;
    const QString wanted = dark ? light + QStringLiteral("-dark") : light;
    for (const QString& folder : QIcon::themeSearchPaths())
        if (QFileInfo::exists(folder + QLatin1Char('/') + wanted + QStringLiteral("/index.theme")))
            return wanted;
    return icons;
}

} // namespace

void ApplyTheme(TTheme theme)
{
    // What the desktop chose, kept from before the first change so System can return to it.
    static std::optional<TDesktopLook> desktop;
    if (!desktop)
        desktop = TDesktopLook{QApplication::style()->name(), QApplication::palette(), QIcon::themeName()};
    if (theme == TTheme::System) {
        // The style goes before the palette, since changing the style resets the application's
        // palette.
        if (QApplication::style()->name() != desktop->Style)
            QApplication::setStyle(desktop->Style);
        QApplication::setPalette(desktop->Palette);
        QIcon::setThemeName(desktop->Icons);
        return;
    }
    // Setting a style makes every widget polish itself again, so this is skipped when Fusion is
    // already in use, as when going from Light to Dark.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(theme == TTheme::Dark ? DarkPalette() : LightPalette());
    // Starts from the desktop's icon theme, not the current one, so repeated switches cannot drift
    // away from it.
    QIcon::setThemeName(IconsFor(desktop->Icons, theme == TTheme::Dark));
}

} // namespace penwell
