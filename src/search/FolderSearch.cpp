/*
 * Runs a folder walk and file scan on a worker thread and hands the results to the object's own
 * thread through queued calls. The worker uses copies of its inputs and a shared cancel flag.
 * Start stops and joins an earlier worker before it launches the next, and the generation number
 * ties each queued call to its search.
 */
#include "FolderSearch.h"

#include "ListFiles.h"
#include "Occurrences.h"

#include <QFile>

#include <chrono>

namespace penwell {

TFolderSearch::~TFolderSearch()
{
    stop();
}

void TFolderSearch::stop()
{
    // The flag goes up before the join, which would otherwise wait for the entire walk.
    if (m_cancel)
        m_cancel->store(true);
    if (m_thread.joinable())
        m_thread.join();
    ++m_generation;   // whatever the stopped search still posted is dropped
    m_running = false;
}

void TFolderSearch::Cancel()
{
    // Neither joins nor changes the generation, so the worker's last post is still accepted and
    // Finished is emitted.
    if (m_running && m_cancel)
        m_cancel->store(true);
}

void TFolderSearch::Start(const QString& folder, const QString& term, bool ignoreCase, bool recurse)
{
    stop();
    m_cancel = std::make_shared<std::atomic_bool>(false);
    m_running = true;
    const quint64 generation = m_generation;
    const auto post = [this, generation](QList<TSearchHit> hits, TSearchProgress progress, bool done) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, hits = std::move(hits), progress, done] {
                // This runs on the thread the object lives in; the worker itself never reads
                // m_generation or m_running.
                if (generation != m_generation)
                    return;
                if (!hits.isEmpty() || !done)
                    emit HitsFound(hits, progress);
                if (done) {
                    m_running = false;
                    emit Finished(progress);
                }
            },
            Qt::QueuedConnection);
    };
    m_thread = std::thread([folder, term, ignoreCase, recurse, cancel = m_cancel, post] {
        using Clock = std::chrono::steady_clock;
        const TTermMatcher matcher(term, ignoreCase);
        TSearchProgress progress;
        QList<TSearchHit> batch;
        auto lastPost = Clock::now();
        bool handedHits = false;
        // The first hit goes at once; after it, hits and counts go at most every kBatchMs.
        const auto flush = [&] {
            const auto now = Clock::now();
            const bool due = now - lastPost >= std::chrono::milliseconds(kBatchMs);
            // With a first hit posted at 5 ms, one found at 20 ms stays in the batch until a flush
            // at 65 ms or later, or until the final post.
            if (!due && (handedHits || batch.isEmpty()))
                return;
            handedHits = handedHits || !batch.isEmpty();
            post(std::exchange(batch, {}), progress, false);
            lastPost = now;
        };
        TWalkStats stats;
        const bool whole = WalkFiles(
            folder, QString::fromLatin1(kPlainTextTypes), recurse,
            [&](const QByteArray& path) {
                QString name;
                const TScanResult result = ScanFile(
                    path, matcher,
                    [&](const TFileHit& h) {
                        if (name.isEmpty())
                            name = QFile::decodeName(path);
                        batch.append(TSearchHit{name, h.Pos, h.Line, h.ByteCol, h.ByteLength});
                        ++progress.Hits;
                        flush();
                    },
                    cancel.get());
                if (result == TScanResult::Unreadable)
                    ++progress.Skipped;
                else if (result == TScanResult::Done)
                    ++progress.Files;
                flush();
            },
            &stats, cancel.get());
        // The walk's own counts join only here, so progress shown during the search leaves out
        // unreadable folders.
        progress.Skipped += stats.UnreadableFolders + stats.SkippedFiles;
        progress.Cancelled = !whole || cancel->load();
        post(std::exchange(batch, {}), progress, true);
    });
}

} // namespace penwell
