// The snippet list through the real window: filling it from a folder of 5,000 snippet files
// against listing that folder with QDir alone.

#include "RatioReport.h"

#include "BenchWindow.h"
#include "SnipController.h"
#include "uMain.h"

#include <QAction>
#include <QDir>
#include <QTabWidget>
#include <QFile>
#include <QTreeWidget>

#include <random>

using namespace penwell;

namespace {

TfrmMain* g_win = nullptr;
constexpr int kSnips = 5000;

void BM_QDirList(benchmark::State& state)
{
    const QString folder = g_win->Snips().FSnipsFolder;
    for (auto _ : state) {
        const QStringList names = QDir(folder).entryList(QDir::Files);
        if (names.size() != kSnips)
            state.SkipWithError("the folder does not hold the snippets");
    }
}

void BM_FillSnipList(benchmark::State& state)
{
    for (auto _ : state) {
        g_win->Snips().FillSnipList();
        if (g_win->lvSnips->topLevelItemCount() != kSnips)
            state.SkipWithError("the list does not hold the snippets");
    }
}

// Names of varied length and case, in no order, as a user's folder grows.
bool makeSnips(const QString& folder)
{
    std::mt19937 rng(7);
    for (int i = 0; i < kSnips; ++i) {
        QString name;
        for (int n = 4 + int(rng() % 20); n > 0; --n)
            name += QChar((rng() % 3 ? 'a' : 'A') + int(rng() % 26));
        QFile f(folder + name + QString::number(i) + ".snp");
        if (!f.open(QIODevice::WriteOnly) || f.write("Dear Sir,\r\nYours\r\n") < 0)
            return false;
    }
    return true;
}

} // namespace

BENCHMARK(BM_QDirList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FillSnipList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    TBenchWindow bench(argc, argv);
    g_win = bench.Win.get();
    // The list as a user sees it: its tab shown in the project pane.
    g_win->Action(QStringLiteral("actViewProjectPane"))->trigger();
    g_win->pcProject->setCurrentIndex(2);
    if (!makeSnips(g_win->Snips().FSnipsFolder)) {
        std::printf("the snippets could not be made\n");
        return 1;
    }
    const int status = benchratio::RunAndReport(argc, argv, {
        {"fill the snippet list, 5,000 files / QDir listing", "BM_FillSnipList", "BM_QDirList", 3.0},
    });
    return bench.Finish(status);
}
