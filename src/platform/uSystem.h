#pragma once

// Small system queries shared by several subsystems, mapped to the Linux desktop.

#include <QString>
#include <QStringList>

namespace penwell {

// The per-user folder of that name with a trailing separator: "AppData" is the XDG
// configuration folder ($XDG_CONFIG_HOME, else ~/.config). Unknown names give "/".
QString GetShellFolder(const QString& name);
QString GetTempFolder();            // with a trailing separator
QString GetCurrentUserName();       // the login name
QString GetComputerNameText();      // the host name
QString AddTrailingBackslash(const QString& path);   // appends the native separator

// One item per mounted file system: its mount path and a label by kind.
QStringList ListDrives();
// The label for one file system, from its type, device and mount path.
QString DriveLabel(const QString& fsType, const QString& device, const QString& mountPath);

QString SoundexCode(const QString& word, int length = 4);

// The executable's path with its extension replaced ("penwell" -> "penwell.dict"), or the
// installed data folder's copy when there is none beside the executable.
QString DataFileBesideExecutable(const QString& extension);

} // namespace penwell
