#!/usr/bin/env python3
"""Writes the default goal sound: a short two-note chime as a 16-bit mono WAV file."""
import math
import struct
import sys
import wave

RATE = 22050


def tone(freq, seconds, volume=0.4):
    n = int(RATE * seconds)
    for i in range(n):
        fade = min(1.0, (n - i) / (RATE * 0.05)) * min(1.0, i / (RATE * 0.005))
        yield volume * fade * math.sin(2 * math.pi * freq * i / RATE)


def main(path):
    samples = list(tone(880.0, 0.18)) + list(tone(1318.5, 0.32))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


if __name__ == "__main__":
    main(sys.argv[1])
