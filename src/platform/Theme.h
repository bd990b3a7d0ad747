#pragma once

#include <QPalette>
#include <QString>

namespace penwell {

// The "Theme" setting: the desktop's own colours, or Penwell's light or dark ones.
enum class TTheme { System, Light, Dark };

TTheme ThemeFromName(const QString& name);   // anything unknown is System
QString ThemeName(TTheme theme);

QPalette DarkPalette();
QPalette LightPalette();

// Sets the application's style and palette; System gives back what the desktop chose.
void ApplyTheme(TTheme theme);

} // namespace penwell
