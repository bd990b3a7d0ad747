#pragma once

// Whether a file is a WAV sound the player can take whole: a regular file with a RIFF/WAVE
// header, a PCM or float format chunk and a data chunk that the file really holds. Only the
// chunk headers are read, so a large file costs no more than a small one.

#include <QString>

namespace penwell {

bool IsPlayableWav(const QString& path);

} // namespace penwell
