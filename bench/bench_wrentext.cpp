// Penwell text documents through the real window's document controller: opening and saving a
// 20 MB plain one against the same text as a .txt file, and a 5 MB encrypted one against
// Base64 and Blowfish over its bytes alone.

#include "RatioReport.h"

#include "DocumentController.h"
#include "BenchWindow.h"
#include "uDLGPassword.h"
#include "uEncryption.h"
#include "uMain.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <random>

using namespace penwell;

namespace {

// Set by main from the TBenchWindow on its stack before anything here runs. The benchmarks and
// helpers use these without a null check, so they may run only while main is in progress.
TfrmMain* g_win = nullptr;
TFakeDesktop* g_desk = nullptr;
QTemporaryDir* g_dir = nullptr;
const QString kPassword = QStringLiteral("bench pass phrase");

// Prose-like lines of about 70 characters.
QByteArray prose(qint64 bytes)
{
    // Sixteen words, matching the modulus of 16 that picks one below. Changing the list means
    // changing both.
    static const char* const words[] = {"the", "quiet", "river", "of", "words", "runs", "past", "every",
                                        "stone", "and", "reader", "follows", "it", "far", "into", "night"};
    // A fixed seed gives the same text on each call, so BM_CipherEncrypt works on the same bytes
    // that makeDocuments puts in the encrypted document.
    std::mt19937 rng(7);
    QByteArray out;
    // The last line may run past the target. It starts at bytes - 1 at the latest and adds at most
    // 71, so the spare 100 avoids a late reallocation.
    out.reserve(bytes + 100);
    while (out.size() < bytes) {
        QByteArray line;
        // Words are added until the line holds 64 characters, trailing blank included. Once
        // trimmed, a line has 63 to 70: 63 characters plus "follows" and its blank make 71, less
        // the blank.
        while (line.size() < 64)
            line += QByteArray(words[rng() % 16]) + ' ';
        out += line.trimmed() + '\n';
    }
    return out;
}

QString path(const char* name) { return g_dir->filePath(QString::fromLatin1(name)); }

void answerPassword()
{
    // The answer is handed over before the call that will prompt, because that call runs the
    // dialog itself and leaves no later moment to fill it in.
    g_desk->Modal.Then([](QDialog& d) {
        // The cast is unchecked, so the next dialog shown must be the password one. Call this only
        // when the following open or save will ask.
        auto& p = static_cast<TfrmDLGPassword&>(d);
        p.txtPassword->setText(kPassword);
        p.txtRepeat->setText(kPassword);
        return int(QDialog::Accepted);
    });
}

// Opens the file into its page; saving writes the page back.
void openEach(benchmark::State& state, const QString& file, bool encrypted)
{
    for (auto _ : state) {
        // Each open gets its own answer. This happens inside the timed loop, so its small cost is
        // part of the measured time.
        if (encrypted)
            answerPassword();
        if (!g_win->Documents().OpenDocument(file))
            state.SkipWithError("the document did not open");
    }
}

void saveEach(benchmark::State& state, const QString& file, bool encrypted)
{
    // Clears what an earlier benchmark may have left, so the document in the window counts as
    // unchanged when the next one is opened.
    g_win->Documents().FModified = false;
    // This answer is for the untimed open below. Each save in the loop is given another.
    if (encrypted)
        answerPassword();
    if (!g_win->Documents().OpenDocument(file))
        state.SkipWithError("the document did not open");
    // Only the saves are timed. They write the opened document back to its own path, so the file
    // stays usable for later runs.
    for (auto _ : state) {
        if (encrypted)
            answerPassword();
        if (!g_win->Documents().SaveDocument(file))
            state.SkipWithError("the document was not saved");
    }
}

void BM_OpenTxt(benchmark::State& s) { openEach(s, path("big.txt"), false); }
void BM_OpenWrenText(benchmark::State& s) { openEach(s, path("big.wrenTXT"), false); }
void BM_SaveTxt(benchmark::State& s) { saveEach(s, path("big.txt"), false); }
void BM_SaveWrenText(benchmark::State& s) { saveEach(s, path("big.wrenTXT"), false); }
void BM_OpenEncrypted(benchmark::State& s) { openEach(s, path("secret.wrenTXT"), true); }
void BM_SaveEncrypted(benchmark::State& s) { saveEach(s, path("secret.wrenTXT"), true); }

// The cipher alone over the encrypted document's text: Blowfish and Base64.
void BM_CipherEncrypt(benchmark::State& state)
{
    // 5 << 20 is 5,242,880 bytes, the size makeDocuments gives the encrypted document. Making the
    // text before the loop keeps it out of the timing.
    const QByteArray text = prose(5 << 20);
    const QByteArray key = kPassword.toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptBlocks(text, key).toBase64());
}

void BM_CipherDecrypt(benchmark::State& state)
{
    const QByteArray key = kPassword.toUtf8();
    // The input is prepared once, untimed. The loop then undoes the two steps in reverse order,
    // Base64 first and the cipher second.
    const QByteArray cipher = EncryptBlocks(prose(5 << 20), key).toBase64();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecryptBlocks(QByteArray::fromBase64(cipher), key));
}

// Replaces a file of the same name. A failed open and a short write both give false.
bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The same text saved once as each kind, through the window.
bool makeDocuments()
{
    const QByteArray big = prose(20 << 20);
    if (!writeFile(path("big.txt"), big))
        return false;
    TDocumentController& doc = g_win->Documents();
    if (!doc.OpenDocument(path("big.txt")))
        return false;
    // A new document comes first and the text second, since the text goes into the editor of the
    // page that the new document uses.
    doc.actFileNewPenwellDocumentExecute();
    doc.Pages().Editor(TEditorPages::pgWrenText).SetText(QString::fromUtf8(big));
    if (!doc.SaveDocument(path("big.wrenTXT")))
        return false;
    doc.actFileNewPenwellDocumentExecute();
    doc.Pages().Editor(TEditorPages::pgWrenText).SetText(QString::fromUtf8(prose(5 << 20)));
    // Set only after the plain document has been saved, so big.wrenTXT stays unencrypted and this
    // save alone asks for a password.
    doc.FWren.Encrypt = true;
    answerPassword();
    const bool ok = doc.SaveDocument(path("secret.wrenTXT"));
    // Cleared whether or not the save worked, so the first benchmark starts from a document that
    // counts as unchanged. The save's result is kept in ok for the caller.
    doc.FModified = false;
    return ok;
}

} // namespace

// Each benchmark repeats until it has run for at least two seconds, which steadies the average of
// calls that may each take many milliseconds.
BENCHMARK(BM_OpenTxt)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenWrenText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveTxt)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveWrenText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CipherDecrypt)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenEncrypted)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CipherEncrypt)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveEncrypted)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    TBenchWindow bench(argc, argv);
    // The globals must be filled before makeDocuments, which already reaches the window, the
    // folder and the password answer through them.
    g_win = bench.Win.get();
    g_dir = &bench.Work;
    g_desk = &bench.Desk;
    if (!makeDocuments()) {
        std::printf("the documents could not be made\n");
        return 1;
    }
    // Each row names the measured benchmark first and its baseline second, in the order its label
    // reads. The names are plain strings, so renaming a benchmark function means changing them
    // here too.
    const int status = benchratio::RunAndReport(argc, argv, {
        {"open 20 MB Penwell text / the same as .txt", "BM_OpenWrenText", "BM_OpenTxt", 2.0},
        {"save 20 MB Penwell text / the same as .txt", "BM_SaveWrenText", "BM_SaveTxt", 2.0},
        {"open 5 MB encrypted / Base64 + Blowfish alone", "BM_OpenEncrypted", "BM_CipherDecrypt", 2.0},
        {"save 5 MB encrypted / Blowfish + Base64 alone", "BM_SaveEncrypted", "BM_CipherEncrypt", 2.0},
    });
    return bench.Finish(status);
}
