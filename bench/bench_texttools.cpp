// The text tools through the real window's commands: every Selection transform on a 10 MB,
// 130,000-line selection against getting and setting the same selection through the page
// interface; Sort of 1,000,000 lines against sorting them with the same collator alone;
// Replace All of 100,000 matches in 20 MB against QString::replace and setting the text;
// Find Again from the top of 100 MB to a match near its end against memmem over its bytes.

#include "RatioReport.h"

#include "DocumentController.h"
#include "BenchWindow.h"
#include "TextTools.h"
#include "TextTransforms.h"
#include "uDLGMemoReplace.h"
#include "uEditorPage.h"
#include "uFindDialogs.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCollator>

#include <algorithm>
#include <cstring>
#include <random>

using namespace penwell;

namespace {

TfrmMain* g_win = nullptr;
TFakeDesktop* g_desk = nullptr;

const char* const kWords[] = {"the", "quiet", "river", "ran", "past", "an", "old", "mill", "where", "nobody",
                              "had", "worked", "for", "years", "and", "evening", "light", "fell", "across",
                              "stones", "écrit", "naïve", "über", "she", "said", "nothing", "more", "Émile"};

// Lines of prose of about `lineBytes` bytes, some indented, some blank.
QString prose(int lines, int lineBytes, quint32 seed)
{
    std::mt19937 rng(seed);
    QByteArray out;
    out.reserve(qsizetype(lines) * (lineBytes + 2));
    for (int i = 0; i < lines; ++i) {
        const qsizetype start = out.size();
        if (rng() % 10 == 0)
            out += "    ";
        if (rng() % 50 != 0) {
            while (out.size() - start < lineBytes)
                out += QByteArray(kWords[rng() % std::size(kWords)]) + ' ';
        }
        out += '\n';
    }
    return QString::fromUtf8(out);
}

TEditorPage& page(TEditorPages::Page p) { return g_win->Pages().Editor(p); }

// The page shows `text` with no undo history, all of it selected or the caret at the top.
void reset(TEditorPages::Page p, const QString& text, bool selectAll = true)
{
    g_win->Pages().Show(p);
    TEditorPage& e = page(p);
    // Asking where the selection starts turns on the source page's index of characters by line,
    // as the first text command does, and every edit after keeps it up to date: the baseline
    // pays for that upkeep as the commands do.
    e.SelStart();
    e.SetText(text);
    static_cast<QsciScintilla*>(e.Widget())->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    if (selectAll)
        e.SelectAll();
    else
        e.SetSelStart(0);
}

const QString& tenMB()
{
    static const QString text = prose(130000, 78, 7);
    return text;
}

const QString& tenMBShifted()
{
    static const QString text = ShiftEncrypt(tenMB());
    return text;
}

// The transforms run on the source page, which does not wrap, so that the figures show the
// commands' own cost; the wrapped memo is measured apart, where placing the caret after a
// 130,000-line replacement means wrapping every line of it.
TEditorPages::Page g_page = TEditorPages::pgCodeEditor;

void runSelected(benchmark::State& state, const QString& text, const char* action,
                 TEditorPages::Page p = g_page)
{
    QAction* a = g_win->Action(QString::fromLatin1(action));
    for (auto _ : state) {
        state.PauseTiming();
        reset(p, text);
        if (std::strncmp(action, "actSelectionNumber", 18) == 0)
            g_desk->Modal.Then(TScriptedModal::No());
        state.ResumeTiming();
        a->trigger();
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void getSet(benchmark::State& state, const QString& text, TEditorPages::Page p = g_page)
{
    for (auto _ : state) {
        state.PauseTiming();
        reset(p, text);
        state.ResumeTiming();
        TEditorPage& e = page(p);
        const QString s = e.SelText();
        e.SetSelText(s);
    }
}

void BM_GetSetSelection(benchmark::State& s) { getSet(s, tenMB()); }
void BM_GetSetShifted(benchmark::State& s) { getSet(s, tenMBShifted()); }
void BM_GetSetWrappedMemo(benchmark::State& s) { getSet(s, tenMB(), TEditorPages::pgPlainText); }
void BM_UppercaseWrappedMemo(benchmark::State& s)
{
    runSelected(s, tenMB(), "actSelectionUppercase", TEditorPages::pgPlainText);
}

#define PENWELL_TRANSFORM(name, text) \
    void BM_##name(benchmark::State& s) { runSelected(s, text, "act" #name); }
PENWELL_TRANSFORM(SelectionTrimAll, tenMB())
PENWELL_TRANSFORM(SelectionUppercase, tenMB())
PENWELL_TRANSFORM(SelectionLowercase, tenMB())
PENWELL_TRANSFORM(SelectionSentenceCase, tenMB())
PENWELL_TRANSFORM(SelectionTitleCase, tenMB())
PENWELL_TRANSFORM(SelectionSortAsc, tenMB())
PENWELL_TRANSFORM(SelectionSortDesc, tenMB())
PENWELL_TRANSFORM(SelectionNumberEqu, tenMB())
PENWELL_TRANSFORM(SelectionRemoveBlankLines, tenMB())
PENWELL_TRANSFORM(SelectionReverse, tenMB())
PENWELL_TRANSFORM(SelectionJumble, tenMB())
PENWELL_TRANSFORM(SelectionEncrypt, tenMB())
PENWELL_TRANSFORM(SelectionDecrypt, tenMBShifted())
#undef PENWELL_TRANSFORM

// ---- Sort of a million lines ----------------------------------------------------------------------

const QString& millionLines()
{
    static const QString text = prose(1000000, 30, 11);
    return text;
}

void BM_SortMillionCommand(benchmark::State& s) { runSelected(s, millionLines(), "actSelectionSortAsc"); }

void BM_SortMillionCollator(benchmark::State& state)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QStringList lines = millionLines().split(QLatin1Char('\n'));
    for (auto _ : state) {
        state.PauseTiming();
        QStringList copy = lines;
        copy.detach();
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(), collator);
        benchmark::DoNotOptimize(copy.data());
    }
}

// ---- Replace All ---------------------------------------------------------------------------------

// 20 MB with "Penwell" 100,000 times.
const QString& twentyMB()
{
    static const QString text = [] {
        QString t = prose(260000, 78, 3);
        std::mt19937 rng(5);
        qsizetype at = 0;
        const qsizetype step = t.size() / 100000;
        for (int i = 0; i < 100000; ++i, at += step)
            t.replace(at + qsizetype(rng() % 40), 7, QStringLiteral("Penwell"));
        return t;
    }();
    return text;
}

// Replace All on the memo with word wrap off, as a user may set it: the wrapped memo's cost of
// laying out 260,000 new lines is measured apart, with Uppercase.
struct TUnwrapped {
    TUnwrapped() { page(TEditorPages::pgPlainText).SetWordWrap(false); }
    ~TUnwrapped() { page(TEditorPages::pgPlainText).SetWordWrap(true); }
};

void BM_ReplaceAllCommand(benchmark::State& state)
{
    const TUnwrapped unwrapped;
    QAction* a = g_win->Action(QStringLiteral("actSearchFindAndReplace"));
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset(TEditorPages::pgPlainText, twentyMB(), false);
        g_desk->Modal.Then([](QDialog& d) {
            TReplaceChoice c;
            c.SearchText = QStringLiteral("Penwell");
            c.ReplaceText = QStringLiteral("Quill");
            c.ReplaceAll = true;
            static_cast<TfrmDLGReplace&>(d).Load(c);
            return int(QDialog::Accepted);
        });
        state.ResumeTiming();
        a->trigger();
        state.PauseTiming();
        count = int(page(TEditorPages::pgPlainText).Text().count(QStringLiteral("Quill")));
        state.ResumeTiming();
    }
    if (count < 100000)
        state.SkipWithError("fewer replacements than matches");
}

void BM_ReplaceAllQString(benchmark::State& state)
{
    const TUnwrapped unwrapped;
    for (auto _ : state) {
        state.PauseTiming();
        reset(TEditorPages::pgPlainText, twentyMB(), false);
        QString t = twentyMB();
        t.detach();
        state.ResumeTiming();
        t.replace(QStringLiteral("Penwell"), QStringLiteral("Quill"));
        page(TEditorPages::pgPlainText).SetText(t);
    }
}

// ---- Find Again through 100 MB -------------------------------------------------------------------

const char kNeedle[] = "a needle near the end";

void loadHundredMB()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    QString t = prose(1300000, 75, 13);
    t.insert(t.size() - 200, QString::fromLatin1(kNeedle));
    g_win->Pages().Show(TEditorPages::pgCodeEditor);
    page(TEditorPages::pgCodeEditor).SetText(t);
    static_cast<QsciScintilla*>(page(TEditorPages::pgCodeEditor).Widget())
        ->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
}

void findAgain(benchmark::State& state, bool matchCase)
{
    loadHundredMB();
    g_win->Pages().Show(TEditorPages::pgCodeEditor);
    TTextTools& tools = g_win->TextTools();
    tools.FSearchText = QString::fromLatin1(kNeedle);
    tools.dlgFind->SetOptions(matchCase ? frMatchCase : 0);
    QAction* a = g_win->Action(QStringLiteral("actSearchFindAgain"));
    for (auto _ : state)
        a->trigger();
    if (!tools.FSearchFound)
        state.SkipWithError("not found");
}

void BM_FindAgainNoCase(benchmark::State& s) { findAgain(s, false); }
void BM_FindAgainMatchCase(benchmark::State& s) { findAgain(s, true); }

void BM_Memmem(benchmark::State& state)
{
    loadHundredMB();
    const QByteArray bytes = page(TEditorPages::pgCodeEditor).Utf8Text();
    for (auto _ : state)
        benchmark::DoNotOptimize(memmem(bytes.constData(), size_t(bytes.size()), kNeedle, std::strlen(kNeedle)));
}

} // namespace

BENCHMARK(BM_GetSetSelection)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionTrimAll)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionUppercase)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionLowercase)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionSentenceCase)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionTitleCase)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionSortAsc)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionSortDesc)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionNumberEqu)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionRemoveBlankLines)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionReverse)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionJumble)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionEncrypt)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GetSetShifted)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectionDecrypt)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GetSetWrappedMemo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UppercaseWrappedMemo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SortMillionCollator)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SortMillionCommand)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReplaceAllQString)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReplaceAllCommand)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Memmem)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FindAgainNoCase)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FindAgainMatchCase)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    // A user's locale, so Sort runs on the locale's collation as it would for them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TBenchWindow bench(argc, argv);
    g_win = bench.Win.get();
    g_desk = &bench.Desk;
    g_win->Documents().FModified = false;

    std::vector<benchratio::Ratio> ratios;
    for (const char* name : {"SelectionTrimAll", "SelectionUppercase", "SelectionLowercase", "SelectionSentenceCase",
                             "SelectionTitleCase", "SelectionSortAsc", "SelectionSortDesc", "SelectionNumberEqu",
                             "SelectionRemoveBlankLines", "SelectionReverse", "SelectionEncrypt"})
        ratios.push_back({std::string(name) + ", 10 MB / get + set selection", std::string("BM_") + name,
                          "BM_GetSetSelection", 3.0});
    // A rare command, kept simple: within a second for ten million characters is its target.
    ratios.push_back({"SelectionJumble, 10 MB / get + set selection", "BM_SelectionJumble", "BM_GetSetSelection", 10.0});
    ratios.push_back({"SelectionDecrypt, 10 MB shifted / get + set it", "BM_SelectionDecrypt", "BM_GetSetShifted", 3.0});
    ratios.push_back({"SelectionUppercase, 10 MB, wrapped memo / get + set there", "BM_UppercaseWrappedMemo",
                      "BM_GetSetWrappedMemo", 3.0});
    ratios.push_back({"Sort 1,000,000 lines / std::sort with the collator", "BM_SortMillionCommand",
                      "BM_SortMillionCollator", 2.0});
    ratios.push_back({"Replace All 100,000 in 20 MB / QString::replace + set", "BM_ReplaceAllCommand",
                      "BM_ReplaceAllQString", 2.0});
    ratios.push_back({"Find Again 100 MB, case ignored / memmem", "BM_FindAgainNoCase", "BM_Memmem", 2.0});
    ratios.push_back({"Find Again 100 MB, matching case / memmem", "BM_FindAgainMatchCase", "BM_Memmem", 2.0});
    const int status = benchratio::RunAndReport(argc, argv, ratios);
    g_win->Documents().FModified = false;
    return bench.Finish(status);
}
