#pragma once

#include <QChar>
#include <QtGlobal>

#include <functional>
#include <random>
#include <vector>

namespace penwell {

// Draws `n`-sided: returns a number from 0 to n - 1.
using TDraw = std::function<qsizetype(qsizetype n)>;

// Which of `count` items comes at each place of a jumble: for n = count down to 1 a draw r
// takes the item at 1-based position r of those left, or the first one when r is 0.
// A fair draw from 0 to n - 1 (n below 2^32): a multiplication, and another one only in the
// rare case that would favour some numbers.
inline qsizetype DrawBelow(std::mt19937& generator, qsizetype n)
{
    const quint32 range = quint32(n);
    quint64 m = quint64(generator()) * range;
    if (quint32(m) < range) {
        const quint32 floor = quint32(-range) % range;
        while (quint32(m) < floor)
            m = quint64(generator()) * range;
    }
    return qsizetype(m >> 32);
}

std::vector<quint32> JumbleOrder(qsizetype count, const TDraw& draw);
// The same for code units that each stand alone: out[i] = units[order[i]], without the order.
void JumbleUnits(const QChar* units, qsizetype count, QChar* out, const TDraw& draw);

} // namespace penwell
