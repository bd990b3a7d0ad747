/*
 * Keeps unsaved text in a recovery file and offers such files again through OfferRecovery. Edits
 * raise m_edits and start timers that lead to Snapshot; captureStart copies the page, in slices
 * for the Scintilla editors and whole for the rich one, and finishCapture posts the copy to
 * TRecoveryWriter. The writer builds and writes files on one worker thread and reports back by a
 * queued call, so the controller's own state stays on its thread. A save, a new document or an
 * opened one drops the file through the same writer queue, which keeps writes and removals in
 * order.
 */
#include "RecoveryController.h"

#include "BigText.h"
#include "BoilerDocuments.h"
#include "DocumentController.h"
#include "EditFeed.h"
#include "Highlighters.h"
#include "OutputLog.h"
#include "RecoveryStore.h"
#include "RtfCodec.h"
#include "SectionedDocuments.h"
#include "uBigIni.h"
#include "uDLGPassword.h"
#include "uDLGRecover.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uSystem.h"
#include "uWarning.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMutex>
#include <QMutexLocker>
#include <QTextDocument>
#include <QTextEdit>
#include <QThreadPool>

#include <Qsci/qsciscintilla.h>

#include <cstring>
#include <ctime>
#include <deque>
#include <functional>

namespace penwell {

namespace {

const QString kPenwell = QStringLiteral("Penwell");
constexpr qsizetype kChunk = 64 * 1024;   // the budget is looked at after each
// Larger than any document Penwell could have held; such a file is not read whole.
constexpr qint64 kLargestFile = qint64(1) << 31;

// With no default label a compiler can warn here when a kind is added without a caption; the empty
// text at the end is for a value outside the enum.
QString kindCaption(TRecoveryKind kind)
{
    switch (kind) {
    case TRecoveryKind::Plain:
        return QStringLiteral("Text");
    case TRecoveryKind::Source:
        return QStringLiteral("Source code");
    case TRecoveryKind::Rich:
        return QStringLiteral("Rich text");
    case TRecoveryKind::Wren:
        return QStringLiteral("Penwell text");
    case TRecoveryKind::Sectioned:
        return QStringLiteral("Sectioned document");
    case TRecoveryKind::Boiler:
        return QStringLiteral("Boiler plate");
    }
    return {};
}

} // namespace

// ---- The worker: builds and writes the files, one at a time, in the order asked ------------

class TRecoveryWriter {
public:
    // The job shares ownership of the slot, so the slot lives until its write or removal is done
    // even if the controller has already let go of it.
    struct TJob {
        std::shared_ptr<TRecoverySlot> Slot;
        bool Remove = false;
        TRecoveryData Data;
        // A Penwell text document: Data.Body is its text, made into the file image here.
        std::optional<TWrenTextData> Wren;
        QString Password;
    };
    using TDone = std::function<void(const QString& path, bool ok, const QString& error)>;

    TRecoveryWriter(QString folder, TDone done) : m_folder(std::move(folder)), m_done(std::move(done))
    {
        // One thread means two run() loops cannot overlap: one started while the last is just
        // returning waits for it.
        m_pool.setMaxThreadCount(1);
    }
    // The mutex and the queue are declared after the pool and so are destroyed before it. Waiting
    // here ends run() while they still exist.
    ~TRecoveryWriter() { Wait(); }

    void Post(TJob job)
    {
        // The caller and run() share the queue and m_running under this mutex. Three quick writes
        // for one slot shrink to the last one, while a queued removal stays in place. A job
        // already taken by run() is no longer in the queue and is finished first.
        QMutexLocker lock(&m_mutex);
        // A write not yet begun is out of date once another comes for the same file, and
        // pointless once the file is to go.
        std::erase_if(m_queue, [&](const TJob& queued) { return queued.Slot == job.Slot && !queued.Remove; });
        m_queue.push_back(std::move(job));
        // run() clears m_running under the same lock in which it finds the queue empty. So either
        // the running loop still picks up this job or a new loop is started here; none is left
        // lying.
        if (!m_running) {
            m_running = true;
            m_pool.start([this] { run(); });
        }
    }
    void Wait() { m_pool.waitForDone(); }
    // m_running stays true while a job is being written, so an empty queue alone does not count as
    // idle.
    bool Idle() const
    {
        QMutexLocker lock(&m_mutex);
        return !m_running && m_queue.empty();
    }

private:
    // Works through the queue until it is empty. The lock is held just long enough to take a job,
    // so Post does not wait for the disk. m_done is called on this worker thread, and for writes
    // only: a removal reports nothing.
    void run()
    {
        for (;;) {
            TJob job;
            {
                QMutexLocker lock(&m_mutex);
                if (m_queue.empty()) {
                    m_running = false;
                    return;
                }
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (job.Remove) {
                job.Slot->Remove();
                continue;
            }
            QString error;
            const bool ok = write(job, error);
            m_done(job.Slot->Path(), ok, error);
        }
    }

    bool write(TJob& job, QString& error)
    {
        // The file image, with its encryption if there is a password, is made here rather than in
        // captureStart, which keeps that work off the thread the user types on. Encrypted is set
        // from the same password test, and restoreWren relies on it to know when to ask.
        if (job.Wren) {
            QBuffer image;
            image.open(QIODevice::WriteOnly);
            const TWrenFastParts parts = NewWrenFastParts(*job.Wren);
            const bool made = job.Password.isEmpty()
                                  ? WriteWrenFile(image, parts, job.Data.Body)
                                  : WriteEncryptedWrenFile(image, parts, job.Data.Body, job.Password);
            if (!made) {
                error = QStringLiteral("Unable to prepare the recovery file");
                return false;
            }
            job.Data.Body = image.data();
            job.Data.Encrypted = !job.Password.isEmpty();
        }
        // The folder is prepared before each write, and if that fails no file is attempted; either
        // step leaves its reason in error.
        return PreparePrivateFolder(m_folder, &error) &&
               WritePrivateFile(job.Slot->Path(), RecoveryFileBytes(job.Data), &error);
    }

    const QString m_folder;
    const TDone m_done;
    QThreadPool m_pool;
    mutable QMutex m_mutex;
    std::deque<TJob> m_queue;
    bool m_running = false;
};

// ---- A snapshot being taken -----------------------------------------------------------------

namespace {

// Processor time used by the calling thread, so the worker's effort is not counted: 2 s and 500 ns
// give 2000000500. The cast comes before the multiplication, which is therefore done in 64 bits
// whatever the width of tv_sec.
qint64 threadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

// Keeps the longest step's times.
struct TRecoveryController::TStepTimer {
    explicit TStepTimer(TRecoveryController& owner) : Owner(owner), Cpu(threadCpuNs()) { Wall.start(); }
    // The two maxima are kept apart and may come from different steps: one of 3 ms wall and 1 ms
    // processor time and one of 2 ms each leave 3 and 2.
    ~TStepTimer()
    {
        Owner.m_longestStepNs = std::max(Owner.m_longestStepNs, Wall.nsecsElapsed());
        Owner.m_longestStepCpuNs = std::max(Owner.m_longestStepCpuNs, threadCpuNs() - Cpu);
    }
    TRecoveryController& Owner;
    QElapsedTimer Wall;
    qint64 Cpu;
};

// One snapshot on its way from the editor to the writer. Done of Length bytes of Text are filled
// so far, and Edits is the value of m_edits the text belongs to. While m_capture holds one,
// Snapshot starts no other.
struct TRecoveryController::TCapture {
    QsciScintilla* Editor = nullptr;   // copied in slices; none when taken whole at the start
    QByteArray Text;
    qsizetype Length = 0, Done = 0;
    quint64 Edits = 0;
    TRecoveryData Data;
    std::optional<TWrenTextData> Wren;
    QString Password;
};

TRecoveryController::TRecoveryController(TPlatform& platform, QWidget* dialogParent, TDocumentController& doc,
                                         TEditorPages& pages, TOutputLog& log, const QString& folder)
    : m_platform(platform), m_parent(dialogParent), m_doc(doc), m_pages(pages), m_log(log), m_folder(folder)
{
    // The callback comes on the worker thread. The queued call carries it over to this object's
    // thread, where writeDone may touch m_slot and m_kept without a lock.
    m_writer = std::make_unique<TRecoveryWriter>(m_folder, [this](const QString& path, bool ok, const QString& error) {
        QMetaObject::invokeMethod(this, [this, path, ok, error] { writeDone(path, ok, error); }, Qt::QueuedConnection);
    });
    m_debounce.setSingleShot(true);
    m_maxDelay.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, &TRecoveryController::Snapshot);
    connect(&m_maxDelay, &QTimer::timeout, this, &TRecoveryController::Snapshot);
    // A zero interval fires whenever the event loop has dealt with what is waiting, so typing and
    // painting go on between slices.
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &TRecoveryController::sliceStep);

    // Every change of every page, as it is made.
    for (const TEditorPages::Page page : TEditorPages::kPages)
        if (QsciScintilla* editor = scintillaOf(page))
            connect(&TEditFeed::Of(editor), &TEditFeed::Edited, this, &TRecoveryController::edited);
    connect(m_pages.rtfEdit, &QTextEdit::textChanged, this, &TRecoveryController::edited);
    // Back to unmodified (an undo to the saved text) is a change too: the file then goes.
    connect(&m_pages, &TEditorPages::Edited, this, &TRecoveryController::edited);

    connect(&m_doc, &TDocumentController::DocumentReset, this, [this] { documentReplaced(false); });
    // PasswordUsed must come before DocumentOpened for the password to survive: it sets
    // m_passwordFresh, which marks the password as this document's own. Without that mark the
    // password belongs to the document before and is cleared. Saved keeps the password in any
    // case.
    connect(&m_doc, &TDocumentController::DocumentOpened, this, [this] {
        documentReplaced(m_passwordFresh);
        m_passwordFresh = false;
    });
    connect(&m_doc, &TDocumentController::Saved, this, [this] {
        documentReplaced(true);
        m_passwordFresh = false;
    });
    connect(&m_doc, &TDocumentController::PasswordUsed, this, [this](const QString& password) {
        m_password = password;
        m_passwordFresh = true;
    });
}

TRecoveryController::~TRecoveryController()
{
    // Jobs still running call back into this object, so they must end before its members go.
    m_writer->Wait();
}

// The rich text page and pgNone have no Scintilla editor and give null. The constructor tests for
// that; captureStart and putText do not, so they may use this just for the five pages listed.
QsciScintilla* TRecoveryController::scintillaOf(TEditorPages::Page page) const
{
    switch (page) {
    case TEditorPages::pgPlainText:
        return m_pages.memEdit;
    case TEditorPages::pgCTDEditor:
        return m_pages.synEdit;
    case TEditorPages::pgWrenText:
        return m_pages.memWrenText;
    case TEditorPages::pgCodeEditor:
        return m_pages.synCode;
    case TEditorPages::pgBoiler:
        return m_pages.memBoiler;
    default:
        return nullptr;
    }
}

void TRecoveryController::tell(const QString& text)
{
    m_log.AddOutputLine(text);
    m_platform.Tray.Notice(kPenwell, text);
}

QString TRecoveryController::CurrentFile() const
{
    return m_slot ? m_slot->Path() : QString();
}

// Edits still waiting for a timer do not count here: idle means that no copy is being taken and no
// job is queued or running.
bool TRecoveryController::Idle() const
{
    return !m_capture && m_writer->Idle();
}

void TRecoveryController::WaitForWrites()
{
    // Waits for posted jobs, not for a capture still being sliced. The results arrive in writeDone
    // later, when the event loop runs.
    m_writer->Wait();
}

// ---- When to take a snapshot ----------------------------------------------------------------

void TRecoveryController::edited()
{
    ++m_edits;
    if (m_closed)
        return;
    // The first timer starts anew with each edit and fires after a pause. The second is left
    // running once started, so steady typing, which would put the first off for ever, still gets
    // its snapshot MaxDelayMs after the first edit.
    m_debounce.start(DebounceMs);
    if (!m_maxDelay.isActive())
        m_maxDelay.start(MaxDelayMs);
}

void TRecoveryController::AutoSaveTick()
{
    Snapshot();
}

void TRecoveryController::Snapshot()
{
    m_debounce.stop();
    m_maxDelay.stop();
    // A capture under way is left alone. If the text has changed since it began, sliceStep sees
    // that from the edit count and starts the debounce timer itself.
    if (m_capture || m_closed)
        return;
    const TStepTimer timer(*this);
    captureStart();
}

// The removal goes through the writer's queue rather than straight to the disk: a write already
// begun would otherwise put the file back after it was deleted. Moving m_slot out leaves it empty,
// so the next snapshot creates a new file.
void TRecoveryController::dropSlot()
{
    if (m_slot) {
        TRecoveryWriter::TJob job;
        job.Slot = std::move(m_slot);
        job.Remove = true;
        m_writer->Post(std::move(job));
    }
    m_kept = false;
}

// The capture is given up first, so that text of the old document cannot end up in a file made for
// the new one. The missing-password notice is armed again, as it is given once per document.
void TRecoveryController::documentReplaced(bool keepPassword)
{
    abandonCapture();
    m_debounce.stop();
    m_maxDelay.stop();
    dropSlot();
    m_toldNoPassword = false;
    if (!keepPassword)
        m_password.clear();
}

// After this, edits and timers start nothing more. A half-taken capture is dropped in both cases,
// so keepSnapshot keeps the last text that was posted.
void TRecoveryController::Closed(bool keepSnapshot)
{
    m_closed = true;
    abandonCapture();
    m_debounce.stop();
    m_maxDelay.stop();
    if (keepSnapshot) {
        // Lets posted writes finish before the slot is released. dropSlot below then finds no slot
        // and posts no removal, which is what leaves the file in place.
        m_writer->Wait();
        m_slot.reset();   // the lock goes, the file stays
    }
    dropSlot();
    m_password.clear();
    // The removal has been carried out by the time this returns.
    m_writer->Wait();
}

// ---- Taking it ------------------------------------------------------------------------------

bool TRecoveryController::captureStart()
{
    const TEditorPages::Page page = m_pages.Shown();
    if (page == TEditorPages::pgNone)
        return false;
    if (!m_doc.FModified) {
        dropSlot();   // saved, or back to the saved text
        return false;
    }
    // With the file written at edit 41, a snapshot at 41 is skipped and one at 42 is taken. A
    // failed write clears m_kept, so the same text is tried again at the next snapshot even
    // without a new edit.
    if (m_slot && m_kept && m_keptEdits == m_edits)
        return false;   // the file already holds this text

    auto c = std::make_unique<TCapture>();
    TRecoveryData& d = c->Data;
    // The rich page serves two kinds of document, plain RTF and Penwell text with RTF in its body;
    // FRichWrenText tells them apart.
    const bool wren = page == TEditorPages::pgWrenText || (page == TEditorPages::pgRTFEditor && m_doc.FRichWrenText);
    switch (page) {
    case TEditorPages::pgPlainText:
        d.Kind = TRecoveryKind::Plain;
        d.Format = m_doc.FTextFormat;
        break;
    case TEditorPages::pgCodeEditor:
        d.Kind = TRecoveryKind::Source;
        d.Highlighter = HighlighterTag(m_pages.synCode);
        break;
    case TEditorPages::pgCTDEditor:
    case TEditorPages::pgBoiler: {
        const bool sectioned = page == TEditorPages::pgCTDEditor;
        d.Kind = sectioned ? TRecoveryKind::Sectioned : TRecoveryKind::Boiler;
        // Both the position and the name are kept, since the list may have changed by the time
        // restore looks for the entry.
        d.Entry = sectioned ? m_doc.Sectioned().FSectionIndex : m_doc.Boiler().FBoilerIndex;
        const QListWidget* list = sectioned ? m_pages.lbSections : m_pages.lbBoiler;
        if (d.Entry >= 0 && d.Entry < list->count())
            d.EntryName = list->item(d.Entry)->text();
        break;
    }
    default:
        d.Kind = wren ? TRecoveryKind::Wren : TRecoveryKind::Rich;
        break;
    }
    if (wren) {
        // With an empty password the writer would make an unencrypted file, so nothing is captured
        // until a password is known.
        if (m_doc.FWren.Encrypt && m_password.isEmpty()) {
            if (!m_toldNoPassword) {
                m_toldNoPassword = true;
                tell(QStringLiteral("This document is to be encrypted and its password is not known yet: its unsaved "
                                    "text is not kept for recovery until you save it."));
            }
            return false;
        }
        // A copy, so the document's own header keeps its Pos and Content. Content is emptied
        // because the text travels separately as the job's Data.Body.
        TWrenTextData header = m_doc.FWren;
        m_doc.WordGoalToWrite(header.WordCountGoal, header.WordCountCurrent);
        header.RichPenwell = m_doc.FRichWrenText;
        header.Pos = 0;   // the caret goes back by line and column
        header.Content.clear();
        c->Wren = std::move(header);
        if (m_doc.FWren.Encrypt)
            c->Password = m_password;
    }
    d.Path = m_doc.FFileName;
    d.Time = QDateTime::currentDateTimeUtc();
    int line = 0, col = 0;
    m_pages.Editor(page).CaretLineCol(line, col);
    d.CaretLine = line;
    d.CaretColumn = col;
    // The stamp is taken only if the watch is on this very file; otherwise Stamp keeps its
    // default.
    if (!d.Path.isEmpty() && m_doc.DiskWatch().Watches(d.Path))
        d.Stamp = m_doc.DiskWatch().Known();

    if (page == TEditorPages::pgRTFEditor) {
        // The rich editor's document can only be read here, so it is written out whole.
        c->Text = WriteRtf(*m_pages.rtfEdit->document());
        // The RTF text "a\r\nb\r\n" becomes "a\nb": line ends are reduced to one character and the
        // last one is dropped.
        if (wren) {
            // A Penwell text body holds the RTF text's lines, without their breaks.
            c->Text.replace("\r\n", "\n");
            if (c->Text.endsWith('\n'))
                c->Text.chop(1);
        }
        c->Edits = m_edits;
        m_capture = std::move(c);
        finishCapture();
        return true;
    }
    c->Editor = scintillaOf(page);
    // Flushed before m_edits is read, so that a change the feed may still hold is counted now.
    // Counted later, it would make sliceStep throw away a good copy.
    TEditFeed::Of(c->Editor).Flush();
    c->Edits = m_edits;
    // The length is in bytes, not characters, as are all offsets in sliceStep.
    c->Length = qsizetype(c->Editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // Not touched yet: the pages are filled slice by slice below.
    c->Text = QByteArray(c->Length, Qt::Uninitialized);
    m_capture = std::move(c);
    m_slice.start();
    return true;
}

void TRecoveryController::sliceStep()
{
    TCapture* c = m_capture.get();
    if (!c)
        return;
    const TStepTimer timer(*this);
    TEditFeed::Of(c->Editor).Flush();
    // The length was taken at the start and the slices are read one event apart. Going on after a
    // change could join two states of the text or ask for a range past its end.
    if (m_edits != c->Edits) {
        // Changed under the copy: the next quiet moment tries again.
        abandonCapture();
        m_debounce.start(DebounceMs);
        return;
    }
    const qint64 budget = qint64(SliceBudgetUs) * 1000;
    // At least one chunk is copied per call, however small the budget, so the copy always moves
    // on. A text of 153600 bytes goes in chunks of 65536, 65536 and 22528. An empty text leaves
    // the loop at once with n = 0 and is finished below with an empty body.
    do {
        const qsizetype n = std::min(kChunk, c->Length - c->Done);
        if (n <= 0)
            break;
        // Moves Scintilla's gap only when it lies inside this slice.
        const auto* p = reinterpret_cast<const char*>(
            c->Editor->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, (unsigned long)c->Done, long(n)));
        // Copied at once, because the pointer leads into the editor's own buffer and does not
        // outlast the next change.
        std::memcpy(c->Text.data() + c->Done, p, size_t(n));
        c->Done += n;
    } while (c->Done < c->Length && timer.Wall.nsecsElapsed() < budget);
    if (c->Done >= c->Length)
        finishCapture();
}

void TRecoveryController::abandonCapture()
{
    m_slice.stop();
    m_capture.reset();
}

void TRecoveryController::finishCapture()
{
    m_slice.stop();
    // Moved out first, so that on every way out of here no capture is left and a later Snapshot
    // can start.
    std::unique_ptr<TCapture> c = std::move(m_capture);
    if (!c)
        return;
    // The slot is created with the first snapshot that has something to keep and is then used
    // again, so later snapshots of the document replace the same file.
    if (!m_slot) {
        QString error;
        if (!PreparePrivateFolder(m_folder, &error)) {
            if (!m_toldWriteError) {
                m_toldWriteError = true;
                tell(QStringLiteral("Unsaved text cannot be kept for recovery: ") + error);
            }
            return;
        }
        m_slot = TRecoverySlot::Create(m_folder);
        if (!m_slot)
            return;
    }
    TRecoveryWriter::TJob job;
    job.Slot = m_slot;
    job.Data = std::move(c->Data);
    job.Data.Body = std::move(c->Text);
    job.Wren = std::move(c->Wren);
    job.Password = std::move(c->Password);
    m_writer->Post(std::move(job));
    // Set when the job is posted, not when the file is written; writeDone takes it back if the
    // write fails.
    m_kept = true;
    m_keptEdits = c->Edits;
}

void TRecoveryController::writeDone(const QString& path, bool ok, const QString& error)
{
    if (ok) {
        emit Written(path);
        return;
    }
    // The report comes late, and the document may have a different slot by now. A failure for an
    // older file must not mark the present one as unwritten.
    if (m_slot && m_slot->Path() == path)
        m_kept = false;
    if (!m_toldWriteError) {
        m_toldWriteError = true;
        tell(QStringLiteral("Unsaved text could not be kept for recovery: ") + error);
    }
}

// ---- After a crash --------------------------------------------------------------------------

void TRecoveryController::OfferRecovery()
{
    // Holding the slot keeps the file claimed for as long as the dialog offers it.
    struct TFound {
        std::shared_ptr<TRecoverySlot> Slot;
        TRecoveryData Data;
    };
    QList<TFound> found;
    for (const QString& path : RecoveryFiles(m_folder)) {
        if (m_slot && m_slot->Path() == path)
            continue;
        std::shared_ptr<TRecoverySlot> slot = TRecoverySlot::Claim(path);
        if (!slot)
            continue;   // another Penwell is running with it
        QFile file(path);
        QByteArray bytes;
        // A file that cannot be opened or is too large leaves bytes empty and goes through the
        // same parse as an empty file.
        if (file.open(QIODevice::ReadOnly) && file.size() < kLargestFile)
            bytes = file.readAll();
        const TRecoveryParse parsed = ParseRecoveryFile(bytes);
        if (!parsed.Data) {
            // Kept aside rather than deleted: what it holds may still be read by hand.
            const QString aside = path + QStringLiteral(".damaged");
            // QFile::rename does not replace an existing file, so an older one set aside under
            // this name has to go first.
            QFile::remove(aside);
            QFile::rename(path, aside);
            tell(QStringLiteral("A recovery file could not be read (") + parsed.Problem + QStringLiteral(") and was kept as ") +
                 aside);
            continue;
        }
        found.append({std::move(slot), std::move(*parsed.Data)});
    }
    // Each round builds the list afresh in the order of found, so the chosen row is also the index
    // into it. A discard shortens the list and asks again; a restore that fails, for example on a
    // wrong password, asks again with the same list.
    while (!found.isEmpty()) {
        QList<TRecoveredEntry> entries;
        for (const TFound& f : found)
            entries.append({f.Data.Path, kindCaption(f.Data.Kind), f.Data.Time});
        TfrmDLGRecover dialog(m_parent);
        dialog.Load(entries);
        const int answer = m_platform.Modal.Exec(dialog);
        const int row = dialog.Chosen();
        if ((answer != TfrmDLGRecover::mrRestore && answer != TfrmDLGRecover::mrDiscard) || row < 0 ||
            row >= found.size())
            return;   // later: the files stay for the next start
        if (answer == TfrmDLGRecover::mrDiscard) {
            found[row].Slot->Remove();
            found.removeAt(row);
            continue;
        }
        // Handed to m_slot after restore has succeeded, not before: restore replaces the document,
        // and documentReplaced sends whatever m_slot holds to be removed.
        std::shared_ptr<TRecoverySlot> slot = found[row].Slot;
        if (restore(found[row].Data)) {
            // The restored document keeps the file until it is saved or discarded.
            m_slot = std::move(slot);
            m_kept = true;
            // Read after restore, so the edits made by filling the page are already counted and do
            // not by themselves call for a new write.
            m_keptEdits = m_edits;
            return;
        }
    }
}

// The old text is cleared by LoadText and the new one appended in chunks. Appending leaves the
// caret where it was, so it is placed afterwards, when the wanted line exists.
void TRecoveryController::putText(TEditorPages::Page page, const QByteArray& utf8, int line, int col)
{
    QsciScintilla* editor = scintillaOf(page);
    LoadText(editor, QByteArray(), TEditorPages::IsMemoPage(page));
    // Added as an edit, so that the editor holds it as a change until it is saved.
    for (qsizetype at = 0; at < utf8.size(); at += kChunk) {
        const qsizetype n = std::min(kChunk, utf8.size() - at);
        editor->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, (unsigned long)n, utf8.constData() + at);
    }
    m_pages.Editor(page).SetCaretLineCol(line, col);
    editor->ensureCursorVisible();
}

// Whatever can fail comes first: the password, the decryption and a trial read of the RTF. The
// open document is replaced after that, so a false return leaves it as it was.
bool TRecoveryController::restoreWren(const TRecoveryData& data)
{
    QByteArray image = data.Body;
    QString password;
    if (data.Encrypted) {
        password = AskPassword(m_platform.Modal, m_parent);
        if (password.isEmpty())
            return false;
        std::optional<QByteArray> plain = DecryptWrenFile(image, password);
        if (!plain) {
            ShowWarning(m_platform.Modal, kPenwell,
                        QStringLiteral("The password is wrong, or the recovered text is damaged."), m_parent);
            return false;
        }
        image = std::move(*plain);
    }
    TWrenTextData header;
    QByteArray body;
    // The quick reader is tried first; an image it does not take goes through the general ini
    // reader, which yields the same two parts, header and body.
    if (std::optional<TWrenFast> fast = ReadWrenFast(image, GetCurrentUserName())) {
        header = std::move(fast->Header);
        body = std::move(fast->Body);
    } else {
        TBigIniFile ini{QString()};
        ini.LoadFromBytes(image);
        header = ReadWrenHeader(ini, GetCurrentUserName());
        body = ReadWrenBody(ini);
    }
    if (header.RichPenwell) {
        // Read into a scratch document first, because damage found while reading into the page
        // would come too late to keep what was there.
        QTextDocument check;
        if (!ReadRtf(body, check).Ok) {
            ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("The recovered rich text is damaged."), m_parent);
            return false;
        }
        m_doc.actFileNewPenwellRichDocumentExecute();
        ReadRtf(body, *m_pages.rtfEdit->document());
        m_pages.Editor(TEditorPages::pgRTFEditor).SetCaretLineCol(data.CaretLine, data.CaretColumn);
        m_pages.rtfEdit->document()->setModified(true);
    } else {
        m_doc.actFileNewPenwellDocumentExecute();
        putText(TEditorPages::pgWrenText, body, data.CaretLine, data.CaretColumn);
    }
    // Set after the new-document action, so that nothing the action puts into these fields can
    // replace the recovered header.
    m_doc.FWren = std::move(header);
    m_doc.FRichWrenText = m_doc.FWren.RichPenwell;
    m_doc.WordGoalRead(m_doc.FWren.WordCountGoal, m_doc.FWren.WordCountCurrent);
    // This too must follow the new-document action, as documentReplaced(false) clears the
    // password. With it in place the next snapshot can be encrypted without waiting for a save. It
    // is empty if the file was not encrypted.
    m_password = password;
    return true;
}

// Each kind opens a new document of its type first and then sets text, format and caret in it.
// False means nothing was restored and OfferRecovery shows its list again.
bool TRecoveryController::restore(const TRecoveryData& data)
{
    switch (data.Kind) {
    case TRecoveryKind::Plain:
        m_doc.actFileNewTextDocumentExecute();
        putText(TEditorPages::pgPlainText, data.Body, data.CaretLine, data.CaretColumn);
        m_doc.FTextFormat = data.Format;
        break;
    case TRecoveryKind::Source:
        m_doc.actFileNewSourceCodeDocumentExecute();
        putText(TEditorPages::pgCodeEditor, data.Body, data.CaretLine, data.CaretColumn);
        SetHighlighter(m_pages.synCode, data.Highlighter);
        break;
    case TRecoveryKind::Rich: {
        QTextDocument check;
        if (!ReadRtf(data.Body, check).Ok) {
            ShowWarning(m_platform.Modal, kPenwell, QStringLiteral("The recovered rich text is damaged."), m_parent);
            return false;
        }
        m_doc.actFileNewRTFDocumentExecute();
        ReadRtf(data.Body, *m_pages.rtfEdit->document());
        m_pages.Editor(TEditorPages::pgRTFEditor).SetCaretLineCol(data.CaretLine, data.CaretColumn);
        m_pages.rtfEdit->document()->setModified(true);
        break;
    }
    case TRecoveryKind::Wren:
        if (!restoreWren(data))
            return false;
        break;
    case TRecoveryKind::Sectioned:
    case TRecoveryKind::Boiler: {
        const bool sectioned = data.Kind == TRecoveryKind::Sectioned;
        const TEditorPages::Page page = sectioned ? TEditorPages::pgCTDEditor : TEditorPages::pgBoiler;
        // The other sections or entries are in the file: the shown one goes back over it.
        if (!data.Path.isEmpty() && QFileInfo::exists(data.Path) && m_doc.OpenDocument(data.Path)) {
            QListWidget* list = sectioned ? m_pages.lbSections : m_pages.lbBoiler;
            int row = -1;
            // The first entry with the stored name wins. The position serves just when no name was
            // stored: if "Intro" was entry 2 and has since been deleted, row stays -1, because
            // entry 2 may now be another text that must not be overwritten.
            for (int i = 0; i < list->count() && row < 0; ++i)
                if (list->item(i)->text() == data.EntryName)
                    row = i;
            if (row < 0 && data.EntryName.isEmpty() && data.Entry < list->count())
                row = data.Entry;
            // A lambda, so that the index is read again after setCurrentRow has had its chance to
            // change it.
            const auto shown = [&] {
                return sectioned ? m_doc.Sectioned().FSectionIndex : m_doc.Boiler().FBoilerIndex;
            };
            if (row >= 0 && row != shown())
                list->setCurrentRow(row);   // the page switches to it, storing the one shown
            // Checked again because the switch may not have happened; the text would then go over
            // a different section or entry.
            if (row >= 0 && shown() == row) {
                putText(page, data.Body, data.CaretLine, data.CaretColumn);
                m_doc.FModified = true;
                return true;
            }
        }
        ShowWarning(m_platform.Modal, kPenwell,
                    QStringLiteral("The document or the part of it this text belongs to is no longer there: the "
                                   "text opens as a new plain text document.\n\r") +
                        data.Path,
                    m_parent);
        // The path is not given to this document, since the return below comes before FFileName is
        // set. The single part therefore does not take the name of the file that held them all.
        m_doc.actFileNewTextDocumentExecute();
        putText(TEditorPages::pgPlainText, data.Body, data.CaretLine, data.CaretColumn);
        m_doc.FModified = true;
        return true;
    }
    }
    // Reached by the plain, source, rich and Penwell kinds. The document gets its old name back,
    // or an empty one if it had none, and counts as modified because its text is not yet in that
    // file.
    m_doc.FFileName = data.Path;
    // Save asks before it writes over a file that changed since the text was kept.
    if (!data.Path.isEmpty())
        m_doc.DiskWatch().Stamp(data.Path, data.Stamp);
    m_doc.FModified = true;
    return true;
}

} // namespace penwell
