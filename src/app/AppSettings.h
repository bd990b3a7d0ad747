#pragma once

// Section "Penwell" of the settings file: what start-up reads and close writes.

#include "uBigIni.h"

#include <QColor>
#include <QString>

namespace penwell {

struct TAppSettings {
    QString GoalSound;
    bool PlaySoundOnGoal = true;
    bool ShowNotificationOnGoal = true;
    bool ShowAlertOnGoal = true;
    QString LastFile;
    bool WordWrap = true;
    QString FontName = QStringLiteral("Courier New");
    TColor FontColor = 0x000000;   // clBlack
    int FontSize = 10;
    bool AutoSaveEnabled = true;
    int BoilerWidth = 225;
    int AutoSaveInterval = 5;
    int Top = 0;
    int Left = 0;
    bool ProjectPane = false;
    bool SearchPane = false;
    QString ProofEXE;
    bool ViewRibbon = true;
    QString Theme = QStringLiteral("System");   // System, Light or Dark
    bool Spelling = true;                       // spelling as you type
};

// Stored colours keep red in the low byte (0x00BBGGRR).
inline QColor ColorFromTColor(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline TColor TColorFromColor(const QColor& c)
{
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

enum class TWindowShape { Normal, Maximized, Minimized };

// A colour that is neither a name nor a number keeps the default rather than stopping start-up.
TAppSettings ReadAppSettings(const TBigIniFile& ini, const QString& defaultGoalSound);

// Writes every key in its fixed order; Max/Width/Height by the window's shape.
void WriteAppSettings(TBigIniFile& ini, const TAppSettings& s, TWindowShape shape, int width, int height);

} // namespace penwell
