#include "Jumble.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace penwell {
namespace {

constexpr qsizetype kPart = qsizetype(1) << 16;   // items a part: a rank in one fits 16 bits

// How many items are left in each of a number of bins, in a complete binary tree whose every
// inner node counts the items left under its left child. The bins are padded with empty ones
// to a power of two, so that a take walks from the root to its bin in a fixed number of steps,
// taking the item off each count it passes on the way. The walk's turns are random: they are
// masks, as a mispredicted branch costs more than the rest of a step.
class TBins {
public:
    // `count` items, `size` to a bin; the last bin holds what is over.
    TBins(qsizetype count, qsizetype size)
        : m_bins(qsizetype(std::bit_ceil(size_t((count + size - 1) / size)))), m_left(size_t(m_bins), 0)
    {
        std::vector<qsizetype> under(size_t(2 * m_bins), 0);
        for (qsizetype b = 0; b < m_bins; ++b)
            under[size_t(m_bins + b)] = std::clamp<qsizetype>(count - b * size, 0, size);
        for (qsizetype v = m_bins - 1; v >= 1; --v) {
            under[size_t(v)] = under[size_t(2 * v)] + under[size_t(2 * v + 1)];
            m_left[size_t(v)] = quint32(under[size_t(2 * v)]);
        }
    }

    // Takes one item from the bin that holds the k-th item left (1-based) and says which bin
    // that is; k becomes the item's rank within it.
    qsizetype Take(qsizetype& k)
    {
        qsizetype v = 1;
        while (v < m_bins) {
            const qsizetype left = m_left[size_t(v)];
            const qsizetype right = -qsizetype(left < k);   // all ones or none: no branch
            k -= left & right;
            m_left[size_t(v)] -= quint32(~right & 1);
            v = 2 * v + (right & 1);
        }
        return v - m_bins;
    }

private:
    qsizetype m_bins;
    std::vector<quint32> m_left;   // [1, m_bins): the inner nodes
};

// Where the k-th set bit of `word` is (1-based k, at most its count). The running counts of
// its bytes come at once from a few shifts and a multiply; the byte that holds the bit is found
// by halving without a branch, and the bit within the byte by dropping the ones before it.
int SelectBit(quint64 word, qsizetype k)
{
    quint64 bytes = word - ((word >> 1) & 0x5555555555555555ULL);
    bytes = (bytes & 0x3333333333333333ULL) + ((bytes >> 2) & 0x3333333333333333ULL);
    bytes = (bytes + (bytes >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    const quint64 upTo = bytes * 0x0101010101010101ULL;   // byte i: the set bits in bytes 0 to i
    int byte = 0;
    for (int width = 4; width; width >>= 1) {
        const qsizetype before = qsizetype(upTo >> ((byte + width - 1) * 8)) & 0xFF;
        byte += width & -int(before < k);
    }
    if (byte)
        k -= qsizetype(upTo >> ((byte - 1) * 8)) & 0xFF;
    quint64 bits = (word >> (byte * 8)) & 0xFF;
    for (; k > 1; --k)
        bits &= bits - 1;   // the lowest set bit goes
    return byte * 8 + std::countr_zero(bits);
}

// The items of one part still left, one bit each, and how many are left in each word.
class TPart {
public:
    explicit TPart(qsizetype size) : m_words(size, 64), m_bits(size_t((size + 63) / 64), ~quint64(0))
    {
        if (size % 64)
            m_bits.back() = (quint64(1) << (size % 64)) - 1;
    }
    // Takes the k-th item left (1-based) and says which it was.
    quint16 Take(qsizetype k)
    {
        const qsizetype w = m_words.Take(k);
        const int bit = SelectBit(m_bits[size_t(w)], k);
        m_bits[size_t(w)] &= ~(quint64(1) << bit);
        return quint16(w * 64 + bit);
    }

private:
    TBins m_words;
    std::vector<quint64> m_bits;
};

// Works out a jumble of `count` items: `value(item)` is what an item leaves at its place, 16
// bits of it, and `place(i, part, v)` is told, for every place i in order, the part its item
// came from and its value.
//
// A single tree over ten million items would wait on memory at every take. So the takes are
// first dealt out to parts of 65,536 items, whose counts stay in the cache, with their rank in
// the part; each part then works its own takes, in order, over a bitmap and a tree of its own
// that fit the cache, and leaves the taken item's value where its rank was, reading the items
// while they are in the cache too; and the places are filled from the parts in the order they
// were dealt.
template <typename Value, typename Place>
void Jumble(qsizetype count, const TDraws& draws, Value value, Place place)
{
    if (count <= 0)
        return;
    const qsizetype parts = (count + kPart - 1) / kPart;
    TBins dealer(count, kPart);
    std::vector<quint16> partOf(static_cast<size_t>(count)), taken(static_cast<size_t>(count));
    std::vector<qsizetype> filled(size_t(parts), 0);
    std::array<quint32, 1024> block;
    for (qsizetype step = 0; step < count; step += qsizetype(block.size())) {
        const qsizetype many = std::min(qsizetype(block.size()), count - step);
        draws(step, count, block.data(), many);
        for (qsizetype j = 0; j < many; ++j) {
            // r of the n left: the item at 1-based position r, the first for 0. A draw is
            // below n, so the last item stays until it is alone.
            const qsizetype n = count - step - j;
            qsizetype k = std::clamp<qsizetype>(block[size_t(j)], 1, std::max<qsizetype>(n - 1, 1));
            const qsizetype p = dealer.Take(k);
            partOf[size_t(step + j)] = quint16(p);
            taken[size_t(p * kPart + filled[size_t(p)]++)] = quint16(k - 1);
        }
    }
    for (qsizetype p = 0; p < parts; ++p) {
        TPart part(filled[size_t(p)]);
        quint16* const ranks = taken.data() + p * kPart;
        for (qsizetype i = 0; i < filled[size_t(p)]; ++i)
            ranks[i] = value(quint32(p * kPart + part.Take(qsizetype(ranks[i]) + 1)));
    }
    std::fill(filled.begin(), filled.end(), 0);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype p = partOf[size_t(i)];
        place(i, p, taken[size_t(p * kPart + filled[size_t(p)]++)]);
    }
}

} // namespace

std::vector<quint32> JumbleOrder(qsizetype count, const TDraws& draws)
{
    std::vector<quint32> order(size_t(std::max<qsizetype>(count, 0)));
    Jumble(
        count, draws, [](quint32 item) { return quint16(item % kPart); },
        [&](qsizetype i, qsizetype part, quint16 v) { order[size_t(i)] = quint32(part * kPart + v); });
    return order;
}

void JumbleUnits(const QChar* units, qsizetype count, QChar* out, const TDraws& draws)
{
    Jumble(
        count, draws, [units](quint32 item) { return units[item].unicode(); },
        [out](qsizetype i, qsizetype, quint16 v) { out[i] = QChar(v); });
}

} // namespace penwell
