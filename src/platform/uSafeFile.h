#pragma once

#include <QString>
#include <functional>

class QIODevice;

namespace penwell {

// Writes a file so that a crash, a full disk or a failed write never leaves it half-written.
// The producer streams the new content into the device and returns false to abandon the write.
// Normally the content goes to a temporary file beside the target that is renamed over it
// (permissions kept, symlinks followed, folder synced). Where a rename would change the file's
// identity (other hard links, another owner) or the folder is not writable, the old file is
// backed up, written in place and restored from the back-up if the write fails.
// Returns false with a message naming the path on failure; the old file is then whole.
bool WriteFileSafely(const QString& path, const std::function<bool(QIODevice&)>& produce,
                     QString* error);

// For producers that write a big file in pieces: sends what was written so far on its way to
// the disk in the background, so the closing sync waits for less. Does nothing on other devices.
void StartWriteBack(QIODevice& out);

// Convenience for content already in memory.
bool WriteFileSafely(const QString& path, const QByteArray& content, QString* error);

} // namespace penwell
