#include "SettingsFile.h"

#include "uSystem.h"
#include "uWarning.h"

namespace penwell {

TSettingsFile::TSettingsFile(TModalRunner& modal, QWidget* dialogParent, QString path)
    : m_modal(modal), m_parent(dialogParent), m_path(std::move(path))
{
}

bool TSettingsFile::Use(const std::function<void(TBigIniFile&)>& use)
{
    bool used = false;
    try {
        TBigIniFile ini(m_path);
        // A failed write is reported below; the retry on destruction must stay quiet.
        ini.OnFlushError = [](const QString&) {};
        used = true;
        use(ini);
        if (ini.Changed)
            ini.UpdateFile();
        return true;
    } catch (const EIniIOError& e) {
        if (!m_reported.contains(e.Message)) {
            m_reported.insert(e.Message);
            ShowWarning(m_modal, QStringLiteral("Penwell"), e.Message, m_parent);
        }
    }
    if (!used) {
        // What could not be read counts as empty, so every setting takes its default; what
        // is written there goes nowhere.
        TBigIniFile empty{QString()};
        empty.OnFlushError = [](const QString&) {};
        use(empty);
        empty.Changed = false;
    }
    return false;
}

QString DefaultSettingsFile()
{
    return AddTrailingBackslash(GetShellFolder(QStringLiteral("AppData"))) + QStringLiteral("Wren/Wren.cfg");
}

} // namespace penwell
