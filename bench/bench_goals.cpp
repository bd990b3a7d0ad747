// The refresh tick of the real main window with a word-count goal set, on a 20 MB document of
// prose in the plain memo: a tick with nothing changed and a tick after typing one character,
// each with a goal still ahead, with the goal passed (its alerts given), and with no goal as
// the baseline of the same run. The median of the ticks must stay within 2 ms, and a goal must
// not make a tick dearer than the same tick without one.

#include "RatioReport.h"

#include "BenchWindow.h"
#include "BigText.h"
#include "GoalController.h"
#include "WordCount.h"
#include "uEditorPage.h"
#include "uMain.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace penwell;

namespace {

constexpr qint64 kDocumentBytes = 20LL * 1000 * 1000;
constexpr double kTickBudgetMs = 2.0;

TfrmMain* g_win = nullptr;
std::map<std::string, double> g_medianMs;
bool g_countsRight = true;

enum class Goal { None, Ahead, Passed };

void setGoal(Goal goal)
{
    TGoalController& goals = g_win->Goals();
    goals.FWordGoal = 0;
    goals.FGoalReached = false;
    g_win->tmrUpdateTimer();
    if (goal == Goal::Ahead) {
        goals.FWordGoal = goals.FWordCount + 1000000;
    } else if (goal == Goal::Passed) {
        goals.FWordGoal = 100;
        goals.FGoalReached = true;   // its alerts were given
    }
}

void ticks(benchmark::State& state, const std::string& name, Goal goal, bool typing)
{
    QsciScintilla* editor = g_win->Pages().memEdit;
    setGoal(goal);
    std::vector<double> seconds;
    seconds.reserve(size_t(state.max_iterations));
    qint64 step = 0;
    for (auto _ : state) {
        if (typing) {
            if (++step % 6 == 0)
                SendKey(editor, Qt::Key_Space, QStringLiteral(" "));
            else
                SendKey(editor, Qt::Key_E, QStringLiteral("e"));
        }
        const auto start = std::chrono::steady_clock::now();
        g_win->tmrUpdateTimer();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds.push_back(took.count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds.empty() ? -1 : seconds[seconds.size() / 2] * 1e3;
    g_medianMs[name] = median;
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = seconds.empty() ? -1 : seconds.back() * 1e3;
    const bool right = g_win->Goals().FWordCount == WordCount(g_win->Pages().Editor(TEditorPages::pgPlainText).Text());
    g_countsRight &= right;
    if (!right)
        state.SkipWithError("the tick's word count differs from a full count");
}

struct Case {
    const char* name;
    Goal goal;
    bool typing;
    int iterations;
};
const Case kCases[] = {
    {"BM_TickNoGoal/unchanged", Goal::None, false, 2000},
    {"BM_TickGoalAhead/unchanged", Goal::Ahead, false, 2000},
    {"BM_TickGoalPassed/unchanged", Goal::Passed, false, 2000},
    {"BM_TickNoGoal/typing", Goal::None, true, 300},
    {"BM_TickGoalAhead/typing", Goal::Ahead, true, 300},
    {"BM_TickGoalPassed/typing", Goal::Passed, true, 300},
};

std::string reported(const Case& c)
{
    return std::string(c.name) + "/iterations:" + std::to_string(c.iterations) + "/manual_time";
}

} // namespace

int main(int argc, char** argv)
{
    TBenchWindow bench(argc, argv);
    g_win = bench.Win.get();
    g_win->Pages().Show(TEditorPages::pgPlainText);
    QsciScintilla* memo = g_win->Pages().memEdit;
    if (!LoadText(memo, BenchProse(kDocumentBytes, 7), true)) {
        std::printf("the document could not be loaded\n");
        return 1;
    }
    // Typing goes in halfway down, so that lines move on both sides of the edit.
    memo->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, memo->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) / 2);
    memo->SendScintilla(QsciScintillaBase::SCI_LINEEND);
    g_win->tmrUpdateTimer();   // the first tick counts the page whole
    std::printf("document: %lld bytes, %ld lines, %d words\n", kDocumentBytes,
                memo->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), g_win->Goals().FWordCount);

    for (const Case& c : kCases)
        benchmark::RegisterBenchmark(c.name, [c](benchmark::State& s) { ticks(s, c.name, c.goal, c.typing); })
            ->UseManualTime()
            ->Iterations(c.iterations)
            ->Unit(benchmark::kMicrosecond);

    std::vector<benchratio::Ratio> ratios;
    for (const Case& c : kCases)
        if (c.goal != Goal::None)
            ratios.push_back({std::string(c.name) + " vs no goal", reported(c),
                              reported(kCases[c.typing ? 3 : 0]), 1.5});
    int status = benchratio::RunAndReport(argc, argv, ratios);

    std::printf("\n%-40s %12s %8s  %s\n", "tick median", "ms", "budget", "verdict");
    for (const auto& [name, median] : g_medianMs) {
        const bool ok = median >= 0 && median <= kTickBudgetMs;
        status |= ok ? 0 : 1;
        std::printf("%-40s %12.4f %8.1f  %s\n", name.c_str(), median, kTickBudgetMs, ok ? "ok" : "OVER");
    }
    if (!g_countsRight) {
        std::printf("a tick's count differed from a full count\n");
        status = 1;
    }
    return bench.Finish(status) != 0 || !bench.Desk.Modal.Unexpected.isEmpty() ? 1 : 0;
}
