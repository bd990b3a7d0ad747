// The recovery snapshot of a 20 MB document in the real window must not hold up typing. After
// each key press (untimed, with the editor's own follow-up work), the snapshot is started and
// the event loop turned until the text is out of the editor. Its figure is the longest single
// step the snapshot takes on the user-interface thread, in that thread's processor time
// (budget 2 ms); the same in wall time is shown beside it, which on a machine busy with other
// work also counts the time the thread waited for a processor, and so is the longest whole
// turn of the loop meanwhile. The baseline, in the same run, is the window's refresh tick
// after the same key press with nothing to keep; the turns of the loop after a key press
// without a snapshot show what the editor itself does meanwhile. Also shown: what one copy of the whole text on the
// user-interface thread would cost (why the copy is sliced), a snapshot of an unchanged
// document (nothing to do), the time until the file is on disk, and the rich page, whose
// document can only be written out on the user-interface thread.

#include "RatioReport.h"

#include "BenchWindow.h"
#include "BigText.h"
#include "DocumentController.h"
#include "RecoveryController.h"
#include "RtfCodec.h"
#include "uEditorPage.h"
#include "uMain.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace penwell;

namespace {

constexpr qint64 kDocumentBytes = 20LL * 1000 * 1000;
constexpr double kTurnBudgetMs = 2.0;

TfrmMain* g_win = nullptr;
double g_worstTurnMs = -1, g_medianTurnMs = -1;

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QsciScintilla* memo() { return g_win->Pages().memEdit; }

void keyInTheMiddle(qint64 step)
{
    QsciScintilla* editor = memo();
    const long middle = long(editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) / 2);
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, middle + long(step % 7));
    SendKey(editor, Qt::Key_E, QStringLiteral("e"));
}

// The baseline: the refresh tick after a key press, with no snapshot due.
void BM_RefreshTickAfterKey(benchmark::State& state)
{
    qint64 step = 0;
    for (auto _ : state) {
        keyInTheMiddle(step++);   // no event loop turns here: no snapshot is taken
        const auto start = Clock::now();
        g_win->tmrUpdateTimer();
        state.SetIterationTime(since(start));
    }
}

// The longest single step of a snapshot on the user-interface thread (its figure), and the
// longest turn of the event loop while it runs, after the key press's own work was handled.
void BM_SnapshotLongestStep(benchmark::State& state)
{
    TRecoveryController& recovery = g_win->Recovery();
    std::vector<double> steps, cpuSteps, turnsWorst;
    qint64 step = 0, turns = 0;
    double uiSeconds = 0, diskSeconds = 0;
    for (auto _ : state) {
        keyInTheMiddle(step++);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();   // the editor's own work for the key
        recovery.ResetLongestStep();
        const auto begin = Clock::now();
        auto start = Clock::now();
        recovery.Snapshot();
        double longest = since(start);
        double total = longest;
        while (recovery.Capturing()) {
            start = Clock::now();
            QCoreApplication::processEvents();
            const double turn = since(start);
            longest = std::max(longest, turn);
            total += turn;
            ++turns;
        }
        recovery.WaitForWrites();
        diskSeconds += since(begin);
        uiSeconds += total;
        turnsWorst.push_back(longest);
        steps.push_back(double(recovery.LongestStepNs()) * 1e-9);
        cpuSteps.push_back(double(recovery.LongestStepCpuNs()) * 1e-9);
        state.SetIterationTime(cpuSteps.back());
    }
    std::sort(steps.begin(), steps.end());
    std::sort(cpuSteps.begin(), cpuSteps.end());
    std::sort(turnsWorst.begin(), turnsWorst.end());
    g_medianTurnMs = cpuSteps[cpuSteps.size() / 2] * 1e3;
    g_worstTurnMs = cpuSteps.back() * 1e3;
    state.counters["cpu_step_median_ms"] = g_medianTurnMs;
    state.counters["cpu_step_max_ms"] = g_worstTurnMs;
    state.counters["step_median_ms"] = steps[steps.size() / 2] * 1e3;
    state.counters["step_p90_ms"] = steps[steps.size() * 9 / 10] * 1e3;
    state.counters["step_max_ms"] = steps.back() * 1e3;
    state.counters["turn_median_ms"] = turnsWorst[turnsWorst.size() / 2] * 1e3;
    state.counters["turn_max_ms"] = turnsWorst.back() * 1e3;
    state.counters["turns"] = double(turns) / double(steps.size());
    state.counters["ui_ms_total"] = uiSeconds / double(steps.size()) * 1e3;
    state.counters["to_disk_ms"] = diskSeconds / double(steps.size()) * 1e3;
}

// The same turns of the event loop after the same key press, with no snapshot: what the editor
// itself does meanwhile.
void BM_LoopTurnsAfterKey(benchmark::State& state)
{
    std::vector<double> worst;
    qint64 step = 0;
    for (auto _ : state) {
        keyInTheMiddle(step++);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        double longest = 0;
        for (int i = 0; i < 6; ++i) {
            const auto start = Clock::now();
            QCoreApplication::processEvents();
            longest = std::max(longest, since(start));
        }
        worst.push_back(longest);
        state.SetIterationTime(longest);
    }
    std::sort(worst.begin(), worst.end());
    state.counters["turn_median_ms"] = worst[worst.size() / 2] * 1e3;
    state.counters["turn_max_ms"] = worst.back() * 1e3;
}

// What a snapshot costs when nothing changed since the last one.
void BM_SnapshotUnchanged(benchmark::State& state)
{
    TRecoveryController& recovery = g_win->Recovery();
    keyInTheMiddle(0);
    recovery.Snapshot();
    while (recovery.Capturing())
        QCoreApplication::processEvents();
    recovery.WaitForWrites();
    for (auto _ : state) {
        const auto start = Clock::now();
        recovery.Snapshot();
        state.SetIterationTime(since(start));
        if (recovery.Capturing())
            state.SkipWithError("an unchanged document was copied again");
    }
}

// The whole text copied at once on the user-interface thread.
void BM_WholeCopyAtOnce(benchmark::State& state)
{
    for (auto _ : state) {
        keyInTheMiddle(0);
        const auto start = Clock::now();
        QByteArray copy = g_win->Pages().Editor(TEditorPages::pgPlainText).Utf8Text();
        benchmark::DoNotOptimize(copy.data());
        state.SetIterationTime(since(start));
    }
}

// The rich page: its RTF written out on the user-interface thread, for a document of `bytes`.
void BM_RichSnapshotTurn(benchmark::State& state)
{
    QTextEdit* rich = g_win->Pages().rtfEdit;
    for (auto _ : state) {
        const auto start = Clock::now();
        QByteArray rtf = WriteRtf(*rich->document());
        benchmark::DoNotOptimize(rtf.data());
        state.SetIterationTime(since(start));
    }
    state.counters["chars"] = rich->document()->characterCount();
}

} // namespace

int main(int argc, char** argv)
{
    TBenchWindow bench(argc, argv);
    g_win = bench.Win.get();
    const QByteArray prose = BenchProse(kDocumentBytes, 5);
    g_win->Pages().Show(TEditorPages::pgPlainText);
    if (!LoadText(memo(), prose, true)) {
        std::printf("the document could not be loaded\n");
        return 1;
    }
    g_win->Documents().FModified = true;
    std::printf("document: %lld bytes in memEdit; a slice may copy for %d us\n", qint64(prose.size()),
                g_win->Recovery().SliceBudgetUs);

    benchmark::RegisterBenchmark("BM_RefreshTickAfterKey", BM_RefreshTickAfterKey)
        ->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_LoopTurnsAfterKey", BM_LoopTurnsAfterKey)
        ->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SnapshotLongestStep", BM_SnapshotLongestStep)
        ->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SnapshotUnchanged", BM_SnapshotUnchanged)
        ->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_WholeCopyAtOnce", BM_WholeCopyAtOnce)
        ->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

    // A rich document of about 200 KB of prose, shown in its page.
    const int richBytes = 200 * 1000;
    g_win->Pages().rtfEdit->setPlainText(QString::fromUtf8(BenchProse(richBytes, 7)));
    benchmark::RegisterBenchmark("BM_RichSnapshotTurn/200KB", BM_RichSnapshotTurn)
        ->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

    int status = benchratio::RunAndReport(argc, argv,
        {{"longest snapshot step vs refresh tick after a key", "BM_SnapshotLongestStep/iterations:40/manual_time",
          "BM_RefreshTickAfterKey/iterations:100/manual_time", 4.0}});
    const bool ok = g_worstTurnMs >= 0 && g_worstTurnMs <= kTurnBudgetMs;
    std::printf("\n%-40s %10s %10s %8s  %s\n", "snapshot step after a key (cpu)", "median ms", "max ms", "budget",
                "verdict");
    std::printf("%-40s %10.3f %10.3f %8.1f  %s\n", "20 MB in memEdit", g_medianTurnMs, g_worstTurnMs, kTurnBudgetMs,
                ok ? "ok" : "OVER");
    return bench.Finish(ok ? status : 1);
}
