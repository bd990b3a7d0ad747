// Big files into the Scintilla pages: a 100 MB, 1,300,000-line text into a word-wrapped memo
// and a 100 MB C file into a source editor with the C++ highlighter, each until the first
// screen is laid out, against reading and decoding the same file. Peak memory of each load
// is measured in a child process of its own and set against the file size.
// Then a single line of 4 MB: opening it and typing into it, on a memo and a highlighted
// source editor, against a bare Scintilla editor showing the same line. Last, typing at the
// end of 20 MB of prose, against the bare editor.

#include "RatioReport.h"

#include "BigText.h"
#include "EditorSetup.h"
#include "Highlighters.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>

using namespace penwell;

namespace {

constexpr qint64 kTargetBytes = 100LL * 1000 * 1000;
constexpr int kMemoLines = 1300000;

QString g_dir;
QString memoPath() { return g_dir + "/memo.txt"; }
QString codePath() { return g_dir + "/code.c"; }

const char* const kWords[] = {"the", "quiet", "river", "ran", "past", "an", "old", "mill",
                              "where", "nobody", "had", "worked", "for", "years", "and",
                              "evening", "light", "fell", "across", "stones", "Penwell",
                              "écrit", "naïve", "über", "she", "said", "nothing", "more"};

// 1,300,000 CR LF lines of about 75 bytes: 100 MB.
void writeMemo(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    std::mt19937 rng(7);
    // Integer division gives 76 bytes a line, less 2 for the CR LF: 74 bytes of text. The file
    // comes to 1,300,000 * 76 = 98,800,000 bytes.
    const qint64 perLine = kTargetBytes / kMemoLines - 2;
    QByteArray buf;
    for (int line = 0; line < kMemoLines; ++line) {
        qsizetype start = buf.size();
        while (buf.size() - start < perLine) {
            buf += kWords[rng() % std::size(kWords)];
            buf += ' ';
        }
        // The word loop overshoots, so the excess is cut to give every line the same length.
        buf.truncate(start + perLine);
        buf += "\r\n";
        // Writing out every 8 MiB keeps the buffer small. Clearing it here is harmless because
        // `start` is taken anew for each line; what is left over is written after the loop.
        if (buf.size() > (8 << 20)) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
}

// C functions until 100 MB.
void writeCode(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray buf;
    qint64 written = 0;
    // Counts both the bytes already written and those still in the buffer, so the size test holds
    // across flushes. The function under way is always completed, so the file ends slightly above
    // the target with balanced braces.
    for (int i = 0; written + buf.size() < kTargetBytes; ++i) {
        const QByteArray n = QByteArray::number(i);
        buf += "/* Sum the items of table " + n + ", skipping negative values. */\n"
               "static long sum_" + n + "(const int *items, int count)\n{\n"
               "    long total = 0;\n"
               "    for (int k = 0; k < count; ++k) {\n"
               "        if (items[k] < 0)\n            continue;\n"
               "        total += items[k] * " + n + ";\n    }\n"
               "    printf(\"sum %d = %ld\\n\", " + n + ", total);\n"
               "    return total;\n}\n\n";
        if (buf.size() > (8 << 20)) {
            written += f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
}

// The static directory keeps both files until the process exits. `g_dir` has to be set before
// memoPath() or codePath() is used, as both build on it.
void prepareFiles()
{
    static QTemporaryDir dir;
    g_dir = dir.path();
    writeMemo(memoPath());
    writeCode(codePath());
}

// The caller owns the editor, which has no parent, and must delete it. The event rounds let the
// showing and first layout finish here, so that they do not fall into the caller's measurement.
QsciScintilla* makeEditor(bool memo)
{
    auto* editor = new QsciScintilla;
    editor->resize(1100, 700);
    if (memo) {
        ConfigureMemo(editor, true);
    } else {
        ConfigureSourceEditor(editor, 0);
        SetHighlighter(editor, 9);
    }
    editor->show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    return editor;
}

// Load through the one load routine, then paint the first screen at once.
bool loadAndShow(QsciScintilla* editor, const QString& path, bool memo)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !LoadText(editor, f, memo))
        return false;
    // repaint() paints before it returns, whereas update() would only queue the painting and leave
    // the first screen out of the measured time.
    editor->viewport()->repaint();
    return true;
}

// The file is opened, read and converted afresh each round, so the baseline includes allocating
// and freeing both the bytes and the UTF-16 string.
void readAndDecode(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(f.readAll());
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

void loadIntoEditor(benchmark::State& state, const QString& path, bool memo)
{
    QsciScintilla* editor = makeEditor(memo);
    for (auto _ : state) {
        if (!loadAndShow(editor, path, memo)) {
            // A run marked with an error is not recorded by the collector, so its ratio shows as
            // "not run" instead of using a false time.
            state.SkipWithError("load failed");
            break;
        }
        state.PauseTiming();
        // SCI_GETENDSTYLED tells how far styling has got. Zero would mean the screen was painted
        // without highlighting, and the load would look cheaper than it is. The memo is exempt
        // from this check.
        if (!memo && editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) == 0)
            state.SkipWithError("first screen not styled");
        // It is done while the timer is paused, so that the next round does not pay for discarding
        // the previous text.
        LoadText(editor, QByteArray(), memo);   // frees the big document between rounds
        state.ResumeTiming();
    }
    delete editor;
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

void BM_ReadDecodeText(benchmark::State& state) { readAndDecode(state, memoPath()); }
void BM_LoadMemoWrapped(benchmark::State& state) { loadIntoEditor(state, memoPath(), true); }
void BM_ReadDecodeCode(benchmark::State& state) { readAndDecode(state, codePath()); }
void BM_LoadSourceCpp(benchmark::State& state) { loadIntoEditor(state, codePath(), false); }

// 4 MB of prose on one line.
const QByteArray& longLine()
{
    static const QByteArray line = [] {
        std::mt19937 rng(11);
        QByteArray l;
        while (l.size() < (4 << 20)) {
            l += kWords[rng() % std::size(kWords)];
            l += ' ';
        }
        return l;
    }();
    return line;
}

// Bare is the baseline: a QsciScintilla that goes through neither the configuration functions nor
// LoadText. The other two are set up by makeEditor.
enum class TLongLineEditor { Bare, Memo, Source };

QsciScintilla* makeLongLineEditor(TLongLineEditor kind)
{
    QsciScintilla* editor = nullptr;
    // The bare editor gets the same size and the same event rounds as makeEditor gives, so that
    // the compared editors paint equal areas. UTF-8 is switched on because the words contain
    // accented letters.
    if (kind == TLongLineEditor::Bare) {
        editor = new QsciScintilla;
        editor->resize(1100, 700);
        editor->setUtf8(true);
        editor->setFont(QFont(QStringLiteral("Courier New"), 10));
        editor->show();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
    } else {
        editor = makeEditor(kind == TLongLineEditor::Memo);
    }
    return editor;
}

void showLongLine(QsciScintilla* editor, TLongLineEditor kind)
{
    // SCI_SETTEXT reads up to a terminating NUL, which QByteArray supplies. The `ul` suffix
    // selects the overload that takes an integer and a string.
    if (kind == TLongLineEditor::Bare)
        editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0ul, longLine().constData());
    else
        LoadText(editor, longLine(), kind == TLongLineEditor::Memo);
    editor->viewport()->repaint();
}

void openLongLine(benchmark::State& state, TLongLineEditor kind)
{
    QsciScintilla* editor = makeLongLineEditor(kind);
    for (auto _ : state) {
        showLongLine(editor, kind);
        // Emptying the editor and painting it blank is left out of the time, so each round
        // measures going from an empty view to the first screen.
        state.PauseTiming();
        editor->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        editor->viewport()->repaint();
        state.ResumeTiming();
    }
    delete editor;
}

// One character typed in the middle of the line, then the screen painted.
void typeIntoLongLine(benchmark::State& state, TLongLineEditor kind)
{
    QsciScintilla* editor = makeLongLineEditor(kind);
    showLongLine(editor, kind);
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(longLine().size() / 2));
    for (auto _ : state) {
        // SCI_ADDTEXT inserts at the caret and moves it along, so the position needs setting only
        // once. It changes the document directly, without a key event; typeFarIn is the one that
        // goes through key handling.
        editor->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1ul, "x");
        editor->viewport()->repaint();
    }
    delete editor;
}

// 20 MB of prose in lines; a key typed at the end, then the screen painted.
void typeFarIn(benchmark::State& state, TLongLineEditor kind)
{
    // The text is static, so the three kinds of editor share one copy. It ends with a line break,
    // which puts the end of the document on an empty line.
    static const QByteArray text = [] {
        std::mt19937 rng(5);
        QByteArray t;
        while (t.size() < (20 << 20)) {
            for (int w = 0; w < 12; ++w) {
                t += kWords[rng() % std::size(kWords)];
                t += ' ';
            }
            t += '\n';
        }
        return t;
    }();
    QsciScintilla* editor = makeLongLineEditor(kind);
    if (kind == TLongLineEditor::Bare)
        editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0ul, text.constData());
    else
        LoadText(editor, text, kind == TLongLineEditor::Memo);
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    editor->viewport()->repaint();
    for (auto _ : state) {
        // Sends a real press and release to the widget, so the editor's own key handling is part
        // of the measured time.
        QTest::keyClick(editor, Qt::Key_X);
        editor->viewport()->repaint();
    }
    delete editor;
}

// The wrappers exist to give each combination a function name, because BENCHMARK derives the
// reported name from it and the ratios in main look that name up.
void BM_TypeFarBare(benchmark::State& state) { typeFarIn(state, TLongLineEditor::Bare); }
void BM_TypeFarMemo(benchmark::State& state) { typeFarIn(state, TLongLineEditor::Memo); }
void BM_TypeFarSource(benchmark::State& state) { typeFarIn(state, TLongLineEditor::Source); }

void BM_OpenLongLineBare(benchmark::State& state) { openLongLine(state, TLongLineEditor::Bare); }
void BM_OpenLongLineMemo(benchmark::State& state) { openLongLine(state, TLongLineEditor::Memo); }
void BM_OpenLongLineSource(benchmark::State& state) { openLongLine(state, TLongLineEditor::Source); }
void BM_TypeLongLineBare(benchmark::State& state) { typeIntoLongLine(state, TLongLineEditor::Bare); }
void BM_TypeLongLineMemo(benchmark::State& state) { typeIntoLongLine(state, TLongLineEditor::Memo); }
void BM_TypeLongLineSource(benchmark::State& state) { typeIntoLongLine(state, TLongLineEditor::Source); }

// Reads one figure of this process from Linux's /proc. `field` must include the colon: for "VmHWM:
// 123456 kB" the rest is trimmed to "123456 kB" and its first part returned as 123456. The result
// is -1 if no line starts with the field.
qint64 statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Child: one load, then the high-water mark of resident memory before and after.
int memoryChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool memo = std::strcmp(argv[2], "memo") == 0;
    QsciScintilla* editor = makeEditor(memo);
    // Taken once the editor is on screen, so the cost of Qt and an empty editor is in the first
    // figure and can be subtracted. The high-water mark does not fall again, hence the need for a
    // fresh process per load.
    const qint64 before = statusKb("VmHWM:");
    const bool ok = loadAndShow(editor, QString::fromLocal8Bit(argv[3]), memo);
    // Work that the load left in the event queue runs before the second reading, so its memory is
    // counted too.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // measureMemory splits this output at the single space, so nothing else may be printed to
    // standard output in the child.
    std::printf("%lld %lld\n", before, statusKb("VmHWM:"));
    return ok ? 0 : 1;
}

// Both figures are multiples of the file size. The initial -1 means "not measured", and main tests
// `total` for it.
struct MemoryFigure {
    const char* label;
    double total = -1, added = -1;
};

// Starts this same program again with --memory, which main hands to memoryChild. If the child
// fails to start, takes over ten minutes or exits with an error, the figure is returned with its
// -1 values.
MemoryFigure measureMemory(const char* label, const char* kind, const QString& path, const char* self)
{
    MemoryFigure m{label};
    QProcess child;
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--memory"), QString::fromLatin1(kind), path});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return m;
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    // The child reports kB of 1024 bytes, so the file size is converted to match. A memo of
    // 98,800,000 bytes is 96,484 kB; readings of 60,000 and 300,000 would give a total of 3.11 and
    // 2.49 added.
    const double size = double(QFileInfo(path).size()) / 1024.0;
    m.total = parts.value(1).toDouble() / size;
    m.added = (parts.value(1).toDouble() - parts.value(0).toDouble()) / size;
    return m;
}

} // namespace

// These have no Arg, so once the collector has cut the MinTime suffix, the function name alone is
// the key used in main.
BENCHMARK(BM_ReadDecodeText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadMemoWrapped)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadDecodeCode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadSourceCpp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenLongLineBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenLongLineMemo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenLongLineSource)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TypeLongLineBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TypeLongLineMemo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TypeLongLineSource)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TypeFarBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TypeFarMemo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TypeFarSource)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // Qt reads the platform when QApplication is constructed, so this must come first. A platform
    // already set in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must stay ahead of prepareFiles and measureMemory: a child that went past this point would
    // write the big files again and start children of its own.
    if (argc >= 4 && std::strcmp(argv[1], "--memory") == 0)
        return memoryChild(argc, argv);
    QApplication app(argc, argv);
    prepareFiles();
    // The files must exist by now, as each child is given a path to read. The children run one
    // after the other, before any benchmark begins.
    const MemoryFigure memory[] = {
        measureMemory("peak RSS / file size: memo, 100 MB text, wrapped", "memo", memoPath(), argv[0]),
        measureMemory("peak RSS / file size: source editor, 100 MB C, C++", "code", codePath(), argv[0]),
    };
    // A target of 0.25 asks the page to be at least four times as fast as the bare editor: if that
    // takes 400 ms, the page may take 100 ms.
    int status = benchratio::RunAndReport(argc, argv, {
        {"memo load + first screen / read + decode", "BM_LoadMemoWrapped", "BM_ReadDecodeText", 3.0},
        {"C++ editor load + first screen / read + decode", "BM_LoadSourceCpp", "BM_ReadDecodeCode", 3.0},
        {"4 MB line, open + first screen: memo / bare Scintilla", "BM_OpenLongLineMemo", "BM_OpenLongLineBare", 0.25},
        {"4 MB line, open + first screen: C++ editor / bare", "BM_OpenLongLineSource", "BM_OpenLongLineBare", 0.25},
        {"4 MB line, one key + repaint: memo / bare Scintilla", "BM_TypeLongLineMemo", "BM_TypeLongLineBare", 0.25},
        {"4 MB line, one key + repaint: C++ editor / bare", "BM_TypeLongLineSource", "BM_TypeLongLineBare", 0.25},
        {"key at the end of 20 MB + repaint: memo / bare", "BM_TypeFarMemo", "BM_TypeFarBare", 0.25},
        {"key at the end of 20 MB + repaint: C++ editor / bare", "BM_TypeFarSource", "BM_TypeFarBare", 0.25},
    });
    std::printf("\n%-58s %10s %8s  %s\n", "memory (whole process; added by the load)", "value", "target", "verdict");
    for (const MemoryFigure& m : memory) {
        if (m.total < 0) {
            std::printf("%-58s %10s %8.1f  not run\n", m.label, "-", 4.0);
            // A missing memory figure fails the run, unlike a missing time ratio, which
            // RunAndReport prints as "not run" without touching the status.
            status |= 1;
            continue;
        }
        // The verdict rests on the whole process's peak; the added share is printed for
        // information. For the memo the limit is 4 * 98.8 MB, about 395 MB.
        const bool ok = m.total <= 4.0;
        status |= ok ? 0 : 1;
        std::printf("%-58s %4.2f; %4.2f %8.1f  %s\n", m.label, m.total, m.added, 4.0, ok ? "ok" : "OVER");
    }
    return status;
}
