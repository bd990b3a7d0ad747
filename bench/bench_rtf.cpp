// The RTF codec on 5 MB documents of many formatted paragraphs: reading against
// QTextDocument::setPlainText of the same text, writing against toPlainText of the same document.

#include "RatioReport.h"
#include "RtfCodec.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <random>

using namespace penwell;

namespace {

constexpr qsizetype kTargetBytes = 5 * 1024 * 1024;

struct TCorpus {
    QTextDocument rich;
    QByteArray rtf;
    QString text;
};

// Paragraphs of 20 to 100 words, every twentieth a centred heading, runs of bullet items,
// a few words beyond ASCII. `spanEvery`: on average one formatted span (bold, italic,
// underlined or coloured, one to four words) per that many words.
TCorpus* makeCorpus(int spanEvery)
{
    auto* c = new TCorpus;
    std::mt19937 rng(7);
    static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy",
                                        "dog", "writer", "chapter", "goal", "words", "draft",
                                        "story", "line", "page", "editor", "rich", "text"};
    static const QString foreign[] = {QString::fromUtf16(u"caf\u00E9"), QString::fromUtf16(u"na\u00EFve"),
                                      QString::fromUtf16(u"\u041F\u0440\u0438\u0432\u0435\u0442")};
    QTextCharFormat plain, bold, italic, under, red;
    bold.setFontWeight(QFont::Bold);
    italic.setFontItalic(true);
    under.setFontUnderline(true);
    red.setForeground(QColor(200, 30, 30));
    const QTextCharFormat* styles[] = {&bold, &italic, &under, &red};
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);

    QTextCursor cur(&c->rich);
    cur.beginEditBlock();
    int para = 0;
    QTextList* list = nullptr;
    for (;;) {
        for (int k = 0; k < 500; ++k, ++para) {
            QTextBlockFormat bf;
            const bool heading = para % 20 == 0;
            if (heading)
                bf.setAlignment(Qt::AlignHCenter);
            if (para > 0)
                cur.insertBlock(bf, plain);
            else
                cur.setBlockFormat(bf);
            if (para % 50 > 1 && para % 50 < 6) {
                if (!list)
                    list = cur.createList(bullets);
                else
                    list->add(cur.block());
            } else {
                list = nullptr;
            }
            if (heading) {
                cur.insertText("Chapter " + QString::number(para / 20), bold);
                continue;
            }
            const int n = 20 + int(rng() % 81);
            QString run;
            for (int w = 0; w < n; ++w) {
                const QString word = rng() % 40 == 0 ? foreign[rng() % 3] : QString::fromLatin1(words[rng() % 19]);
                if (int(rng() % unsigned(spanEvery)) == 0) {
                    cur.insertText(run, plain);
                    run.clear();
                    QString span = word;
                    for (int extra = int(rng() % 4); extra > 0 && w + 1 < n; --extra, ++w)
                        span += u' ' + QString::fromLatin1(words[rng() % 19]);
                    cur.insertText(span, *styles[rng() % 4]);
                    run += u' ';
                } else {
                    run += word;
                    run += u' ';
                }
            }
            cur.insertText(run, plain);
        }
        if (WriteRtf(c->rich).size() >= kTargetBytes)
            break;
    }
    cur.endEditBlock();
    c->rtf = WriteRtf(c->rich);
    c->text = c->rich.toPlainText();
    return c;
}

// A manuscript: about one formatted span in 25 words.
TCorpus& typical()
{
    static TCorpus* c = makeCorpus(25);
    return *c;
}

// Formatting-heavy: one span in 5 words, about six times as many format changes.
TCorpus& dense()
{
    static TCorpus* c = makeCorpus(5);
    return *c;
}

TCorpus& corpusFor(const benchmark::State& state) { return state.range(0) ? dense() : typical(); }

void BM_SetPlainText(benchmark::State& state)
{
    const QString& text = corpusFor(state).text;
    for (auto _ : state) {
        QTextDocument doc;
        doc.setPlainText(text);
        benchmark::DoNotOptimize(doc.blockCount());
    }
}

void BM_ReadRtf(benchmark::State& state)
{
    const QByteArray& rtf = corpusFor(state).rtf;
    for (auto _ : state) {
        QTextDocument doc;
        const TRtfReadResult r = ReadRtf(rtf, doc);
        if (!r.Ok)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(doc.blockCount());
    }
}

// The text of the very document that WriteRtf writes.
void BM_ToPlainText(benchmark::State& state)
{
    const QTextDocument& doc = corpusFor(state).rich;
    for (auto _ : state) {
        const QString t = doc.toPlainText();
        benchmark::DoNotOptimize(t.constData());
    }
}

void BM_WriteRtf(benchmark::State& state)
{
    const QTextDocument& doc = corpusFor(state).rich;
    for (auto _ : state) {
        const QByteArray rtf = WriteRtf(doc);
        benchmark::DoNotOptimize(rtf.constData());
    }
}

// Argument 0: the typical corpus; 1: the dense one.
BENCHMARK(BM_SetPlainText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRtf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToPlainText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRtf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (const auto& [name, c] : {std::pair {"typical", &typical()}, {"dense", &dense()}}) {
        qsizetype runs = 0;
        for (QTextBlock b = c->rich.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                ++runs;
        std::printf("%s corpus: %lld bytes of RTF, %lld characters, %d paragraphs, %lld format runs\n", name,
                    (long long)c->rtf.size(), (long long)c->text.size(), c->rich.blockCount(), (long long)runs);
    }
    // The dense corpus, four times the format runs, mostly measures Qt's own walk over runs:
    // it is held to a bound of its own, the typical one to the targets.
    return benchratio::RunAndReport(argc, argv,
                                    {{"ReadRtf / setPlainText (typical)", "BM_ReadRtf/0", "BM_SetPlainText/0", 4.0},
                                     {"WriteRtf / toPlainText (typical)", "BM_WriteRtf/0", "BM_ToPlainText/0", 3.0},
                                     {"WriteRtf / toPlainText (dense)", "BM_WriteRtf/1", "BM_ToPlainText/1", 4.0}});
}
