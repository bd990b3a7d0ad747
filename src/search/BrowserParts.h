#pragma once

// The browser pane's small rules: which folder a drive item names, and the file list's masks.

#include <QString>
#include <QStringList>

namespace penwell {

// The mount path of a drive item ("/media/usb-stick - Floppy Drive" names /media/usb-stick):
// the drive label is taken off the end, so a hyphen inside the path stays.
QString DriveRoot(const QString& item);

// The masks of a filter box entry ("Rich Text (*.rtf)", "Code (*.c *.p)" or the bare "*.rtf;*.txt").
QString FilterMask(const QString& entry);

// The masks as the file list's name filters: letter case does not matter (a .wrenTXT mask
// shows a.wrentxt too), and "*.*" is every file, with or without a dot in its name.
QStringList MaskPatterns(const QString& mask);

} // namespace penwell
