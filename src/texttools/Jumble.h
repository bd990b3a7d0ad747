#pragma once

#include <QChar>
#include <QtGlobal>

#include <bit>
#include <functional>
#include <vector>

namespace penwell {

// Draws `n`-sided: returns a number from 0 to n - 1.
using TDraw = std::function<qsizetype(qsizetype n)>;

// Which of `count` items comes at each place of a jumble: for n = count down to 1 a draw r
// takes the item at 1-based position r of those left, or the first one when r is 0.
// A small, fast generator of 32-bit numbers (permuted congruential): Jumble draws one for
// every character of the selection.
class TJumbleGenerator {
public:
    using result_type = quint32;
    explicit TJumbleGenerator(quint64 seed = 0) { this->seed(seed); }
    void seed(quint64 value)
    {
        m_state = 0;
        (*this)();
        m_state += value;
        (*this)();
    }
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type(0); }
    result_type operator()()
    {
        const quint64 old = m_state;
        m_state = old * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::rotr(quint32(((old >> 18) ^ old) >> 27), int(old >> 59));
    }

private:
    quint64 m_state = 0;
};

// A fair draw from 0 to n - 1 (n below 2^32): a multiplication, and another one only in the
// rare case that would favour some numbers.
template <typename Generator>
qsizetype DrawBelow(Generator& generator, qsizetype n)
{
    const quint32 range = quint32(n);
    quint64 m = quint64(quint32(generator())) * range;
    if (quint32(m) < range) {
        const quint32 floor = quint32(-range) % range;
        while (quint32(m) < floor)
            m = quint64(quint32(generator())) * range;
    }
    return qsizetype(m >> 32);
}

std::vector<quint32> JumbleOrder(qsizetype count, const TDraw& draw);
// The same for code units that each stand alone: out[i] = units[order[i]], without the order.
void JumbleUnits(const QChar* units, qsizetype count, QChar* out, const TDraw& draw);

} // namespace penwell
