// Spelling marks on a 20 MB document in the real window after a scroll to a random place:
// the word-wrapped memo (page 0) with prose, and the Penwell text page (page 3) with made-up
// words, so that every word is new to the dictionary and misspelt. The marks alone are timed
// one by one against a 20 ms budget; the scroll with its repaint, and a key typed, are
// measured with and without the marks in the same run.

#include "RatioReport.h"

#include "BenchWindow.h"
#include "BigText.h"
#include "SpellingController.h"
#include "uMain.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace penwell;

namespace {

// Times the spelling check of the visible text on two editor pages, each holding 20 MB. The window
// comes first, then both texts are loaded and drawn to their ends, and only then are the
// benchmarks registered and run. Scrolling and typing are run in pairs, with and without the
// check, and compared as ratios. The check alone goes another way: each run leaves its figures in
// a shared map, which main prints and judges after the ratios. Either judgement can make the exit
// status nonzero.
constexpr qint64 kDocumentBytes = 20LL * 1000 * 1000;
constexpr double kBudgetMs = 20.0;
// Google Benchmark appends a fixed iteration count to a benchmark's name, as in "/iterations:300",
// so this number is also part of the names that main looks up.
constexpr int kScrolls = 300;

TfrmMain* g_win = nullptr;

// A median of -1 means that no check was timed; main counts that as a failure, not as a fast
// result.
struct MarkFigure {
    double medianMs = -1, maxMs = -1;
    double marksPerCheck = 0;
};
// Keyed by marksName without the library's suffixes. A benchmark that did not run has no entry, so
// it gets neither a row nor a verdict.
std::map<std::string, MarkFigure> g_marks;

// Any page other than pgPlainText gets the memWrenText editor.
QsciScintilla* editorOf(TEditorPages::Page page)
{
    return page == TEditorPages::pgPlainText ? g_win->Pages().memEdit : g_win->Pages().memWrenText;
}
const char* pageName(TEditorPages::Page page) { return page == TEditorPages::pgPlainText ? "prose" : "madeUpWords"; }

// Lowercase letters only, 3 to 10 of them: hardly ever a word.
QByteArray madeUpWords(qint64 bytes, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray text;
    // The last line may run past the target: it starts below `bytes` and adds at most 409 bytes,
    // so 512 spare bytes avoid a reallocation.
    text.reserve(bytes + 512);
    while (text.size() < bytes) {
        const qsizetype start = text.size();
        // From 20 to 399 bytes, so each line holds at least one word and the chop below removes a
        // space, never a letter.
        const qsizetype length = 20 + rng() % 380;
        while (text.size() - start < length) {
            const int letters = 3 + int(rng() % 8);
            for (int i = 0; i < letters; ++i)
                text += char('a' + rng() % 26);
            text += ' ';
        }
        text.chop(1);
        text += '\n';
    }
    return text;
}

// The same random places for every benchmark of a page.
long placeOf(QsciScintilla* editor, qint64 step)
{
    // Drawn once from a fixed seed. There are 1024 draws for 300 scrolls, so no draw is reused
    // within a run, and the runs with and without marks visit the same places.
    static std::vector<long> places;
    if (places.empty()) {
        std::mt19937 rng(3);
        for (int i = 0; i < 1024; ++i)
            places.push_back(long(rng() % 1000000));
    }
    const long displayLines = editor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    return places[size_t(step) % places.size()] % displayLines;
}

void scrollTo(QsciScintilla* editor, qint64 step)
{
    // Scintilla counts the first visible line in display rows, which word wrap makes differ from
    // document lines, hence the conversion.
    editor->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                          editor->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, placeOf(editor, step)));
}

// Walks from one indicator boundary to the next and counts the marked stretches. With 0 to 5
// marked, 5 to 6 clear and 6 to 9 marked, the result is 2. A word cut by the top edge still
// counts.
long marksInView(QsciScintilla* editor)
{
    const long first = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, 0L, 0L);
    const long last = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, long(editor->viewport()->width()),
                                            long(editor->viewport()->height()));
    long marks = 0;
    for (long pos = first; pos < last;) {
        const long end = editor->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, kSpellingIndicator, pos);
        // An end that does not advance would loop for ever, so the walk stops there.
        if (end <= pos)
            break;
        if (editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kSpellingIndicator, pos))
            ++marks;
        pos = end;
    }
    return marks;
}

// Scroll and repaint, with or without the marks between them.
void scrollAndPaint(benchmark::State& state, TEditorPages::Page page, bool spelling)
{
    g_win->Pages().Show(page);
    QsciScintilla* editor = editorOf(page);
    qint64 step = 0;
    for (auto _ : state) {
        scrollTo(editor, step++);
        if (spelling)
            g_win->Spelling().CheckVisible(page);
        // repaint() draws at once, where update() would only queue the drawing and leave it
        // outside the measured time.
        editor->viewport()->repaint();
    }
}

// A key typed halfway down the prose, with or without the check that follows the pause.
void keystroke(benchmark::State& state, bool spelling)
{
    const TEditorPages::Page page = TEditorPages::pgPlainText;
    g_win->Pages().Show(page);
    QsciScintilla* editor = editorOf(page);
    // The halfway point is a document line, so the caret's place does not depend on how the text
    // wraps.
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, editor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) / 2);
    editor->SendScintilla(QsciScintillaBase::SCI_LINEEND);
    qint64 step = 0;
    for (auto _ : state) {
        // Steps 0 to 4 type a letter and step 5 a space, so the typing forms words of five letters
        // instead of one that grows through all 300 keys.
        if (step++ % 6 == 5)
            SendKey(editor, Qt::Key_Space, QStringLiteral(" "));
        else
            SendKey(editor, Qt::Key_E, QStringLiteral("e"));
        if (spelling)
            g_win->Spelling().CheckVisible(page);
    }
}

// The marks alone, each check timed after an untimed scroll and repaint.
void marksAfterScroll(benchmark::State& state, const std::string& name, TEditorPages::Page page)
{
    // Registered with UseManualTime, so only the span passed to SetIterationTime counts. The
    // scroll, the repaint and the counting of marks stay outside it.
    g_win->Pages().Show(page);
    QsciScintilla* editor = editorOf(page);
    std::vector<double> seconds;
    qint64 step = 0;
    long marks = 0;
    for (auto _ : state) {
        scrollTo(editor, step++);
        editor->viewport()->repaint();
        const auto start = std::chrono::steady_clock::now();
        g_win->Spelling().CheckVisible(page);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds.push_back(took.count());
        marks += marksInView(editor);
    }
    std::sort(seconds.begin(), seconds.end());
    MarkFigure figure;
    // With an even count this is the upper of the two middle values: of 300 sorted times, the one
    // at index 150.
    figure.medianMs = seconds.empty() ? -1 : seconds[seconds.size() / 2] * 1e3;
    figure.maxMs = seconds.empty() ? -1 : seconds.back() * 1e3;
    figure.marksPerCheck = seconds.empty() ? 0 : double(marks) / double(seconds.size());
    g_marks[name] = figure;
    state.counters["median_ms"] = figure.medianMs;
    state.counters["max_ms"] = figure.maxMs;
    state.counters["marks_in_view"] = figure.marksPerCheck;
}

// Both registration and the ratios in main loop over this array, which keeps the benchmark names
// on the two sides in step.
const TEditorPages::Page kPages[] = {TEditorPages::pgPlainText, TEditorPages::pgWrenText};

std::string marksName(TEditorPages::Page page)
{
    return std::string("BM_MarksAfterScroll/") + pageName(page);
}

void registerBenchmarks()
{
    benchmark::RegisterBenchmark("BM_Keystroke/prose", [](benchmark::State& s) { keystroke(s, false); })
        ->Iterations(kScrolls)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_KeystrokeAndMarks/prose", [](benchmark::State& s) { keystroke(s, true); })
        ->Iterations(kScrolls)
        ->Unit(benchmark::kMillisecond);
    for (const TEditorPages::Page page : kPages) {
        const std::string p = pageName(page);
        benchmark::RegisterBenchmark(("BM_ScrollAndPaint/" + p).c_str(),
                                     [page](benchmark::State& s) { scrollAndPaint(s, page, false); })
            ->Iterations(kScrolls)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ScrollMarkAndPaint/" + p).c_str(),
                                     [page](benchmark::State& s) { scrollAndPaint(s, page, true); })
            ->Iterations(kScrolls)
            ->Unit(benchmark::kMillisecond);
        const std::string name = marksName(page);
        // The lambda runs after this function has returned, so it must hold copies of name and
        // page, not references.
        benchmark::RegisterBenchmark(name.c_str(), [name, page](benchmark::State& s) { marksAfterScroll(s, name, page); })
            ->UseManualTime()
            ->Iterations(kScrolls)
            ->Unit(benchmark::kMillisecond);
    }
}

bool loadDocuments()
{
    const QByteArray prose = BenchProse(kDocumentBytes, 9);
    const QByteArray madeUp = madeUpWords(kDocumentBytes, 9);
    for (const auto& [page, text] : {std::pair{TEditorPages::pgPlainText, &prose}, std::pair{TEditorPages::pgWrenText, &madeUp}}) {
        g_win->Pages().Show(page);
        QsciScintilla* editor = editorOf(page);
        if (!LoadText(editor, *text, true))
            return false;
        // Wrapped to the end before anything is timed, as an editor that sat idle would be.
        editor->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                              editor->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE,
                                                    editor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT)));
        editor->viewport()->repaint();
        // Done here so that the one-off load does not fall into the first timed check. The marks
        // counted in the line printed below also depend on it.
        g_win->Spelling().CheckVisible(page);   // reads the dictionary
        std::printf("%s: %lld bytes, %ld lines, word wrap %s, %ld marks in view at the end\n", pageName(page),
                    qint64(text->size()), editor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT),
                    editor->SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE) ? "on" : "off", marksInView(editor));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    TBenchWindow bench(argc, argv);
    // Borrowed: bench owns the window, so it has to outlive every benchmark.
    g_win = bench.Win.get();
    if (!loadDocuments()) {
        std::printf("the documents could not be loaded\n");
        return 1;
    }
    registerBenchmarks();

    std::vector<benchratio::Ratio> ratios;
    for (const TEditorPages::Page page : kPages) {
        const std::string p = pageName(page);
        // The names must match the registered ones letter for letter, suffix included, for example
        // "BM_ScrollAndPaint/prose/iterations:300". The run with marks comes first, its baseline
        // second.
        ratios.push_back({"scroll, marks and repaint vs scroll and repaint, " + p,
                          "BM_ScrollMarkAndPaint/" + p + "/iterations:" + std::to_string(kScrolls),
                          "BM_ScrollAndPaint/" + p + "/iterations:" + std::to_string(kScrolls), 2.0});
    }
    ratios.push_back({"key and marks vs key alone, prose", "BM_KeystrokeAndMarks/prose/iterations:" + std::to_string(kScrolls),
                      "BM_Keystroke/prose/iterations:" + std::to_string(kScrolls), 2.0});
    int status = benchratio::RunAndReport(argc, argv, ratios);

    std::printf("\n%-40s %10s %10s %8s  %s\n", "marks after a scroll", "median ms", "max ms", "budget", "verdict");
    for (const auto& [name, figure] : g_marks) {
        // The slowest check decides, not the median: a median of 3 ms with one check of 21 ms is
        // OVER.
        const bool ok = figure.medianMs >= 0 && figure.maxMs <= kBudgetMs;
        // Or-ing keeps a failure already reported by the ratios, even when all the marks are
        // within budget.
        status |= ok ? 0 : 1;
        std::printf("%-40s %10.3f %10.3f %8.1f  %s (%.0f marks in view)\n", name.c_str(), figure.medianMs,
                    figure.maxMs, kBudgetMs, ok ? "ok" : "OVER", figure.marksPerCheck);
    }
    return bench.Finish(status);
}
