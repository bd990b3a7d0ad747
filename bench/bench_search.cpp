// The folder search through the real window, recursive over a generated tree of 20,000
// plain-text files (200 MB), against grep -rFc over the same tree, case kept and ignored; the
// term is found at most once a line, so grep's line counts are the hits. And the first hit of
// a term that the first file holds, against the whole scan of the tree.

#include "RatioReport.h"

#include "BenchWindow.h"
#include "FolderSearch.h"
#include "SearchController.h"
#include "uMain.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTreeWidget>

#include <random>

using namespace penwell;

namespace {

TfrmMain* g_win = nullptr;
QString g_tree;
qint64 g_expected[2] = {0, 0};   // grep's counts: case kept, case ignored

constexpr int kFolders = 200, kFilesPerFolder = 100;

qint64 runGrep(bool ignoreCase)
{
    QProcess grep;
    QStringList args{ignoreCase ? "-rFic" : "-rFc", "Quixote", g_tree};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    grep.setProcessEnvironment(env);
    grep.start("grep", args);
    grep.waitForFinished(-1);
    qint64 total = 0;
    for (const QByteArray& line : grep.readAllStandardOutput().split('\n')) {
        const int colon = line.lastIndexOf(':');
        if (colon > 0)
            total += line.mid(colon + 1).toLongLong();
    }
    return total;
}

void startSearch(bool ignoreCase)
{
    g_win->deGlobalSearch->setText(g_tree);
    g_win->txtGlobalFind->setText("Quixote");
    g_win->chkGlobalRecurse->setChecked(true);
    g_win->chkGlobalIgnoreCase->setChecked(ignoreCase);
    g_win->Search().txtGlobalFindButtonClick();
}

void waitUntilDone()
{
    while (g_win->Search().FolderSearch().Running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_Grep(benchmark::State& state)
{
    const bool ignoreCase = state.range(0) != 0;
    for (auto _ : state)
        if (runGrep(ignoreCase) != g_expected[ignoreCase])
            state.SkipWithError("grep counted otherwise");
}

void BM_FolderSearch(benchmark::State& state)
{
    const bool ignoreCase = state.range(0) != 0;
    for (auto _ : state) {
        startSearch(ignoreCase);
        waitUntilDone();
        if (g_win->lvGlobalSearch->topLevelItemCount() != g_expected[ignoreCase])
            state.SkipWithError("the list does not hold grep's count of hits");
    }
}

// The scan alone, its hits counted as they come, without the list.
void BM_ScanOnly(benchmark::State& state)
{
    const bool ignoreCase = state.range(0) != 0;
    TFolderSearch search;
    qint64 hits = 0;
    QObject::connect(&search, &TFolderSearch::HitsFound, [&](const QList<TSearchHit>& h) { hits += h.size(); });
    for (auto _ : state) {
        hits = 0;
        search.Start(g_tree, "Quixote", ignoreCase, true);
        while (search.Running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (hits != g_expected[ignoreCase])
            state.SkipWithError("the scan counted otherwise");
    }
}

// Until the first row is in the list; the rest of the scan is then cancelled, untimed.
void BM_FirstHit(benchmark::State& state)
{
    for (auto _ : state) {
        startSearch(false);
        while (g_win->lvGlobalSearch->topLevelItemCount() == 0 && g_win->Search().FolderSearch().Running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        if (g_win->lvGlobalSearch->topLevelItemCount() == 0)
            state.SkipWithError("no hit came before the end of the scan");
        g_win->Search().btnGlobalCancelClick();
        waitUntilDone();
        state.ResumeTiming();
    }
}

// Lines of words with letters beyond ASCII here and there; the term at most once a line, in
// three spellings, and in the first line of every file.
bool makeTree(const QString& root)
{
    static const char* const words[] = {"the", "knight", "of", "La", "Mancha", "rode", "out", "at", "dawn", "with",
                                        "his", "squire", "and", "a", "lance", "caf\xc3\xa9", "na\xc3\xafve", "windmill",
                                        "giants", "road", "\xc3\x89poque", "over", "hills", "into", "village"};
    static const char* const spellings[] = {"Quixote", "quixote", "QUIXOTE"};
    std::mt19937 rng(11);
    QByteArray text;
    for (int d = 0; d < kFolders; ++d) {
        const QString folder = root + QStringLiteral("part %1/").arg(d);
        if (!QDir().mkpath(folder))
            return false;
        for (int f = 0; f < kFilesPerFolder; ++f) {
            const int size = 2000 + int(rng() % 16000);
            text.clear();
            text += "Don Quixote\n";
            while (text.size() < size) {
                for (int w = 0; w < 10; ++w) {
                    text += words[rng() % std::size(words)];
                    text += ' ';
                }
                if (rng() % 40 == 0)
                    text += spellings[rng() % 3];
                text += '\n';
            }
            QFile file(folder + QStringLiteral("chapter %1.txt").arg(f));
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
                return false;
        }
    }
    return true;
}

} // namespace

BENCHMARK(BM_Grep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FolderSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ScanOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FirstHit)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    TBenchWindow bench(argc, argv);
    g_win = bench.Win.get();
    g_tree = bench.Path("tree") + QLatin1Char('/');
    if (!makeTree(g_tree)) {
        std::printf("the tree could not be made\n");
        return 1;
    }
    g_expected[0] = runGrep(false);
    g_expected[1] = runGrep(true);
    std::printf("hits: %lld with case kept, %lld with case ignored\n", g_expected[0], g_expected[1]);
    const int status = benchratio::RunAndReport(argc, argv, {
        {"folder search, case kept / grep -rFc", "BM_FolderSearch/0", "BM_Grep/0", 2.0},
        {"folder search, case ignored / grep -rFic", "BM_FolderSearch/1", "BM_Grep/1", 2.0},
        {"scan alone, case kept / grep -rFc", "BM_ScanOnly/0", "BM_Grep/0", 2.0},
        {"scan alone, case ignored / grep -rFic", "BM_ScanOnly/1", "BM_Grep/1", 2.0},
        {"first hit in the list / whole scan", "BM_FirstHit", "BM_FolderSearch/0", 0.5},
    });
    return bench.Finish(status);
}
