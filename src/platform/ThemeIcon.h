#pragma once

#include <QIcon>
#include <QString>

namespace penwell {

// An icon of the desktop's theme, looked up when it is first drawn or asked about: most of the
// window's icons sit in menus and tabs not shown at start. A name the theme lacks shows the
// fallback instead.
QIcon ThemeIcon(const QString& name, const QString& fallback = QStringLiteral("application-x-executable"));

} // namespace penwell
