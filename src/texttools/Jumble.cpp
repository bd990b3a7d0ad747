#include "Jumble.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace penwell {
namespace {

// How many items are left in each of a number of bins, summed in a Fenwick tree.
class TBins {
public:
    // `count` items, `size` to a bin; the last bin holds what is over.
    TBins(qsizetype count, qsizetype size) : m_bins((count + size - 1) / size), m_tree(size_t(m_bins) + 1, 0)
    {
        for (qsizetype b = 1; b <= m_bins; ++b) {
            m_tree[size_t(b)] += quint32(std::min(size, count - (b - 1) * size));
            if (const qsizetype parent = b + (b & -b); parent <= m_bins)
                m_tree[size_t(parent)] += m_tree[size_t(b)];
        }
    }

    // Takes one item from the bin that holds the k-th item left (1-based) and says which bin
    // that is; k becomes the item's rank within it.
    qsizetype Take(qsizetype& k)
    {
        qsizetype b = 0;
        for (qsizetype step = qsizetype(std::bit_floor(size_t(m_bins))); step; step >>= 1)
            if (b + step <= m_bins && m_tree[size_t(b + step)] < k) {
                b += step;
                k -= m_tree[size_t(b)];
            }
        for (qsizetype j = b + 1; j <= m_bins; j += j & -j)
            --m_tree[size_t(j)];
        return b;
    }

private:
    qsizetype m_bins;
    std::vector<quint32> m_tree;
};

// Where the k-th set bit of `word` is (1-based k, at most its count).
int SelectBit(quint64 word, qsizetype k)
{
    int at = 0;
    for (int width : {32, 16, 8}) {
        const int low = std::popcount(word & ((quint64(1) << width) - 1));
        if (low < k) {
            k -= low;
            word >>= width;
            at += width;
        }
    }
    for (;; word >>= 1, ++at)
        if ((word & 1) && --k == 0)
            return at;
}

// Calls `take(place, item)` for every place of the jumble, in order.
//
// A single tree over ten million items would wait on memory at every take. So the takes are
// first dealt out to parts of 65,536 items, whose counts stay in the cache, with their rank in
// the part; each part then works its own takes, in order, over a bitmap and a tree of its own
// that fit the cache; and the places are filled from the parts in the order they were dealt.
template <typename Take>
void ForEachTake(qsizetype count, const TDraws& draws, Take take)
{
    constexpr qsizetype kPart = qsizetype(1) << 16;   // a rank in a part fits 16 bits
    if (count <= 0)
        return;
    TBins parts(count, kPart);
    std::vector<quint16> partOf(static_cast<size_t>(count)), ranks(static_cast<size_t>(count));
    std::vector<qsizetype> filled((count + kPart - 1) / kPart, 0);
    std::array<quint32, 1024> block;
    for (qsizetype step = 0; step < count; step += qsizetype(block.size())) {
        const qsizetype many = std::min(qsizetype(block.size()), count - step);
        draws(step, count, block.data(), many);
        for (qsizetype j = 0; j < many; ++j) {
            // r of the n left: the item at 1-based position r, the first for 0. A draw is
            // below n, so the last item stays until it is alone.
            const qsizetype n = count - step - j;
            qsizetype k = std::clamp<qsizetype>(block[size_t(j)], 1, std::max<qsizetype>(n - 1, 1));
            const qsizetype p = parts.Take(k);
            partOf[size_t(step + j)] = quint16(p);
            ranks[size_t(p * kPart + filled[size_t(p)]++)] = quint16(k - 1);
        }
    }
    // Each part's ranks become the items they take, in their place.
    for (qsizetype first = 0; first < count; first += kPart) {
        const qsizetype size = std::min(kPart, count - first);
        TBins words(size, 64);
        std::vector<quint64> bits(size_t((size + 63) / 64), ~quint64(0));
        if (size % 64)
            bits.back() = (quint64(1) << (size % 64)) - 1;
        for (qsizetype i = first; i < first + size; ++i) {
            qsizetype k = qsizetype(ranks[size_t(i)]) + 1;
            const qsizetype w = words.Take(k);
            const int bit = SelectBit(bits[size_t(w)], k);
            bits[size_t(w)] &= ~(quint64(1) << bit);
            ranks[size_t(i)] = quint16(w * 64 + bit);
        }
    }
    std::fill(filled.begin(), filled.end(), 0);
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype p = partOf[size_t(step)];
        take(step, quint32(p * kPart + ranks[size_t(p * kPart + filled[size_t(p)]++)]));
    }
}

} // namespace

std::vector<quint32> JumbleOrder(qsizetype count, const TDraws& draws)
{
    std::vector<quint32> order(size_t(std::max<qsizetype>(count, 0)));
    ForEachTake(count, draws, [&](qsizetype place, quint32 item) { order[size_t(place)] = item; });
    return order;
}

void JumbleUnits(const QChar* units, qsizetype count, QChar* out, const TDraws& draws)
{
    ForEachTake(count, draws, [&](qsizetype place, quint32 item) { out[place] = units[item]; });
}

} // namespace penwell
