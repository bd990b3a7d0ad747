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
    try {
        TBigIniFile ini(m_path);
        // A failed write is reported below; the retry on destruction must stay quiet.
        ini.OnFlushError = [](const QString&) {};
        use(ini);
        if (ini.Changed)
            ini.UpdateFile();
        return true;
    } catch (const EIniIOError& e) {
        if (!m_reported.contains(e.Message)) {
            m_reported.insert(e.Message);
            ShowWarning(m_modal, QStringLiteral("Penwell"), e.Message, m_parent);
        }
        return false;
    }
}

QString DefaultSettingsFile()
{
    return AddTrailingBackslash(GetShellFolder(QStringLiteral("AppData"))) + QStringLiteral("Wren/Wren.cfg");
}

} // namespace penwell
