// The INI engine on big files: loading and reading every key against a plain read-and-split,
// and numbered lists of 100,000 and 1,000,000 items (growth must stay linear) against the same
// lines written with a plain QFile and split back into a list.

#include "RatioReport.h"
#include "uBigIni.h"

#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <random>

using namespace penwell;

namespace {

constexpr int kSections = 10000;
constexpr int kKeys = 100;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QByteArray sectionName(int s) { return "Section" + QByteArray::number(s); }
QByteArray keyName(int k) { return "Key" + QByteArray::number(k); }

// About 50 MB: 10,000 sections of 100 keys with values of 30 to 60 characters.
const QString& bigIniFile()
{
    static const QString path = [] {
        const QString p = workDir().filePath("big.ini");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> len(30, 60);
        QByteArray buf;
        for (int s = 0; s < kSections; ++s) {
            buf += '[' + sectionName(s) + "]\r\n";
            for (int k = 0; k < kKeys; ++k) {
                buf += keyName(k) + '=';
                const int n = len(rng);
                for (int i = 0; i < n; ++i)
                    buf += char('a' + (rng() % 26));
                buf += "\r\n";
            }
            buf += "\r\n";
            if (buf.size() > (1 << 22)) {
                f.write(buf);
                buf.clear();
            }
        }
        f.write(buf);
        return p;
    }();
    return path;
}

void BM_ReadAndSplitLines(benchmark::State& state)
{
    const QString& path = bigIniFile();
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray data = f.readAll();
        std::vector<QByteArray> lines;
        lines.reserve(size_t(data.size() / 32));
        const char* p = data.constData();
        const char* end = p + data.size();
        while (p < end) {
            const char* eol = p;
            while (eol < end && *eol != '\n' && *eol != '\r')
                ++eol;
            lines.emplace_back(p, eol - p);
            p = eol;
            if (p < end)
                p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
        }
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

void BM_IniLoadAndReadEveryKey(benchmark::State& state)
{
    const QString& path = bigIniFile();
    std::vector<QByteArray> sections, keys;
    for (int s = 0; s < kSections; ++s)
        sections.push_back(sectionName(s));
    for (int k = 0; k < kKeys; ++k)
        keys.push_back(keyName(k));
    for (auto _ : state) {
        TBigIniFile ini(path);
        qint64 total = 0;
        for (const QByteArray& s : sections)
            for (const QByteArray& k : keys)
                total += ini.ReadString(s, k, QByteArray()).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// Every round of the list benchmarks, the plain one too, starts with the memory earlier rounds
// freed handed back to the system. Otherwise the two sizes run under different conditions: the
// 100,000-item blocks fit glibc's heap and reuse the warm pages of the round before, while the
// 1,000,000-item ones are over its 32 MB ceiling for reuse and are mapped and faulted in afresh.
void StartCold(benchmark::State& state)
{
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

QByteArrayList bodyItems(int n)
{
    QByteArrayList items;
    items.reserve(n);
    for (int i = 0; i < n; ++i)
        items.append("A line of body text number " + QByteArray::number(i));
    return items;
}

// The bytes WriteList and UpdateFile produce for the list, built and split back by hand.
void BM_PlainListFileBaseline(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArrayList items = bodyItems(n);
    const QString path = workDir().filePath("plain.ini");
    for (auto _ : state) {
        StartCold(state);
        QFile::remove(path);
        {
            QByteArray buf;
            buf.reserve(qsizetype(n) * 44 + 64);
            buf.append("[Header]\r\nTitle=Benchmark\r\n\r\n[Body]\r\nCount=")
                .append(QByteArray::number(n)).append("\r\n");
            for (int i = 0; i < n; ++i)
                buf.append(QByteArray::number(i + 1)).append('=').append(items[i]).append("\r\n");
            buf.append("\r\n");
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(buf);
        }
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray data = f.readAll();
        QByteArrayList back;
        back.reserve(n + 8);
        const char* p = data.constData();
        const char* end = p + data.size();
        while (p < end) {
            const char* eol = p;
            while (eol < end && *eol != '\r' && *eol != '\n')
                ++eol;
            back.append(QByteArray(p, eol - p));
            p = eol + ((eol < end && *eol == '\r' && eol + 1 < end && eol[1] == '\n') ? 2 : 1);
        }
        if (back.size() < n)
            state.SkipWithError("lines read back with the wrong count");
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_WriteListUpdateFileReadList(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArrayList items = bodyItems(n);
    const QString path = workDir().filePath("list.ini");
    for (auto _ : state) {
        StartCold(state);
        QFile::remove(path);
        {
            TBigIniFile ini(path);
            ini.WriteString("Header", "Title", "Benchmark");
            ini.WriteList("Body", items);
            ini.UpdateFile();
        }
        TBigIniFile ini(path);
        QByteArrayList back;
        ini.ReadList("Body", back);
        if (back.size() != n)
            state.SkipWithError("list read back with the wrong size");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_IniLoadAndReadEveryKey)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteListUpdateFileReadList)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainListFileBaseline)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    return benchratio::RunAndReport(argc, argv, {
        {"load 50 MB INI + read every key / read and split lines",
         "BM_IniLoadAndReadEveryKey", "BM_ReadAndSplitLines", 3.0},
        {"list of 1,000,000 / list of 100,000 (linear = 10)",
         "BM_WriteListUpdateFileReadList/1000000", "BM_WriteListUpdateFileReadList/100000", 15.0},
        {"list of 1,000,000 / the same lines by plain QFile and split",
         "BM_WriteListUpdateFileReadList/1000000", "BM_PlainListFileBaseline/1000000", 3.0},
    });
}
