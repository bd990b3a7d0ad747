#pragma once

#include <QChar>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace penwell {

// Jumble's draws, a block at a time: out[j] is the draw of step `step + j` of a jumble of
// `count` items, a number from 0 to count - step - j - 1. A draw depends on its step alone, so
// any core may make any block, and blocks may be made at the same time.
using TDraws = std::function<void(qsizetype step, qsizetype count, quint32* out, qsizetype many)>;

// Jumble's generator: the same jumbles, one after another, from the same seed. Each jumble
// draws from its own key, and draw i of a jumble is a mix of the key and i (a counter-based
// generator), which is what lets two cores draw at once. The 64 mixed bits are scaled to n,
// which leaves a bias below n / 2^64: none that any number of jumbles could show.
class TJumbleGenerator {
public:
    explicit TJumbleGenerator(quint64 seed = 0) { this->seed(seed); }
    void seed(quint64 value) { m_next = Mix(value + kGamma); }

    // The draws of the next jumble.
    TDraws Next()
    {
        const quint64 key = m_next;
        m_next = Mix(m_next + kGamma);
        return [key](qsizetype step, qsizetype count, quint32* out, qsizetype many) {
            for (qsizetype j = 0; j < many; ++j) {
                const quint64 bits = Mix(key + quint64(step + j + 1) * kGamma);
                out[j] = quint32((unsigned __int128)bits * quint64(count - step - j) >> 64);
            }
        };
    }

private:
    static constexpr quint64 kGamma = 0x9E3779B97F4A7C15ULL;
    static constexpr quint64 Mix(quint64 z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    quint64 m_next = 0;
};

// Which of `count` items comes at each place of a jumble: for n = count down to 1 a draw r
// takes the item at 1-based position r of those left, or the first one when r is 0.
std::vector<quint32> JumbleOrder(qsizetype count, const TDraws& draws);
// The same for code units that each stand alone: out[i] = units[order[i]], without the order.
void JumbleUnits(const QChar* units, qsizetype count, QChar* out, const TDraws& draws);

} // namespace penwell
