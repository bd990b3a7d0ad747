// Sectioned and boilerplate documents through the real window: a section switch in a 20 MB
// .ctd of 500 sections against one inflate and one level-9 deflate of its text, and an entry
// switch in a 5 MB .wgBoiler of 5,000 entries against one INI load and write of that file.

#include "RatioReport.h"

#include "DocumentController.h"
#include "BenchWindow.h"
#include "uBigIni.h"
#include "uCompression.h"
#include "uEditorPage.h"
#include "uMain.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

#include <random>

using namespace penwell;

namespace {

TfrmMain* g_win = nullptr;
QTemporaryDir* g_dir = nullptr;
constexpr int kSections = 500;
constexpr int kEntries = 5000;

QString path(const char* name) { return g_dir->filePath(QString::fromLatin1(name)); }

// Prose-like lines of about 70 characters, `bytes` of them in all (each line's key and CR LF
// counted), from a vocabulary large enough to deflate about as real text does.
QByteArrayList proseLines(qint64 bytes, std::mt19937& rng)
{
    static const QByteArrayList words = [] {
        std::mt19937 letters(11);
        QByteArrayList out;
        for (int i = 0; i < 3000; ++i) {
            QByteArray w;
            for (int n = 2 + int(letters() % 9); n > 0; --n)
                w += char('a' + letters() % 26);
            out << w;
        }
        return out;
    }();
    QByteArrayList out;
    qint64 size = 0;
    while (size < bytes) {
        QByteArray line;
        while (line.size() < 64)
            line += words[rng() % words.size()] + ' ';
        line.chop(1);
        size += line.size() + QByteArray::number(out.size() + 1).size() + 3;
        out << line;
    }
    return out;
}

// The INI text of `count` named texts listed in `list`, `bytes` in all.
QByteArray namedTexts(const char* list, const char* prefix, int count, qint64 bytes)
{
    std::mt19937 rng(7);
    TBigIniFile ini{QString()};
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Part %1").arg(i);
        names << name;
        ini.WriteList(QByteArray(prefix) + name.toUtf8(), proseLines(bytes / count, rng));
    }
    ini.WriteList(list, names);
    return ini.ToBytes();
}

bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each switch follows a one-character edit, so the shown text always has to be stored.
void switchEach(benchmark::State& state, const QString& file, QListWidget* list, QsciScintilla* editor)
{
    if (!g_win->Documents().OpenDocument(file)) {
        state.SkipWithError("the document did not open");
        return;
    }
    int row = 0;
    for (auto _ : state) {
        editor->SendScintilla(QsciScintilla::SCI_INSERTTEXT, 0ul, "x");
        row = (row + 37) % list->count();
        list->setCurrentRow(row);
        if (list->currentRow() != row)
            state.SkipWithError("the switch was refused");
    }
    g_win->Documents().FModified = false;
}

void BM_SectionSwitch(benchmark::State& s)
{
    switchEach(s, path("big.ctd"), g_win->Pages().lbSections, g_win->Pages().synEdit);
}

void BM_InflateDeflate(benchmark::State& state)
{
    const QByteArray file = readFile(path("big.ctd"));
    for (auto _ : state) {
        const std::optional<QByteArray> text = DecompressBytes(file);
        if (!text) {
            state.SkipWithError("the file does not inflate");
            break;
        }
        benchmark::DoNotOptimize(CompressBytes(*text));
    }
}

void BM_EntrySwitch(benchmark::State& s)
{
    switchEach(s, path("big.wgBoiler"), g_win->Pages().lbBoiler, g_win->Pages().memBoiler);
}

// A copy of the document, so that the switches run on the file as it was made.
void BM_IniLoadUpdate(benchmark::State& state)
{
    const QString copy = path("base.wgBoiler");
    QFile::remove(copy);
    QFile::copy(path("big.wgBoiler"), copy);
    qint32 tick = 0;
    for (auto _ : state) {
        TBigIniFile ini(copy);
        ini.WriteInteger("Plate_Part 1", "Tick", ++tick);
        ini.UpdateFile();
    }
}

bool makeDocuments()
{
    const QByteArray ctd = namedTexts("Sections", "Section_", kSections, qint64(20) << 20);
    const QByteArray boiler = namedTexts("Boilers", "Plate_", kEntries, qint64(5) << 20);
    std::printf("sectioned text %.1f MB (%.1f MB compressed), boilerplate %.1f MB\n", ctd.size() / 1048576.0,
                CompressBytes(ctd).size() / 1048576.0, boiler.size() / 1048576.0);
    return writeFile(path("big.ctd"), CompressBytes(ctd)) && writeFile(path("big.wgBoiler"), boiler);
}

} // namespace

BENCHMARK(BM_InflateDeflate)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SectionSwitch)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_IniLoadUpdate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EntrySwitch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    TBenchWindow bench(argc, argv);
    g_win = bench.Win.get();
    g_dir = &bench.Work;
    if (!makeDocuments()) {
        std::printf("the documents could not be made\n");
        return 1;
    }
    const int status = benchratio::RunAndReport(argc, argv, {
        {"section switch, 20 MB .ctd / inflate + level-9 deflate", "BM_SectionSwitch/iterations:4", "BM_InflateDeflate/iterations:4", 1.5},
        {"entry switch, 5 MB .wgBoiler / INI load + UpdateFile", "BM_EntrySwitch", "BM_IniLoadUpdate", 2.0},
    });
    return bench.Finish(status);
}
