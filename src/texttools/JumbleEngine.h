// The jumble's working parts. Included by Jumble.cpp and by JumbleAvx2.cpp, which is built for
// AVX2 and BMI2: each file gets its own private copy, tuned to what it was built for, and
// Jumble.cpp picks one when it runs.
#pragma once

#include "Jumble.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace penwell {
namespace {

// Every draw is known before any item is taken, so the takes are first sorted into ranges of
// at most 1,048,576 items, in draw order; each range is then worked inside the cache. A
// single structure over ten million items waits on main memory at every take.

struct TTake {
    quint32 Rank;   // among the items still left in the range
    quint32 Step;   // the place it lands at
};

constexpr int kFan = 16;

// Prefix counts only grow along a list of parts, so the parts after the one that holds the
// k-th item are exactly those whose count exceeds k: one comparison finds the part and, added
// back, takes one from every count at and after it.
#if defined(__AVX2__)
inline int TakeAt16(qint32* prefix, qint32 k)
{
    const __m256i kk = _mm256_set1_epi32(k);
    auto* p = reinterpret_cast<__m256i*>(prefix);
    const __m256i a = _mm256_load_si256(p), b = _mm256_load_si256(p + 1);
    const __m256i ga = _mm256_cmpgt_epi32(a, kk), gb = _mm256_cmpgt_epi32(b, kk);
    _mm256_store_si256(p, _mm256_add_epi32(a, ga));
    _mm256_store_si256(p + 1, _mm256_add_epi32(b, gb));
    const unsigned after = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(ga)))
        | unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(gb))) << 8;
    return std::countr_zero(after | 0x10000u);
}

inline int TakeAt64(qint16* prefix, qint16 k)
{
    const __m256i kk = _mm256_set1_epi16(k);
    auto* p = reinterpret_cast<__m256i*>(prefix);
    const __m256i a = _mm256_load_si256(p), b = _mm256_load_si256(p + 1);
    const __m256i c = _mm256_load_si256(p + 2), d = _mm256_load_si256(p + 3);
    const __m256i ga = _mm256_cmpgt_epi16(a, kk), gb = _mm256_cmpgt_epi16(b, kk);
    const __m256i gc = _mm256_cmpgt_epi16(c, kk), gd = _mm256_cmpgt_epi16(d, kk);
    _mm256_store_si256(p, _mm256_add_epi16(a, ga));
    _mm256_store_si256(p + 1, _mm256_add_epi16(b, gb));
    _mm256_store_si256(p + 2, _mm256_add_epi16(c, gc));
    _mm256_store_si256(p + 3, _mm256_add_epi16(d, gd));
    // The parts after the one taken from are a tail, so their number is enough (and the
    // packing may shuffle lanes).
    const int after = std::popcount(unsigned(_mm256_movemask_epi8(_mm256_packs_epi16(ga, gb))))
        + std::popcount(unsigned(_mm256_movemask_epi8(_mm256_packs_epi16(gc, gd))));
    return 64 - after;
}
#elif defined(__SSE2__)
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

#if defined(__BMI2__)
inline int SelectInWord(quint64 x, unsigned k)
{
    return std::countr_zero(_pdep_u64(quint64(1) << k, x));
}
#else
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
#endif

// Up to 1,048,576 items: 16 blocks of 16 groups of 64 words of a bit each, every level with
// the running counts of the one below. About 160 KB: it works inside the second-level cache.
class TLeaf {
public:
    static constexpr qsizetype kSize = qsizetype(16) * 16 * 64 * 64;

    void Reset(qsizetype n)
    {
        m_words = (n + 63) / 64;
        const qsizetype groups = (m_words + 63) / 64;
        for (qsizetype w = 0; w < groups * 64; ++w) {
            const qsizetype bits = std::clamp<qsizetype>(n - w * 64, 0, 64);
            m_bits[w] = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
        }
        // Groups past the items keep the count of the last one, so no take ever goes there.
        qint32 total = 0;
        for (int b = 0; b < 16; ++b) {
            qint32 inBlock = 0;
            for (int g = 0; g < 16; ++g) {
                const int group = b * 16 + g;
                if (group < groups) {
                    qint16 sum = 0;
                    for (int w = 0; w < 64; ++w) {
                        sum = qint16(sum + std::popcount(m_bits[group * 64 + w]));
                        m_wordPrefix[group][w] = sum;
                    }
                    inBlock += sum;
                }
                m_groupPrefix[b][g] = inBlock;
            }
            total += inBlock;
            m_blockPrefix[b] = total;
        }
    }

    Q_ALWAYS_INLINE int Take(unsigned k)
    {
        const int b = TakeAt16(m_blockPrefix, qint32(k));
        k -= b ? unsigned(m_blockPrefix[b - 1]) : 0;
        qint32* groups = m_groupPrefix[b];
        const int g = TakeAt16(groups, qint32(k));
        k -= g ? unsigned(groups[g - 1]) : 0;
        const int group = b * 16 + g;
        qint16* words = m_wordPrefix[group];
        const int w = TakeAt64(words, qint16(k));
        k -= w ? unsigned(words[w - 1]) : 0;
        quint64& word = m_bits[group * 64 + w];
        const int bit = SelectInWord(word, k);
        word &= ~(quint64(1) << bit);
        return (group * 64 + w) * 64 + bit;
    }

    // unit(item) for the items not taken, in order, numbered from `from`.
    template <typename T, typename Unit>
    T* Left(quint32 from, T* out, const Unit& unit) const
    {
        for (qsizetype w = 0; w < m_words; ++w)
            for (quint64 bits = m_bits[w]; bits; bits &= bits - 1)
                *out++ = unit(from + quint32(w * 64 + std::countr_zero(bits)));
        return out;
    }

private:
    alignas(64) qint32 m_blockPrefix[16];
    alignas(64) qint32 m_groupPrefix[16][16];
    alignas(64) qint16 m_wordPrefix[256][64];
    quint64 m_bits[16384];
    qsizetype m_words = 0;
};

constexpr qsizetype kLeaf = TLeaf::kSize;
// Below this many items a second core costs more to start than it saves.
constexpr qsizetype kTwoCores = 1 << 19;

qsizetype PartStart(qsizetype n, int part)
{
    return std::min(n, (n + kFan - 1) / kFan * part);
}

// Sorts the takes next(0) to next(t - 1) of a range of n items into its parts: into `to`, each
// part's takes where its items start, in draw order; counts[p] is how many part p received.
template <typename Next>
void Split(qsizetype n, qsizetype t, TTake* to, const Next& next, qsizetype* counts)
{
    alignas(64) qint32 prefix[kFan];
    TTake* out[kFan];
    for (int p = 0; p < kFan; ++p) {
        prefix[p] = qint32(PartStart(n, p + 1));
        out[p] = to + PartStart(n, p);
    }
    for (qsizetype i = 0; i < t; ++i) {
        TTake take = next(i);
        const int p = TakeAt16(prefix, qint32(take.Rank));
        take.Rank -= p ? quint32(prefix[p - 1]) : 0;
        *out[p]++ = take;
    }
    for (int p = 0; p < kFan; ++p)
        counts[p] = out[p] - (to + PartStart(n, p));
}

// Resolves ranges: place(step, item) for every take, and, when `left` is set, unit(item) for
// the items no take reached, in order.
template <typename Place, typename T = quint32, typename Unit = std::identity>
class TResolver {
public:
    TResolver(qsizetype largest, const Place& place, T* left = nullptr, const Unit& unit = {})
        : m_largest(largest), m_place(place), m_left(left), m_unit(unit) {}

    // The t takes of the n items from `from` on (t at most n), in `takes`; `spare` holds as
    // many takes as there are items.
    void Resolve(TTake* takes, qsizetype t, TTake* spare, qsizetype from, qsizetype n)
    {
        if (n <= m_largest) {
            m_leaf->Reset(n);
            // Finding every item first and placing them after keeps the stores to places far
            // apart from holding up those of the leaf.
            for (qsizetype i = 0; i < t; ++i)
                takes[i].Rank = quint32(from + m_leaf->Take(takes[i].Rank));
            for (qsizetype i = 0; i < t; ++i)
                m_place(takes[i].Step, takes[i].Rank);
            if (m_left)
                m_left = m_leaf->Left(quint32(from), m_left, m_unit);
            return;
        }
        qsizetype counts[kFan];
        Split(n, t, spare, [takes](qsizetype i) { return takes[i]; }, counts);
        for (int p = 0; p < kFan; ++p) {
            const qsizetype a = PartStart(n, p), b = PartStart(n, p + 1);
            if (b > a)
                Resolve(spare + a, counts[p], takes + a, from + a, b - a);
        }
    }

    // The parts [first, last) of a range that was split into `takes` with `counts`.
    void ResolveParts(TTake* takes, const qsizetype* counts, TTake* spare, qsizetype n, int first, int last)
    {
        for (int p = first; p < last; ++p) {
            const qsizetype a = PartStart(n, p), b = PartStart(n, p + 1);
            if (b > a)
                Resolve(takes + a, counts[p], spare + a, a, b - a);
        }
    }

private:
    qsizetype m_largest;
    const Place& m_place;
    T* m_left;
    Unit m_unit;
    std::unique_ptr<TLeaf> m_leaf = std::make_unique<TLeaf>();
};

// Room for large working arrays, in huge pages where the system offers them: the takes land
// all over them, and with small pages nearly every one misses the address cache.
template <typename T>
struct TBuffer {
    explicit TBuffer(qsizetype count)
    {
        constexpr size_t kHuge = size_t(2) << 20;
        size_t bytes = std::max<size_t>(size_t(count) * sizeof(T), 1);
        if (bytes < 4 * kHuge) {
            Data.reset(static_cast<T*>(std::malloc(bytes)));
        } else {
            bytes = (bytes + kHuge - 1) / kHuge * kHuge;
            Data.reset(static_cast<T*>(std::aligned_alloc(kHuge, bytes)));
            AdviseHugePages(Data.get(), bytes);
        }
        if (!Data)
            throw std::bad_alloc();
    }
    // Takes the pages now, so that the wait for them falls where nothing else is waiting.
    void Touch(qsizetype count) { Touch(Data.get(), count); }
    static void Touch(T* at, qsizetype count)
    {
        auto* bytes = reinterpret_cast<volatile char*>(at);
        for (size_t i = 0; i < size_t(count) * sizeof(T); i += 4096)
            bytes[i] = 0;
    }
    static void AdviseHugePages(void* at, size_t bytes)
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        constexpr uintptr_t kHuge = uintptr_t(2) << 20;
        const uintptr_t from = (reinterpret_cast<uintptr_t>(at) + kHuge - 1) & ~(kHuge - 1);
        const uintptr_t to = (reinterpret_cast<uintptr_t>(at) + bytes) & ~(kHuge - 1);
        if (to > from)
            madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
        Q_UNUSED(at);
        Q_UNUSED(bytes);
#endif
    }
    struct TFree {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T, TFree> Data;
};

TTake Drawn(const TDraw& draw, qsizetype left, quint32 step)
{
    const qsizetype r = std::clamp<qsizetype>(draw(left), 0, left - 1);
    return TTake{quint32(r == 0 ? 0 : r - 1), step};
}

// A thread for `work`, or none when the system will not start one.
template <typename Work>
std::optional<std::thread> TryThread(Work&& work)
{
    try {
        return std::thread(std::forward<Work>(work));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// out[step] = units[item], or the item itself without units; `largest` is the most items a
// range may hold (smaller only to try the splitting on small counts).
template <typename T>
void Jumble(qsizetype count, const TDraw& draw, const T* units, T* out, qsizetype largest = kLeaf)
{
    if (count <= 0)
        return;
    TBuffer<T>::AdviseHugePages(out, size_t(count) * sizeof(T));
    const auto unit = [units](quint32 item) { return units ? units[item] : T(item); };
    const auto place = [out, &unit](quint32 step, quint32 item) { out[step] = unit(item); };
    const auto oneCore = [&] {
        TBuffer<TTake> takes(count), spare(count);
        const auto next = [count, &draw](qsizetype i) { return Drawn(draw, count - i, quint32(i)); };
        TResolver<decltype(place)> resolver(largest, place);
        if (count <= largest) {
            for (qsizetype i = 0; i < count; ++i)
                takes.Data.get()[i] = next(i);
            resolver.Resolve(takes.Data.get(), count, spare.Data.get(), 0, count);
            return;
        }
        qsizetype counts[kFan];
        Split(count, count, spare.Data.get(), next, counts);
        resolver.ResolveParts(spare.Data.get(), counts, takes.Data.get(), count, 0, kFan);
    };
    if (count < kTwoCores || std::thread::hardware_concurrency() < 2)
        return oneCore();
    // With two cores the places split in two. The first part is taken from all the items;
    // the second, drawn over what the first leaves, is worked out at the same time as ranks
    // among those left, and turned into units once the first part has said which they are.
    // The second core draws its own part, after the first, so it gets a little less.
    const qsizetype first = count * 53 / 100, second = count - first;
    TBuffer<TTake> firstTakes(count), firstSpare(count), secondTakes(second), secondSpare(second);
    TBuffer<T> left(second);
    TBuffer<quint32> ranks(second);
    quint32* rank = ranks.Data.get();
    const auto toRank = [rank](quint32 step, quint32 r) { rank[step] = r; };
    // Everything that may fail is made before the second core starts.
    TResolver<decltype(place), T, decltype(unit)> firstResolver(largest, place, left.Data.get(), unit);
    TResolver<decltype(toRank)> secondResolver(largest, toRank);
    // While the first core draws, the second takes the pages the first will write to next;
    // the first waits for that before writing to any of them.
    std::latch touched(1), drawn(1);
    std::optional<std::thread> worker = TryThread([&] {
        // Each part of the first receives about as many takes as its share of the places.
        for (int p = 0; p < kFan; ++p) {
            const qsizetype a = PartStart(count, p), b = PartStart(count, p + 1);
            TBuffer<TTake>::Touch(firstTakes.Data.get() + a, std::min(b - a, (b - a) * 6 / 10));
        }
        TBuffer<T>::Touch(out, count);
        left.Touch(second);
        touched.count_down();
        secondTakes.Touch(second);
        ranks.Touch(second);
        drawn.wait();
        qsizetype counts[kFan];
        Split(second, second, secondTakes.Data.get(),
              [second, &draw](qsizetype j) { return Drawn(draw, second - j, quint32(j)); }, counts);
        secondResolver.ResolveParts(secondTakes.Data.get(), counts, secondSpare.Data.get(), second, 0, kFan);
    });
    if (!worker)
        return oneCore();
    // Only the ranks at first; the places are their order.
    auto* r = reinterpret_cast<quint32*>(firstSpare.Data.get());
    for (qsizetype i = 0; i < first; ++i)
        r[i] = Drawn(draw, count - i, 0).Rank;
    drawn.count_down();
    touched.wait();
    qsizetype counts[kFan];
    Split(count, first, firstTakes.Data.get(), [r](qsizetype i) { return TTake{r[i], quint32(i)}; }, counts);
    firstResolver.ResolveParts(firstTakes.Data.get(), counts, firstSpare.Data.get(), count, 0, kFan);
    worker->join();
    const auto finish = [&](qsizetype from, qsizetype to) {
        const T* l = left.Data.get();
        for (qsizetype j = from; j < to; ++j)
            out[first + j] = l[rank[j]];
    };
    std::optional<std::thread> half = TryThread([&] { finish(0, second / 2); });
    finish(half ? second / 2 : 0, second);
    if (half)
        half->join();
}

} // namespace
} // namespace penwell
