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
// at most 4,096 items, sixteen parts at a time, in draw order; each range is then worked with
// all its counts in registers. Counts kept in memory make every take wait for the one before
// it to get there and back, and a single structure over ten million items waits on main
// memory at every take.

struct TTake {
    quint32 Rank;   // among the items still left in the range
    quint32 Step;   // the place it lands at
};

constexpr int kFan = 16;

// The running counts of 16 parts (up to 2^31 items) and of 64 words (up to 4,096 items), held
// in registers across a run of takes. Counts only grow along the parts, so the parts after the
// one that holds the k-th item are exactly those whose count exceeds k: one comparison finds
// the part and, added back, takes one from every count at and after it. What comes before it
// is the largest count not past k.
#if defined(__AVX2__)
inline qint32 Largest32(__m256i m)
{
    __m128i h = _mm_max_epi32(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
    h = _mm_max_epi32(h, _mm_shuffle_epi32(h, 0x4E));
    h = _mm_max_epi32(h, _mm_shuffle_epi32(h, 0xB1));
    return _mm_cvtsi128_si32(h);
}

inline qint32 Largest16(__m256i m)
{
    __m128i h = _mm_max_epi16(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
    h = _mm_max_epi16(h, _mm_shuffle_epi32(h, 0x4E));
    h = _mm_max_epi16(h, _mm_shuffle_epi32(h, 0xB1));
    h = _mm_max_epi16(h, _mm_srli_epi32(h, 16));
    return qint16(_mm_cvtsi128_si32(h));
}

struct TCounts16 {
    explicit TCounts16(const qint32* c)
        : a(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c))),
          b(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 8))) {}
    Q_ALWAYS_INLINE int Take(qint32 k, qint32& before)
    {
        const __m256i kk = _mm256_set1_epi32(k);
        const __m256i ga = _mm256_cmpgt_epi32(a, kk), gb = _mm256_cmpgt_epi32(b, kk);
        before = Largest32(_mm256_max_epi32(_mm256_andnot_si256(ga, a), _mm256_andnot_si256(gb, b)));
        a = _mm256_add_epi32(a, ga);
        b = _mm256_add_epi32(b, gb);
        const unsigned after = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(ga)))
            | unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(gb))) << 8;
        return std::countr_zero(after | 0x10000u);
    }
    __m256i a, b;
};

struct TCounts64 {
    explicit TCounts64(const qint16* c)
    {
        for (int i = 0; i < 4; ++i)
            v[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 16 * i));
    }
    Q_ALWAYS_INLINE int Take(qint16 k, qint32& before)
    {
        const __m256i kk = _mm256_set1_epi16(k);
        __m256i g[4];
        for (int i = 0; i < 4; ++i)
            g[i] = _mm256_cmpgt_epi16(v[i], kk);
        before = Largest16(_mm256_max_epi16(_mm256_max_epi16(_mm256_andnot_si256(g[0], v[0]), _mm256_andnot_si256(g[1], v[1])),
                                            _mm256_max_epi16(_mm256_andnot_si256(g[2], v[2]), _mm256_andnot_si256(g[3], v[3]))));
        for (int i = 0; i < 4; ++i)
            v[i] = _mm256_add_epi16(v[i], g[i]);
        // The words after the one taken from are a tail, so their number is enough (and the
        // packing may shuffle lanes).
        const int after = std::popcount(unsigned(_mm256_movemask_epi8(_mm256_packs_epi16(g[0], g[1]))))
            + std::popcount(unsigned(_mm256_movemask_epi8(_mm256_packs_epi16(g[2], g[3]))));
        return 64 - after;
    }
    __m256i v[4];
};
#elif defined(__SSE2__)
inline __m128i Max32(__m128i x, __m128i y)
{
    const __m128i more = _mm_cmpgt_epi32(y, x);
    return _mm_or_si128(_mm_and_si128(more, y), _mm_andnot_si128(more, x));
}

struct TCounts16 {
    explicit TCounts16(const qint32* c)
    {
        for (int i = 0; i < 4; ++i)
            v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 4 * i));
    }
    Q_ALWAYS_INLINE int Take(qint32 k, qint32& before)
    {
        const __m128i kk = _mm_set1_epi32(k);
        __m128i g[4];
        for (int i = 0; i < 4; ++i)
            g[i] = _mm_cmpgt_epi32(v[i], kk);
        __m128i h = Max32(Max32(_mm_andnot_si128(g[0], v[0]), _mm_andnot_si128(g[1], v[1])),
                          Max32(_mm_andnot_si128(g[2], v[2]), _mm_andnot_si128(g[3], v[3])));
        h = Max32(h, _mm_shuffle_epi32(h, 0x4E));
        h = Max32(h, _mm_shuffle_epi32(h, 0xB1));
        before = _mm_cvtsi128_si32(h);
        for (int i = 0; i < 4; ++i)
            v[i] = _mm_add_epi32(v[i], g[i]);
        const __m128i after = _mm_packs_epi16(_mm_packs_epi32(g[0], g[1]), _mm_packs_epi32(g[2], g[3]));
        return std::countr_zero(quint32(_mm_movemask_epi8(after)) | 0x10000u);
    }
    __m128i v[4];
};

struct TCounts64 {
    explicit TCounts64(const qint16* c)
    {
        for (int i = 0; i < 8; ++i)
            v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * i));
    }
    Q_ALWAYS_INLINE int Take(qint16 k, qint32& before)
    {
        const __m128i kk = _mm_set1_epi16(k);
        __m128i g[8], m = _mm_setzero_si128();
        for (int i = 0; i < 8; ++i) {
            g[i] = _mm_cmpgt_epi16(v[i], kk);
            m = _mm_max_epi16(m, _mm_andnot_si128(g[i], v[i]));
        }
        m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0x4E));
        m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0xB1));
        m = _mm_max_epi16(m, _mm_srli_epi32(m, 16));
        before = qint16(_mm_cvtsi128_si32(m));
        int after = 0;
        for (int i = 0; i < 8; i += 2) {
            v[i] = _mm_add_epi16(v[i], g[i]);
            v[i + 1] = _mm_add_epi16(v[i + 1], g[i + 1]);
            after += std::popcount(unsigned(_mm_movemask_epi8(_mm_packs_epi16(g[i], g[i + 1]))));
        }
        return 64 - after;
    }
    __m128i v[8];
};
#else
template <int N, typename T>
struct TCounts {
    explicit TCounts(const T* c) { std::copy(c, c + N, v); }
    int Take(T k, qint32& before)
    {
        int part = N;
        for (int i = N - 1; i >= 0; --i)
            if (v[i] > k) {
                --v[i];
                part = i;
            }
        before = part ? v[part - 1] : 0;
        return part;
    }
    T v[N];
};
using TCounts16 = TCounts<16, qint32>;
using TCounts64 = TCounts<64, qint16>;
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

// Up to 4,096 items: a bit for each in 64 words, and the words' running counts.
class TLeaf {
public:
    static constexpr qsizetype kSize = 64 * 64;

    explicit TLeaf(qsizetype n)
    {
        alignas(32) qint16 counts[64];
        for (int w = 0; w < 64; ++w) {
            const qsizetype bits = std::clamp<qsizetype>(n - w * 64, 0, 64);
            m_bits[w] = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
            // Words past the items keep the count of the last one, so no take ever goes there.
            counts[w] = qint16(std::min<qsizetype>(n, (w + 1) * 64));
        }
        m_words = int((n + 63) / 64);
        m_counts.emplace(counts);
    }

    Q_ALWAYS_INLINE int Take(unsigned k)
    {
        qint32 before;
        const int w = m_counts->Take(qint16(k), before);
        quint64& word = m_bits[w];
        const int bit = SelectInWord(word, k - unsigned(before));
        word &= ~(quint64(1) << bit);
        return w * 64 + bit;
    }

    // unit(item) for the items not taken, in order, numbered from `from`.
    template <typename T, typename Unit>
    T* Left(quint32 from, T* out, const Unit& unit) const
    {
        for (int w = 0; w < m_words; ++w)
            for (quint64 bits = m_bits[w]; bits; bits &= bits - 1)
                *out++ = unit(from + quint32(w * 64 + std::countr_zero(bits)));
        return out;
    }

private:
    std::optional<TCounts64> m_counts;
    quint64 m_bits[64];
    int m_words;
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
void Split(qsizetype n, qsizetype t, TTake* to, Next&& next, qsizetype* counts)
{
    qint32 ends[kFan];
    TTake* out[kFan];
    for (int p = 0; p < kFan; ++p) {
        ends[p] = qint32(PartStart(n, p + 1));
        out[p] = to + PartStart(n, p);
    }
    TCounts16 parts(ends);
    for (qsizetype i = 0; i < t; ++i) {
        TTake take = next(i);
        qint32 before;
        const int p = parts.Take(qint32(take.Rank), before);
        take.Rank -= quint32(before);
        *out[p]++ = take;
    }
    for (int p = 0; p < kFan; ++p)
        counts[p] = out[p] - (to + PartStart(n, p));
}

// Room for large working arrays, mapped apart and in huge pages where the system offers them:
// the takes land all over them, and with small pages nearly every one misses the address
// cache. Memory the heap hands back from earlier work is in small pages.
template <typename T>
class TBuffer {
public:
    explicit TBuffer(qsizetype count) : m_bytes(std::max<size_t>(size_t(count) * sizeof(T), 1))
    {
#if defined(__linux__)
        if (m_bytes >= kHuge) {
            m_mapped = m_bytes + kHuge;
            void* at = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (at == MAP_FAILED) {
                m_mapped = 0;
                throw std::bad_alloc();
            }
            m_base = at;
            const uintptr_t aligned = (reinterpret_cast<uintptr_t>(at) + kHuge - 1) & ~(kHuge - 1);
            m_data = reinterpret_cast<T*>(aligned);
            AdviseHugePages(m_data, m_bytes);
            return;
        }
#endif
        m_data = static_cast<T*>(std::malloc(m_bytes));
        if (!m_data)
            throw std::bad_alloc();
    }
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;
    ~TBuffer()
    {
#if defined(__linux__)
        if (m_mapped) {
            munmap(m_base, m_mapped);
            return;
        }
#endif
        std::free(m_data);
    }

    T* Data() const { return m_data; }

    // Asks for huge pages over the whole ones inside [at, at + bytes).
    static void AdviseHugePages(void* at, size_t bytes)
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        const uintptr_t from = (reinterpret_cast<uintptr_t>(at) + kHuge - 1) & ~(kHuge - 1);
        const uintptr_t to = (reinterpret_cast<uintptr_t>(at) + bytes) & ~(kHuge - 1);
        if (to > from)
            madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
        Q_UNUSED(at);
        Q_UNUSED(bytes);
#endif
    }

private:
    static constexpr size_t kHuge = size_t(2) << 20;
    size_t m_bytes;
    T* m_data = nullptr;
    void* m_base = nullptr;
    size_t m_mapped = 0;
};

// Resolves ranges: place(step, item) for every take, and, when `left` is set, unit(item) for
// the items no take reached, in order.
template <typename Place, typename T = quint32, typename Unit = std::identity>
class TResolver {
public:
    // `largest`: the most items a range may hold, down to one split of `fan` parts.
    TResolver(qsizetype largest, qsizetype fan, const Place& place, T* left = nullptr, const Unit& unit = {})
        : m_largest(std::min(largest, kLeaf)), m_place(place), m_left(left), m_unit(unit)
    {
        // Each depth splits its part into room of its own, used again for every part there:
        // a range split in place of count-sized spares keeps what is worked in the cache.
        for (qsizetype n = (fan + kFan - 1) / kFan; n > m_largest; n = (n + kFan - 1) / kFan)
            m_room.push_back(std::make_unique<TBuffer<TTake>>(n));
    }

    // The t takes of the n items from `from` on (t at most n), in `takes`.
    void Resolve(TTake* takes, qsizetype t, qsizetype from, qsizetype n, size_t depth = 0)
    {
        if (n <= m_largest) {
            TLeaf leaf(n);
            // Finding every item first and placing them after keeps the stores to places far
            // apart from holding up the takes.
            for (qsizetype i = 0; i < t; ++i)
                takes[i].Rank = quint32(from + leaf.Take(takes[i].Rank));
            for (qsizetype i = 0; i < t; ++i)
                m_place(takes[i].Step, takes[i].Rank);
            if (m_left)
                m_left = leaf.Left(quint32(from), m_left, m_unit);
            return;
        }
        TTake* room = m_room[depth]->Data();
        qsizetype counts[kFan];
        Split(n, t, room, [takes](qsizetype i) { return takes[i]; }, counts);
        for (int p = 0; p < kFan; ++p) {
            const qsizetype a = PartStart(n, p), b = PartStart(n, p + 1);
            if (b > a)
                Resolve(room + a, counts[p], from + a, b - a, depth + 1);
        }
    }

    // The parts of a range of n items that was split into `takes` with `counts`.
    void ResolveParts(TTake* takes, const qsizetype* counts, qsizetype n)
    {
        for (int p = 0; p < kFan; ++p) {
            const qsizetype a = PartStart(n, p), b = PartStart(n, p + 1);
            if (b > a)
                Resolve(takes + a, counts[p], a, b - a);
        }
    }

private:
    qsizetype m_largest;
    const Place& m_place;
    T* m_left;
    Unit m_unit;
    std::vector<std::unique_ptr<TBuffer<TTake>>> m_room;
};

// The takes of a run of steps, one after another: draws made a block at a time and turned
// into ranks by the rule (r = 0 and r = 1 both take the first item left). Step numbers start
// at 0 for the run's first step.
class TTakes {
public:
    TTakes(const TDraws& draws, qsizetype count, qsizetype first) : m_draws(draws), m_count(count), m_first(first) {}

    // Takes must be asked for in order, from 0.
    Q_ALWAYS_INLINE TTake operator()(qsizetype i)
    {
        const qsizetype j = i % kBlock;
        if (j == 0)
            m_draws(m_first + i, m_count, m_block, std::min(kBlock, m_count - m_first - i));
        const quint32 last = quint32(m_count - m_first - i - 1);
        const quint32 r = std::min(m_block[j], last);
        return TTake{r ? r - 1 : 0, quint32(i)};
    }

private:
    static constexpr qsizetype kBlock = 1024;
    const TDraws& m_draws;
    qsizetype m_count, m_first;
    quint32 m_block[kBlock];
};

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
void Jumble(qsizetype count, const TDraws& draws, const T* units, T* out, qsizetype largest = kLeaf)
{
    if (count <= 0)
        return;
    TBuffer<T>::AdviseHugePages(out, size_t(count) * sizeof(T));
    const auto unit = [units](quint32 item) { return units ? units[item] : T(item); };
    const auto place = [out, &unit](quint32 step, quint32 item) { out[step] = unit(item); };
    const auto oneCore = [&] {
        TBuffer<TTake> takes(count);
        TTakes next(draws, count, 0);
        TResolver<decltype(place)> resolver(largest, count, place);
        if (count <= largest) {
            for (qsizetype i = 0; i < count; ++i)
                takes.Data()[i] = next(i);
            resolver.Resolve(takes.Data(), count, 0, count);
            return;
        }
        qsizetype counts[kFan];
        Split(count, count, takes.Data(), next, counts);
        resolver.ResolveParts(takes.Data(), counts, count);
    };
    if (count < kTwoCores || std::thread::hardware_concurrency() < 2)
        return oneCore();
    // With two cores the places split in two. The first part is taken from all the items;
    // the second, drawn over what the first leaves, is worked out at the same time as ranks
    // among those left, and turned into units once the first part has said which they are.
    const qsizetype first = count * 53 / 100, second = count - first;
    TBuffer<TTake> firstTakes(count), secondTakes(second);
    TBuffer<T> left(second);
    TBuffer<quint32> ranks(second);
    quint32* rank = ranks.Data();
    const auto toRank = [rank](quint32 step, quint32 r) { rank[step] = r; };
    // Everything that may fail is made before the second core starts.
    TResolver<decltype(place), T, decltype(unit)> firstResolver(largest, count, place, left.Data(), unit);
    TResolver<decltype(toRank)> secondResolver(largest, second, toRank);
    std::optional<std::thread> worker = TryThread([&] {
        qsizetype counts[kFan];
        TTakes next(draws, count, first);
        Split(second, second, secondTakes.Data(), next, counts);
        secondResolver.ResolveParts(secondTakes.Data(), counts, second);
    });
    if (!worker)
        return oneCore();
    qsizetype counts[kFan];
    TTakes next(draws, count, 0);
    Split(count, first, firstTakes.Data(), next, counts);
    firstResolver.ResolveParts(firstTakes.Data(), counts, count);
    worker->join();
    const auto finish = [&](qsizetype from, qsizetype to) {
        const T* l = left.Data();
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
