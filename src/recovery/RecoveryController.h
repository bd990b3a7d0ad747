#pragma once

// Keeps the unsaved text of the current document in a recovery file, and offers at start to
// restore what a crash left behind.
//
// A snapshot is taken a little after the last change (and at the latest a few seconds into a
// run of changes) and at each auto-save tick, while the document is modified. The text is
// copied out of the editor in slices across turns of the event loop, so no single turn costs
// more than about a millisecond whatever the size of the document; building the file and
// writing it happen on a worker thread, one write at a time, and a write still queued is
// replaced by a newer one. Saving, discarding or replacing the document, and a clean close,
// remove its file.

#include "EditorPages.h"
#include "RecoveryFile.h"
#include "WrenText.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class QWidget;
class QsciScintilla;

namespace penwell {

class TDocumentController;
class TOutputLog;
class TRecoverySlot;
class TRecoveryWriter;
struct TPlatform;

class TRecoveryController : public QObject {
    Q_OBJECT
public:
    TRecoveryController(TPlatform& platform, QWidget* dialogParent, TDocumentController& doc, TEditorPages& pages,
                        TOutputLog& log, const QString& folder);
    ~TRecoveryController() override;

    // Quiet time after the last change, and the longest a run of changes goes unkept.
    int DebounceMs = 2000;
    int MaxDelayMs = 10000;
    // Time one turn of the event loop may spend copying text.
    int SliceBudgetUs = 500;

    // At the first show: the files a crash left, offered one list at a time.
    void OfferRecovery();
    void AutoSaveTick();
    // The window closes: every write is finished and the current file goes, unless
    // `keepSnapshot` (the user wanted the text saved and the save failed), when the last
    // snapshot stays to be offered at the next start.
    void Closed(bool keepSnapshot = false);

    // Starts a snapshot now (when one is due).
    void Snapshot();
    // Text is being copied out of the editor.
    bool Capturing() const { return bool(m_capture); }
    // The longest single step a snapshot has taken on this thread since the last reset, in
    // wall time and in the thread's own processor time (without the waits of a busy machine).
    qint64 LongestStepNs() const { return m_longestStepNs; }
    qint64 LongestStepCpuNs() const { return m_longestStepCpuNs; }
    void ResetLongestStep() { m_longestStepNs = m_longestStepCpuNs = 0; }
    // Nothing being copied, and every write done.
    bool Idle() const;
    void WaitForWrites();
    // The current document's recovery file, empty when it has none.
    QString CurrentFile() const;
    const QString& Folder() const { return m_folder; }

signals:
    // A snapshot reached the disk.
    void Written(const QString& path);

private:
    struct TCapture;
    void edited();
    void documentReplaced(bool keepPassword);
    void dropSlot();
    void sliceStep();
    void finishCapture();
    void abandonCapture();
    bool captureStart();
    void writeDone(const QString& path, bool ok, const QString& error);
    void tell(const QString& text);
    bool restore(const TRecoveryData& data);
    bool restoreWren(const TRecoveryData& data);
    void putText(TEditorPages::Page page, const QByteArray& utf8, int line, int col);
    QsciScintilla* scintillaOf(TEditorPages::Page page) const;

    TPlatform& m_platform;
    QWidget* m_parent;
    TDocumentController& m_doc;
    TEditorPages& m_pages;
    TOutputLog& m_log;
    QString m_folder;
    std::unique_ptr<TRecoveryWriter> m_writer;
    std::shared_ptr<TRecoverySlot> m_slot;
    std::unique_ptr<TCapture> m_capture;
    QTimer m_debounce, m_maxDelay, m_slice;
    quint64 m_edits = 0;          // changes seen so far
    quint64 m_keptEdits = 0;      // the count the last snapshot was taken at
    bool m_kept = false;          // the slot's file holds the document as of m_keptEdits
    QString m_password;           // the encrypted document's, in memory only
    bool m_passwordFresh = false; // given during the open now under way
    bool m_toldNoPassword = false;
    bool m_toldWriteError = false;
    bool m_closed = false;
    qint64 m_longestStepNs = 0, m_longestStepCpuNs = 0;
    struct TStepTimer;
};

} // namespace penwell
