// The plain-text codec on 10 and 100 MB files against Qt's own conversions of the same
// sizes (so that the cost of touching fresh memory cancels out), and the zlib helpers
// against zlib called directly.

#include "RatioReport.h"
#include "TextCodec.h"
#include "uCompression.h"

#include <QByteArray>
#include <QString>

#include <random>
#include <zlib.h>

using namespace penwell;

namespace {

// Lines of 20 to 100 characters of words, some accented, ended by `end` (or mixed).
QByteArray makeText(qsizetype bytes, const char* end, bool mixed)
{
    std::mt19937 rng(1234);
    // The hex escapes spell é and ï as two UTF-8 bytes each, so the decoders meet multi-byte
    // sequences and not just ASCII.
    const char* words[] = {"alpha", "beta", "gamma", "caf\xC3\xA9", "na\xC3\xAFve", "delta", "epsilon", "zeta"};
    const char* ends[] = {"\r\n", "\n", "\r"};
    QByteArray out;
    // The last line starts below `bytes` and can add at most 98 bytes, a word of 7 with its space,
    // and a two-byte ending: 108 in all. The spare 128 therefore rules out a reallocation.
    out.reserve(bytes + 128);
    while (out.size() < bytes) {
        // The target is 20 to 99, and it is compared with bytes, so an accented letter counts
        // twice. A line runs past it by the rest of its last word.
        const int len = 20 + int(rng() % 80);
        const qsizetype lineStart = out.size();
        while (out.size() - lineStart < len) {
            out += words[rng() % 8];
            out += ' ';
        }
        // `end` is read only when `mixed` is false, which is why the mixed texts may pass a null
        // pointer for it.
        out += mixed ? ends[rng() % 3] : end;
    }
    return out;
}

// The first call builds all four texts, 220 MiB together, whichever one is asked for, and they
// stay until exit. Benchmarks call this ahead of their timed loop to keep generation out of the
// figures. Any size other than 10 yields the 100 MiB text, so a new Arg needs a text of its own
// here.
const QByteArray& text(qsizetype mb, bool mixed)
{
    static QByteArray crlf10 = makeText(10 << 20, "\r\n", false);
    static QByteArray crlf100 = makeText(100 << 20, "\r\n", false);
    static QByteArray mixed10 = makeText(10 << 20, nullptr, true);
    static QByteArray mixed100 = makeText(100 << 20, nullptr, true);
    if (mixed)
        return mb == 10 ? mixed10 : mixed100;
    return mb == 10 ? crlf10 : crlf100;
}

void BM_QtFromUtf8(benchmark::State& state)
{
    const QByteArray& bytes = text(state.range(0), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf8(bytes));
}

void BM_DecodeText(benchmark::State& state)
{
    const QByteArray& bytes = text(state.range(0), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeText(bytes));
}

void BM_DecodeTextMixed(benchmark::State& state)
{
    const QByteArray& bytes = text(state.range(0), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeText(bytes));
}

void BM_QtToUtf8(benchmark::State& state)
{
    const QString s = QString::fromUtf8(text(state.range(0), false));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.toUtf8());
}

// Decoding happens once, outside the loop, so only encoding is timed. The format found by
// DecodeText goes back in with the text it belongs to.
void BM_EncodeText(benchmark::State& state)
{
    const TDecodedText decoded = DecodeText(text(state.range(0), false));
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeText(decoded.Text, decoded.Format));
}

void BM_EncodeTextMixed(benchmark::State& state)
{
    const TDecodedText decoded = DecodeText(text(state.range(0), true));
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeText(decoded.Text, decoded.Format));
}

// Takes the first 4,194,304 bytes of the 10 MiB CRLF text, copied once, so that all four zlib
// benchmarks work on identical input.
const QByteArray& zipInput()
{
    static const QByteArray in = text(10, false).left(4 << 20);
    return in;
}

void BM_ZlibCompress2(benchmark::State& state)
{
    const QByteArray& in = zipInput();
    // compressBound gives the worst-case output size, so compress2 cannot run out of room, and one
    // buffer serves all rounds.
    QByteArray out(qsizetype(compressBound(uLong(in.size()))), Qt::Uninitialized);
    for (auto _ : state) {
        // zlib takes the buffer's capacity in `n` and writes the produced length back to it, so it
        // has to be reset each round.
        uLongf n = uLongf(out.size());
        compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.constData()),
                  uLong(in.size()), 9);
        benchmark::DoNotOptimize(n);
    }
}

void BM_CompressBytes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CompressBytes(zipInput()));
}

void BM_ZlibUncompress(benchmark::State& state)
{
    // The baseline unpacks what CompressBytes made, so both decompression benchmarks read the same
    // bytes. This relies on the output being a plain zlib stream, with nothing in front of it.
    const QByteArray z = CompressBytes(zipInput());
    QByteArray out(zipInput().size(), Qt::Uninitialized);
    for (auto _ : state) {
        uLongf n = uLongf(out.size());
        uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(z.constData()),
                   uLong(z.size()));
        benchmark::DoNotOptimize(n);
    }
}

void BM_DecompressBytes(benchmark::State& state)
{
    const QByteArray z = CompressBytes(zipInput());
    for (auto _ : state)
        benchmark::DoNotOptimize(DecompressBytes(z));
}

} // namespace

// Each Arg becomes part of the name, as in "BM_QtFromUtf8/100", which is the key the ratios look
// up; the suffix added by MinTime is cut off by the collector.
BENCHMARK(BM_QtFromUtf8)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeText)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeTextMixed)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QtToUtf8)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EncodeText)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EncodeTextMixed)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZlibCompress2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CompressBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecompressBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Names here must match the registered ones exactly, since an unknown name prints "not run" and
// leaves the exit status at 0. For example, 60 ms against a baseline of 25 ms gives 2.40, which
// passes a target of 3.0.
int main(int argc, char** argv)
{
    return benchratio::RunAndReport(argc, argv, {
        {"decode 100 MB CRLF text / QString::fromUtf8", "BM_DecodeText/100", "BM_QtFromUtf8/100", 3.0},
        {"decode 100 MB mixed line ends / QString::fromUtf8", "BM_DecodeTextMixed/100", "BM_QtFromUtf8/100", 4.0},
        {"decode 10 MB mixed line ends / QString::fromUtf8", "BM_DecodeTextMixed/10", "BM_QtFromUtf8/10", 4.0},
        {"encode 100 MB CRLF text / QString::toUtf8", "BM_EncodeText/100", "BM_QtToUtf8/100", 3.0},
        {"encode 100 MB mixed line ends / QString::toUtf8", "BM_EncodeTextMixed/100", "BM_QtToUtf8/100", 4.0},
        {"CompressBytes 4 MB / zlib compress2 level 9", "BM_CompressBytes", "BM_ZlibCompress2", 1.2},
        {"DecompressBytes 4 MB / zlib uncompress", "BM_DecompressBytes", "BM_ZlibUncompress", 1.5},
    });
}
