/*
 * Loads the program's settings from one section of an ini file into a plain structure and writes
 * them back. Both functions name the keys separately, so a key renamed in one but not the other
 * would lose its setting without an error. The window's size and maximized state are only written
 * here: they come in as arguments and are not part of what the reader returns.
 */
#include "AppSettings.h"

namespace penwell {

namespace {
const char* const kSection = "Penwell";
}

// The last argument of each read is the default for that setting. The goal sound's default comes
// from the caller, the others are fixed here.
TAppSettings ReadAppSettings(const TBigIniFile& ini, const QString& defaultGoalSound)
{
    TAppSettings s;
    s.GoalSound = ini.ReadText(kSection, "GoalSound", defaultGoalSound);
    s.PlaySoundOnGoal = ini.ReadBool(kSection, "PlaySoundOnGoal", true);
    s.ShowNotificationOnGoal = ini.ReadBool(kSection, "ShowNotificationOnGoal", true);
    s.ShowAlertOnGoal = ini.ReadBool(kSection, "ShowAlertOnGoal", true);
    s.LastFile = ini.ReadText(kSection, "LastFile", QString());
    s.WordWrap = ini.ReadBool(kSection, "WordWrap", true);
    s.FontName = ini.ReadText(kSection, "Font_Name", QStringLiteral("Courier New"));
    // A colour text that cannot be converted throws. Catching it here falls back to black and lets
    // the remaining settings load, instead of losing them all to one bad value.
    try {
        s.FontColor = ini.ReadColor(kSection, "Font_Color", 0x000000);
    } catch (const EConvertError&) {
        s.FontColor = 0x000000;
    }
    s.FontSize = ini.ReadInteger(kSection, "Font_Size", 10);
    s.AutoSaveEnabled = ini.ReadBool(kSection, "AutoSaveEnabled", true);
    s.BoilerWidth = ini.ReadInteger(kSection, "BoilerWidth", 225);
    s.AutoSaveInterval = ini.ReadInteger(kSection, "AutoSaveInterval", 5);
    s.Top = ini.ReadInteger(kSection, "Top", 0);
    s.Left = ini.ReadInteger(kSection, "Left", 0);
    s.ProjectPane = ini.ReadBool(kSection, "ProjectPane", false);
    s.SearchPane = ini.ReadBool(kSection, "SearchPane", false);
    s.ProofEXE = ini.ReadText(kSection, "ProofEXE", QString());
    s.ViewRibbon = ini.ReadBool(kSection, "ViewRibbon", true);
    s.Theme = ini.ReadText(kSection, "Theme", QStringLiteral("System"));
    s.Spelling = ini.ReadBool(kSection, "Spelling", true);
    return s;
}

void WriteAppSettings(TBigIniFile& ini, const TAppSettings& s, TWindowShape shape, int width, int height)
{
    ini.WriteString(kSection, "GoalSound", s.GoalSound);
    ini.WriteBool(kSection, "PlaySoundOnGoal", s.PlaySoundOnGoal);
    ini.WriteBool(kSection, "ShowNotificationOnGoal", s.ShowNotificationOnGoal);
    ini.WriteBool(kSection, "ShowAlertOnGoal", s.ShowAlertOnGoal);
    ini.WriteString(kSection, "LastFile", s.LastFile);
    ini.WriteBool(kSection, "WordWrap", s.WordWrap);
    ini.WriteString(kSection, "Font_Name", s.FontName);
    ini.WriteColor(kSection, "Font_Color", s.FontColor);
    ini.WriteInteger(kSection, "Font_Size", s.FontSize);
    ini.WriteBool(kSection, "AutoSaveEnabled", s.AutoSaveEnabled);
    ini.WriteInteger(kSection, "BoilerWidth", s.BoilerWidth);
    ini.WriteInteger(kSection, "AutoSaveInterval", s.AutoSaveInterval);
    ini.WriteInteger(kSection, "Top", s.Top);
    ini.WriteInteger(kSection, "Left", s.Left);
    ini.WriteBool(kSection, "ProjectPane", s.ProjectPane);
    ini.WriteBool(kSection, "SearchPane", s.SearchPane);
    ini.WriteString(kSection, "ProofEXE", s.ProofEXE);
    ini.WriteBool(kSection, "ViewRibbon", s.ViewRibbon);
    // The size is stored only for a normal window. After a 900 by 600 window is maximized, just
    // "Max" changes and the file keeps 900 by 600 as the size to return to. For any other shape,
    // none of the three keys is touched.
    if (shape == TWindowShape::Normal) {
        ini.WriteBool(kSection, "Max", false);
        ini.WriteInteger(kSection, "Width", width);
        ini.WriteInteger(kSection, "Height", height);
    } else if (shape == TWindowShape::Maximized) {
        ini.WriteBool(kSection, "Max", true);
    }
    // Not one of the keys other writers of this file know: it comes after all of them.
    ini.WriteString(kSection, "Theme", s.Theme);
    ini.WriteBool(kSection, "Spelling", s.Spelling);
}

} // namespace penwell
