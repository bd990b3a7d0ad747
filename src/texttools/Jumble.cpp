#include "Jumble.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace penwell {

namespace {

// Every draw is known before any item is taken, so the takes are first sorted into ranges of
// at most 65,536 items, each range receiving exactly as many takes as it holds items, in draw
// order; each range is then worked inside the first-level cache. A single structure over ten
// million items waits on main memory at every take.

struct TTake {
    quint32 Rank;   // among the items still left in the range
    quint32 Step;   // the place it lands at
};

constexpr int kFan = 16;
constexpr qsizetype kLeaf = 65536;

// Prefix counts only grow along a list of parts, so the parts after the one that holds the
// k-th item are exactly those whose count exceeds k: one comparison finds the part and, added
// back, takes one from every count at and after it.
#if defined(__SSE2__)
inline __m128i TakeIn(qint32* at, __m128i k)
{
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i after = _mm_cmpgt_epi32(a, k);
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(a, after));
    return after;
}

inline int TakeAt16(qint32* prefix, qint32 k)
{
    const __m128i kk = _mm_set1_epi32(k);
    const __m128i a = TakeIn(prefix, kk), b = TakeIn(prefix + 4, kk);
    const __m128i c = TakeIn(prefix + 8, kk), d = TakeIn(prefix + 12, kk);
    const __m128i after = _mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    return std::countr_zero(quint32(_mm_movemask_epi8(after)) | 0x10000u);
}

inline int TakeAt64(qint16* prefix, qint16 k)
{
    const __m128i kk = _mm_set1_epi16(k);
    quint64 after = 0;
    for (int i = 0; i < 64; i += 16) {
        auto* p = reinterpret_cast<__m128i*>(prefix + i);
        const __m128i a = _mm_load_si128(p), b = _mm_load_si128(p + 1);
        const __m128i ga = _mm_cmpgt_epi16(a, kk), gb = _mm_cmpgt_epi16(b, kk);
        _mm_store_si128(p, _mm_add_epi16(a, ga));
        _mm_store_si128(p + 1, _mm_add_epi16(b, gb));
        after |= quint64(quint32(_mm_movemask_epi8(_mm_packs_epi16(ga, gb)))) << i;
    }
    return std::countr_zero(after);
}
#else
template <int N, typename T>
inline int TakeAt(T* prefix, T k)
{
    int part = N;
    for (int i = N - 1; i >= 0; --i)
        if (prefix[i] > k) {
            --prefix[i];
            part = i;
        }
    return part;
}
inline int TakeAt16(qint32* prefix, qint32 k) { return TakeAt<16>(prefix, k); }
inline int TakeAt64(qint16* prefix, qint16 k) { return TakeAt<64>(prefix, k); }
#endif

constexpr std::array<std::array<quint8, 8>, 256> kSelectInByte = [] {
    std::array<std::array<quint8, 8>, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0, n = 0; i < 8; ++i)
            if (b >> i & 1)
                t[size_t(b)][size_t(n++)] = quint8(i);
    return t;
}();

// The k-th set bit of a word without branches: the bits of each byte and of all bytes below
// it summed by one multiplication.
inline int SelectInWord(quint64 x, unsigned k)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    quint64 s = x - ((x >> 1) & 0x5555555555555555ULL);
    s = (s & 0x3333333333333333ULL) + ((s >> 2) & 0x3333333333333333ULL);
    s = ((s + (s >> 4)) & 0x0F0F0F0F0F0F0F0FULL) * kOnes;
    const quint64 atOrBelow = ((k * kOnes | kHigh) - s) & kHigh;
    const int byte = int(((atOrBelow >> 7) * kOnes) >> 56);
    const unsigned before = byte ? unsigned(s >> (8 * byte - 8)) & 0xFF : 0;
    return 8 * byte + kSelectInByte[(x >> (8 * byte)) & 0xFF][k - before];
}

// Up to 65,536 items: 16 blocks of 64 words of a bit each.
class TLeaf {
public:
    void Reset(qsizetype n)
    {
        for (int w = 0; w < 1024; ++w) {
            const qsizetype bits = std::clamp<qsizetype>(n - qsizetype(w) * 64, 0, 64);
            m_words[w] = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
        }
        qint32 total = 0;
        for (int b = 0; b < 16; ++b) {
            qint16 sum = 0;
            for (int w = 0; w < 64; ++w) {
                sum = qint16(sum + std::popcount(m_words[b * 64 + w]));
                m_wordPrefix[b][w] = sum;
            }
            total += sum;
            m_blockPrefix[b] = total;
        }
    }

    Q_ALWAYS_INLINE int Take(unsigned k)
    {
        const int b = TakeAt16(m_blockPrefix, qint32(k));
        k -= b ? unsigned(m_blockPrefix[b - 1]) : 0;
        qint16* words = m_wordPrefix[b];
        const int w = TakeAt64(words, qint16(k));
        k -= w ? unsigned(words[w - 1]) : 0;
        quint64& word = m_words[b * 64 + w];
        const int bit = SelectInWord(word, k);
        word &= ~(quint64(1) << bit);
        return (b * 64 + w) * 64 + bit;
    }

private:
    alignas(64) qint32 m_blockPrefix[16];
    alignas(64) qint16 m_wordPrefix[16][64];
    quint64 m_words[1024];
};

qsizetype PartStart(qsizetype n, int part)
{
    return std::min(n, (n + kFan - 1) / kFan * part);
}

// Sorts the takes of a range, next(0) to next(n - 1), into its parts (into `to`, each part
// where its items are).
template <typename Next>
void Split(qsizetype n, TTake* to, const Next& next)
{
    alignas(64) qint32 prefix[kFan];
    TTake* out[kFan];
    for (int p = 0; p < kFan; ++p) {
        prefix[p] = qint32(PartStart(n, p + 1));
        out[p] = to + PartStart(n, p);
    }
    for (qsizetype i = 0; i < n; ++i) {
        TTake t = next(i);
        const int p = TakeAt16(prefix, qint32(t.Rank));
        t.Rank -= p ? quint32(prefix[p - 1]) : 0;
        *out[p]++ = t;
    }
}

// The takes of the range [from, from + n) resolved: place(step, item) for each.
template <typename Place>
void Resolve(TTake* takes, TTake* spare, qsizetype from, qsizetype n, const Place& place, TLeaf& leaf)
{
    if (n <= kLeaf) {
        leaf.Reset(n);
        for (qsizetype i = 0; i < n; ++i)
            place(takes[i].Step, quint32(from + leaf.Take(takes[i].Rank)));
        return;
    }
    Split(n, spare, [takes](qsizetype i) { return takes[i]; });
    for (int p = 0; p < kFan; ++p) {
        const qsizetype a = PartStart(n, p), b = PartStart(n, p + 1);
        if (b > a)
            Resolve(spare + a, takes + a, from + a, b - a, place, leaf);
    }
}

// out[step] = units[item], or the item itself without units.
template <typename T>
void Jumble(qsizetype count, const TDraw& draw, const T* units, T* out)
{
    if (count <= 0)
        return;
    std::unique_ptr<TTake[]> takes(new TTake[size_t(count)]), spare(new TTake[size_t(count)]);
    const auto drawn = [count, &draw](qsizetype i) {
        const qsizetype n = count - i;
        const qsizetype r = std::clamp<qsizetype>(draw(n), 0, n - 1);
        return TTake{quint32(r == 0 ? 0 : r - 1), quint32(i)};
    };
    const auto place = [units, out](quint32 step, quint32 item) { out[step] = units ? units[item] : T(item); };
    if (count <= kLeaf) {
        for (qsizetype i = 0; i < count; ++i)
            takes[size_t(i)] = drawn(i);
        TLeaf leaf;
        Resolve(takes.get(), spare.get(), 0, count, place, leaf);
        return;
    }
    // Each draw goes straight to its part; past that the parts are independent, and with two
    // cores each takes half of them.
    Split(count, spare.get(), drawn);
    const auto resolveParts = [&](int first, int last) {
        TLeaf leaf;
        for (int p = first; p < last; ++p) {
            const qsizetype a = PartStart(count, p), b = PartStart(count, p + 1);
            if (b > a)
                Resolve(spare.get() + a, takes.get() + a, a, b - a, place, leaf);
        }
    };
    if (count <= 8 * kLeaf || std::thread::hardware_concurrency() < 2) {
        resolveParts(0, kFan);
        return;
    }
    std::thread second(resolveParts, kFan / 2, kFan);
    resolveParts(0, kFan / 2);
    second.join();
}

} // namespace

std::vector<quint32> JumbleOrder(qsizetype count, const TDraw& draw)
{
    std::vector<quint32> order(size_t(std::max<qsizetype>(count, 0)));
    Jumble<quint32>(count, draw, nullptr, order.data());
    return order;
}

void JumbleUnits(const QChar* units, qsizetype count, QChar* out, const TDraw& draw)
{
    Jumble(count, draw, units, out);
}

} // namespace penwell
