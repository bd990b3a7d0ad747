// Projects through the real window's project controller: a chapter switch in a 20 MB Folio
// file of 500 chapters against one load and write of that file, and loading a 10,000-entry
// project against reading its list alone.

#include "RatioReport.h"

#include "BenchWindow.h"
#include "ProjectController.h"
#include "uBigIni.h"
#include "uEditorPage.h"
#include "uMain.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <random>

using namespace penwell;

namespace {

// main sets both pointers before makeFiles and the benchmarks use them. They point into the
// TBenchWindow local to main, so nothing here may use them after main returns.
TfrmMain* g_win = nullptr;
QTemporaryDir* g_dir = nullptr;

QString path(const char* name) { return g_dir->filePath(QString::fromLatin1(name)); }

// Joins random words until a line holds at least 64 bytes, then starts another until the lines add
// up to `bytes`. The longest word with its space is 8 bytes, so a line is counted as 64 to 71
// bytes.
QByteArrayList proseLines(qint64 bytes, std::mt19937& rng)
{
    static const char* const words[] = {"the", "quiet", "river", "of", "words", "runs", "past", "every",
                                        "stone", "and", "reader", "follows", "it", "far", "into", "night"};
    QByteArrayList lines;
    qint64 size = 0;
    while (size < bytes) {
        QByteArray line;
        while (line.size() < 64)
            line += QByteArray(words[rng() % 16]) + ' ';
        // Counted before trimming, so the trailing space stands in for a one-byte line end.
        size += line.size();
        lines << line.trimmed();
    }
    return lines;
}

bool makeFiles()
{
    // A fixed seed, so each run measures the same text.
    std::mt19937 rng(11);
    TBigIniFile folio(path("book.folio"));
    QByteArrayList ids;
    for (int i = 0; i < 500; ++i) {
        const QByteArray id = "{CHAPTER-" + QByteArray::number(i) + "}";
        ids << id;
        folio.WriteString(id, "Title", "Chapter " + QByteArray::number(i));
        // 40 << 10 is 40,960 bytes a chapter, and 500 chapters make 20,480,000 bytes, the 20 MB of
        // the reports.
        folio.WriteList(id + "_Content", proseLines(40 << 10, rng));
        folio.WriteInteger(id, "WordGoal", 1000);
    }
    folio.WriteList("ChapterList", ids);
    folio.UpdateFile();

    QFile first(path("first.txt"));
    if (!first.open(QIODevice::WriteOnly) || first.write("first entry\n") <= 0)
        return false;
    first.close();
    TBigIniFile project(path("big.Penwell"));
    // Only this first entry names a file made here; the loop adds 9,999 more names, from
    // "docs/chapter 1.txt" on, to reach 10,000.
    QStringList entries{path("first.txt")};
    for (int i = 1; i < 10000; ++i)
        entries << path("docs/chapter ") + QString::number(i) + QStringLiteral(".txt");
    project.WriteInteger("Options", "ProjectPane", 300);
    project.WriteList("Project", entries);
    project.WriteList("Log", QStringList{QStringLiteral("one line")});
    project.UpdateFile();
    return true;
}

// The baseline: the whole Folio file read, one key changed, written back.
void BM_FolioLoadAndUpdate(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        // Constructed inside the loop so that each pass pays for reading the file again.
        TBigIniFile ini(path("book.folio"));
        ini.WriteInteger("{CHAPTER-0}", "CurrentPos", ++n % 100);
        ini.UpdateFile();
    }
}

// Switches between two chapters; the caret moves each time so the outgoing chapter is written.
void BM_ChapterSwitch(benchmark::State& state)
{
    TProjectController& pj = g_win->Projects();
    QTreeWidget* list = g_win->lvFolio;
    TEditorPage& memo = g_win->Pages().Editor(TEditorPages::pgPlainText);
    int n = 0;
    for (auto _ : state) {
        // The one increment of n serves both the caret and the chapter below: the first pass puts
        // the caret at 1 and picks item 251, the second uses 2 and item 250.
        memo.SetSelStart(++n % 100);
        list->clearSelection();
        // Successive passes alternate between the two items, so the next one always differs from
        // the last. The list must hold at least 252 items, which needs the Folio project to be
        // open.
        list->topLevelItem(250 + n % 2)->setSelected(true);
        pj.lvFolioClick();
    }
}

void BM_ProjectReadList(benchmark::State& state)
{
    for (auto _ : state) {
        TBigIniFile ini(path("big.Penwell"));
        QStringList entries;
        ini.ReadList("Project", entries);
        benchmark::DoNotOptimize(entries);
    }
}

void BM_LoadProject(benchmark::State& state)
{
    for (auto _ : state)
        g_win->Projects().LoadProject(path("big.Penwell"));
}

} // namespace

// Benchmarks run by default in the order registered. BM_LoadProject has to stay after
// BM_ChapterSwitch, because it replaces the Folio project whose chapters the switch selects.
BENCHMARK(BM_FolioLoadAndUpdate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChapterSwitch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProjectReadList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    TBenchWindow bench(argc, argv);
    g_win = bench.Win.get();
    g_dir = &bench.Work;
    if (!makeFiles()) {
        std::printf("the files could not be made\n");
        return 1;
    }
    // The Folio project is open while its switches are measured; the plain one replaces it after.
    bench.Win->Projects().LoadProject(path("book.folio"));
    const int status = benchratio::RunAndReport(argc, argv, {
        {"chapter switch, 20 MB Folio / one load + UpdateFile", "BM_ChapterSwitch", "BM_FolioLoadAndUpdate", 2.0},
        {"load 10,000-entry project / its ReadList alone", "BM_LoadProject", "BM_ProjectReadList", 3.0},
    });
    return bench.Finish(status);
}
