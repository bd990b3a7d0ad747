#pragma once

// The settings file: every command that reads or writes it goes through here, so that a
// file that cannot be read or written is reported and the program goes on.

#include "uBigIni.h"

#include <QSet>
#include <QString>

#include <functional>

class QWidget;

namespace penwell {

class TModalRunner;

class TSettingsFile {
public:
    TSettingsFile(TModalRunner& modal, QWidget* dialogParent, QString path);

    const QString& Path() const { return m_path; }

    // Runs `use` on a fresh instance of the file and writes at once what it changed. False
    // when the file could not be read or written; each distinct problem is shown once, so a
    // broken file does not raise a message at every command. A file that cannot be read is
    // taken as empty.
    bool Use(const std::function<void(TBigIniFile&)>& use);

private:
    TModalRunner& m_modal;
    QWidget* m_parent;
    QString m_path;
    QSet<QString> m_reported;
};

// Where the settings live: the per-user configuration folder + "Wren/Wren.cfg".
QString DefaultSettingsFile();

} // namespace penwell
