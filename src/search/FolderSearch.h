#pragma once

// The folder search off the window's thread: the files of a folder tree are walked and
// scanned on a thread of its own, and the hits come back to the window in batches as they are
// found, with the files searched, the hits and the files and folders skipped so far.

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace penwell {

struct TSearchHit {
    QString File;
    qint64 Pos = 0;         // one-based, in the file text
    qint64 Line = 0;
    qint64 ByteCol = 0;
    int ByteLength = 0;
};

struct TSearchProgress {
    qint64 Files = 0;       // files searched
    qint64 Hits = 0;
    qint64 Skipped = 0;     // files and folders that could not be read
    bool Cancelled = false;
};

class TFolderSearch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TFolderSearch() override;

    // Stops a search still running, then starts this one.
    void Start(const QString& folder, const QString& term, bool ignoreCase, bool recurse);
    // Asks the running search to stop; Finished follows, with Cancelled set.
    void Cancel();
    bool Running() const { return m_running; }

    // How often at most the hits found meanwhile are handed over (the first one at once).
    static constexpr int kBatchMs = 60;

signals:
    void HitsFound(const QList<penwell::TSearchHit>& hits, const penwell::TSearchProgress& progress);
    void Finished(const penwell::TSearchProgress& progress);

private:
    void stop();

    std::thread m_thread;
    std::shared_ptr<std::atomic_bool> m_cancel;
    quint64 m_generation = 0;
    bool m_running = false;
};

} // namespace penwell

Q_DECLARE_METATYPE(penwell::TSearchHit)
Q_DECLARE_METATYPE(penwell::TSearchProgress)
