// The refresh tick of the real main window on a 20 MB document of prose (about 200,000
// lines), in the word-wrapped memo (page 0) and in the source editor with the C++
// highlighter (page 4): a tick with nothing changed, a tick after typing one character and
// a tick after a line break came or went. Each tick is timed alone; the median of the ticks
// must stay within 2 ms, and the mean is set against one full count of the same text.
//
// Before any timing, random edits on small documents in every editor page check that the
// count the tick keeps equals a full count of the page's text after every tick.

#include "RatioReport.h"

#include "BigText.h"
#include "BenchWindow.h"
#include "GoalController.h"
#include "WordCount.h"
#include "uEditorPage.h"
#include "uMain.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace penwell;

namespace {

constexpr qint64 kDocumentBytes = 20LL * 1000 * 1000;
constexpr double kTickBudgetMs = 2.0;

TfrmMain* g_win = nullptr;

struct TickFigure {
    double medianMs = -1;
    bool countRight = false;
};
std::map<std::string, TickFigure> g_ticks;   // the last run of each tick benchmark

QsciScintilla* scintillaOf(int page)
{
    return page == 0 ? g_win->Pages().memEdit : page == 4 ? g_win->Pages().synCode : nullptr;
}

bool countIsRight(int page)
{
    return g_win->Goals().FWordCount == WordCount(g_win->Pages().Editor(TEditorPages::Page(page)).Text());
}

// ---------------------------------------------------------------------------------------------
// The counts the tick keeps, against full counts, through random edits.

// Small texts with what makes counting by lines hard: blank lines, lines of blanks or of
// control characters only, delimiters at line ends, a line separator inside a word.
const char* const kPieces[] = {"word", " ", "\n", "\n\n", "don't", "a-b", "\t", "\f", "\x01",
                               "x.", "(y)", " \x02 ", "éé", "a\u2028b", "\n\f\n", "\r\n", "?"};

QString randomPiece(std::mt19937& rng, int parts)
{
    QString s;
    for (int i = 0; i < parts; ++i)
        s += QString::fromUtf8(kPieces[rng() % std::size(kPieces)]);
    return s;
}

bool checkCountsFollowEdits()
{
    std::mt19937 rng(11);
    const std::vector<int> pages = {0, 1, 2, 3, 4, 5};
    int ticks = 0;
    for (int page : pages) {
        TEditorPage* editor = &g_win->Pages().Editor(TEditorPages::Page(page));
        g_win->Pages().Show(TEditorPages::Page(page));
        editor->SetText(randomPiece(rng, 300));
        for (int step = 0; step < 300; ++step) {
            // A few edits may come between two ticks.
            const int edits = 1 + int(rng() % 3);
            for (int e = 0; e < edits; ++e) {
                const int length = int(editor->Text().size());
                const int at = int(rng() % (length + 1));
                switch (rng() % 9) {
                case 0:
                    editor->SetSelStart(at);
                    SendKey(editor->Widget(), Qt::Key_A, QStringLiteral("a"));
                    break;
                case 1:
                    editor->SetSelStart(at);
                    SendKey(editor->Widget(), Qt::Key_Return, QStringLiteral("\r"));
                    break;
                case 2:
                    editor->SetSelStart(at);
                    SendKey(editor->Widget(), Qt::Key_Backspace, QString());
                    break;
                case 3:
                    editor->SetSelStart(at);
                    SendKey(editor->Widget(), Qt::Key_Delete, QString());
                    break;
                case 4:
                case 5:
                    editor->SetSelStart(at);
                    editor->SetSelText(randomPiece(rng, 1 + int(rng() % 8)));
                    break;
                case 6:
                    editor->Select(at, int(rng() % 40));
                    editor->SetSelText(rng() % 2 ? QString() : randomPiece(rng, 2));
                    break;
                case 7:
                    if (auto* sci = qobject_cast<QsciScintilla*>(editor->Widget()))
                        rng() % 2 ? sci->undo() : sci->redo();
                    else if (auto* rich = qobject_cast<QTextEdit*>(editor->Widget()))
                        rng() % 2 ? rich->undo() : rich->redo();
                    break;
                case 8:
                    if (rng() % 10 == 0) {
                        editor->SetText(randomPiece(rng, int(rng() % 200)));
                    } else {
                        // Edits while another page is shown, then back.
                        const int other = pages[rng() % pages.size()];
                        g_win->Pages().Show(TEditorPages::Page(other));
                        g_win->tmrUpdateTimer();
                        editor->SetSelStart(at);
                        editor->SetSelText(randomPiece(rng, 3));
                        g_win->Pages().Show(TEditorPages::Page(page));
                    }
                    break;
                }
            }
            g_win->tmrUpdateTimer();
            ++ticks;
            const int whole = WordCount(editor->Text());
            if (g_win->Goals().FWordCount != whole) {
                std::printf("count check: page %d, step %d: the tick counts %d words, the text has %d\n",
                            page, step, g_win->Goals().FWordCount, whole);
                return false;
            }
        }
        editor->Clear();
    }
    std::printf("count check: %d ticks after random edits on pages 0 to 5, every count right\n", ticks);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Timing

const char* pageName(int page) { return page == 0 ? "memEdit" : "synCode"; }

// One full count of the page's text, copied once beforehand.
void fullCount(benchmark::State& state, int page)
{
    const QString text = g_win->Pages().Editor(TEditorPages::Page(page)).Text();
    int words = 0;
    for (auto _ : state) {
        words = WordCount(text);
        benchmark::DoNotOptimize(words);
    }
    state.counters["words"] = words;
    state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(QChar)));
}

// Times each tick alone; `before` runs untimed ahead of each tick.
void ticks(benchmark::State& state, const std::string& name, int page,
           const std::function<void(QsciScintilla*, qint64)>& before)
{
    QsciScintilla* editor = scintillaOf(page);
    g_win->Pages().Show(TEditorPages::Page(page));
    // The caret halfway down, so that lines move on both sides of an edit.
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOLINE,
                          editor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) / 2);
    editor->SendScintilla(QsciScintillaBase::SCI_LINEEND);
    g_win->tmrUpdateTimer();   // the first tick on a page counts it whole

    std::vector<double> seconds;
    seconds.reserve(size_t(state.max_iterations));
    qint64 step = 0;
    for (auto _ : state) {
        if (before)
            before(editor, step++);
        const auto start = std::chrono::steady_clock::now();
        g_win->tmrUpdateTimer();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds.push_back(took.count());
    }
    std::sort(seconds.begin(), seconds.end());
    TickFigure figure;
    figure.medianMs = seconds.empty() ? -1 : seconds[seconds.size() / 2] * 1e3;
    figure.countRight = countIsRight(page);
    g_ticks[name] = figure;
    state.counters["median_ms"] = figure.medianMs;
    state.counters["max_ms"] = seconds.empty() ? -1 : seconds.back() * 1e3;
    state.counters["lines"] = double(editor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    if (!figure.countRight)
        state.SkipWithError("the tick's word count differs from a full count");
}

void typeCharacter(QsciScintilla* editor, qint64 step)
{
    // Words and spaces, as a writer types.
    if (step % 6 == 5)
        SendKey(editor, Qt::Key_Space, QStringLiteral(" "));
    else
        SendKey(editor, Qt::Key_E, QStringLiteral("e"));
}

void breakAndJoinLine(QsciScintilla* editor, qint64 step)
{
    if (step % 2 == 0)
        SendKey(editor, Qt::Key_Return, QStringLiteral("\r"));
    else
        SendKey(editor, Qt::Key_Backspace, QString());
}

struct TickCase {
    const char* prefix;
    void (*before)(QsciScintilla*, qint64);
    int ticks;   // a key press into 20 MB costs the editor far more than the tick
};
const TickCase kTickCases[] = {
    {"BM_TickUnchanged/", nullptr, 2000},
    {"BM_TickAfterTyping/", typeCharacter, 300},
    {"BM_TickAfterLineBreak/", breakAndJoinLine, 300},
};

// The name the benchmark library reports for a tick case.
std::string reportedName(const TickCase& c, const std::string& page)
{
    return c.prefix + page + "/iterations:" + std::to_string(c.ticks) + "/manual_time";
}

void registerBenchmarks()
{
    for (int page : {0, 4}) {
        const std::string p = pageName(page);
        benchmark::RegisterBenchmark(("BM_FullWordCount/" + p).c_str(),
                                     [page](benchmark::State& s) { fullCount(s, page); })
            ->Unit(benchmark::kMillisecond);
        for (const TickCase& c : kTickCases) {
            const std::string name = c.prefix + p;
            benchmark::RegisterBenchmark(name.c_str(), [name, page, before = c.before](benchmark::State& s) {
                ticks(s, name, page, before);
            })
                ->UseManualTime()
                ->Iterations(c.ticks)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

bool loadDocuments()
{
    const QByteArray prose = BenchProse(kDocumentBytes, 5);
    g_win->Pages().Show(TEditorPages::Page(0));
    if (!LoadText(g_win->Pages().memEdit, prose, true))
        return false;
    g_win->Pages().Show(TEditorPages::Page(4));
    g_win->actHighCPPExecute();
    if (!LoadText(g_win->Pages().synCode, prose, false))
        return false;
    std::printf("document: %lld bytes, %ld lines, in memEdit and in synCode (C++)\n",
                qint64(prose.size()), g_win->Pages().memEdit->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    TBenchWindow bench(argc, argv);
    g_win = bench.Win.get();
    const bool countsRight = checkCountsFollowEdits();
    if (!loadDocuments()) {
        std::printf("the document could not be loaded\n");
        return 1;
    }
    registerBenchmarks();

    // A tick that recounted even a tenth of the text would show here; the absolute budget
    // below is the figure that must hold.
    std::vector<benchratio::Ratio> ratios;
    for (int page : {0, 4}) {
        const std::string p = pageName(page);
        for (const TickCase& c : kTickCases)
            ratios.push_back({c.prefix + p + " vs one full count", reportedName(c, p),
                              "BM_FullWordCount/" + p, 0.1});
    }
    int status = benchratio::RunAndReport(argc, argv, ratios);

    std::printf("\n%-40s %12s %8s  %s\n", "tick median", "ms", "budget", "verdict");
    for (const auto& [name, figure] : g_ticks) {
        const bool ok = figure.countRight && figure.medianMs >= 0 && figure.medianMs <= kTickBudgetMs;
        status |= ok ? 0 : 1;
        std::printf("%-40s %12.4f %8.1f  %s\n", name.c_str(), figure.medianMs, kTickBudgetMs,
                    !figure.countRight ? "WRONG COUNT" : ok ? "ok" : "OVER");
    }
    if (!countsRight)
        status = 1;
    for (const TModalShown& shown : bench.Desk.Modal.Unexpected) {
        std::printf("unexpected dialog: %s \"%s\": %s\n", qPrintable(shown.Kind), qPrintable(shown.Title),
                    qPrintable(shown.Text));
        status = 1;
    }
    return status;
}
