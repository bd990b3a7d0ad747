#pragma once

// The current document: the one way a document is opened, saved, replaced and named. The
// kinds and what each page offers are rows of DocumentRows; this class walks them.

#include "DiskWatch.h"
#include "DocumentKinds.h"
#include "EditorPages.h"
#include "Encodings.h"
#include "TextCodec.h"
#include "WrenText.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QTabWidget;
class QWidget;

namespace penwell {

class TBoilerDocument;
class TOutputLog;
class TSectionedDocument;
class TSettingsFile;
struct TFileDialogOptions;
struct TPlatform;

// Larger files are refused with a message: the editors hold a file several times over, and a
// gigabyte took minutes and gigabytes of memory to show.
inline constexpr qint64 kLargestOpenBytes = qint64(256) << 20;

class TDocumentController : public QObject {
    Q_OBJECT
public:
    // `wordWrap` is the window's word-wrap setting, which a plain save puts back on memEdit;
    // `pcSearchPane` is the bottom pane that opening, saving and new documents show first.
    TDocumentController(TPlatform& platform, QWidget* dialogParent, TSettingsFile& settings,
                        TEditorPages& pages, TOutputLog& log, QTabWidget* pcSearchPane,
                        const bool& wordWrap);

    // The current document.
    QString FFileName;           // empty: untitled
    bool FModified = false;
    QString FLastFile;
    bool FRichWrenText = false;  // the rich page holds a Penwell text document
    TTextFormat FTextFormat;     // how the current plain document's bytes were written
    // The file could be read only in part (a damaged RTF): never written over by auto-save,
    // and Save asks first.
    bool FReadInPart = false;
    // The header of a Penwell text document, between its load and its save (no body lines).
    TWrenTextData FWren;

    // False when the file was refused; the current document is then as it was.
    bool OpenDocument(const QString& path);
    enum class TSaveMode { Interactive, Auto };
    // False when nothing was written; the document then stays modified.
    bool SaveDocument(const QString& path, TSaveMode mode = TSaveMode::Interactive);
    // Offers to save unsaved changes; always true, every caller goes on.
    bool AskSaveModified();
    // The last question was answered with a save that did not happen.
    bool SaveAskedAndFailed() const { return m_askedSaveFailed; }

    // The File commands.
    void actFileNewTextDocumentExecute();
    void actFileNewRTFDocumentExecute();
    void actFileNewPenwellDocumentExecute();
    void actFileNewPenwellRichDocumentExecute();
    void actFileNewCTDDocumentExecute();
    void actFileNewSourceCodeDocumentExecute();
    void actFileNewBoilerPlateExecute();
    void actFileOpenExecute();
    void actFileSaveExecute();
    void actFileSaveAsExecute();
    void actFileExportExecute();
    void actFilePropertiesExecute();
    // The fifteen highlighter commands: tag -1 clears, 1..14 choose.
    void actHighlighterExecute(int tag);
    void tmrAutoSaveTimer();

    // The encoding and line ends of a plain document.
    void actFileReopenWithEncodingExecute();
    void actFileSaveWithEncodingExecute();
    void actFileLineEndsExecute(TLineEnd end);
    // What those commands may do for the document shown, and what the status bar says of it.
    TFormatCommands FormatCommands() const;
    // Before a plain document is written in `format`: false when a character would be lost and
    // the user did not choose UTF-8 instead (which `format` then says); auto-save never asks.
    bool ConfirmEncodable(const QString& text, TTextFormat& format, const QString& path);
    // The encoding Reopen with Encoding reads the file in; empty while files are read as
    // their bytes suggest.
    const QByteArray& ReadEncoding() const { return m_readEncoding; }
    // The hook for the subsystem that owns projects: the plain page shows a chapter of a
    // Folio project, which is stored in the project's own format.
    std::function<bool()> ShowsProjectChapter;

    // The file changed on disk behind the document: noticed when the window is activated (the
    // dialog parent's activation is watched) or, while it is active, when the file is touched.
    void WindowActivated();
    // Looks now; puts the look off while a dialog is open or Penwell reads or writes.
    void CheckDisk();
    TDiskWatch& DiskWatch() const { return *m_disk; }

    // The highlighter of the source page.
    void ChooseHighlighter(const QString& path);
    void RecallHighlighter(const QString& path);
    void RememberHighlighter(const QString& path);

    void LoadCompressedText(const QString& path);
    bool SaveCompressedText(const QString& path);

    // The hook for the subsystem that owns projects: a Folio project saves itself instead of
    // the chapter shown (true when it did).
    std::function<bool()> SaveProjectInstead;
    // The word goal and count live with the goals; documents that store them read and write
    // them through these.
    std::function<void(qint32 goal, qint32 count)> OnWordGoalRead;
    std::function<void(qint32& goal, qint32& count)> OnWordGoalWanted;
    void WordGoalRead(qint32 goal, qint32 count)
    {
        if (OnWordGoalRead)
            OnWordGoalRead(goal, count);
    }
    void WordGoalToWrite(qint32& goal, qint32& count) const
    {
        if (OnWordGoalWanted)
            OnWordGoalWanted(goal, count);
    }

    // The documents whose pages hold a list beside the editor.
    TSectionedDocument& Sectioned() const { return *m_sectioned; }
    TBoilerDocument& Boiler() const { return *m_boiler; }

    // What the loaders and savers of the rows use.
    TEditorPages& Pages() const { return m_pages; }
    TPlatform& Platform() const { return m_platform; }
    QWidget* DialogParent() const { return m_parent; }
    TSettingsFile& Settings() const { return m_settings; }
    bool WordWrapSetting() const { return m_wordWrap; }
    // A problem on the way: a message while the user works, the log and the tray during
    // an auto-save.
    void Report(const QString& text);
    // Writes a whole file safely; false (and reported) on failure.
    bool WriteFile(const QString& path, const QByteArray& bytes);
    // Reads a whole file; false (and reported as "Unable to open - " + path) on failure.
    bool ReadFile(const QString& path, QByteArray& bytes);
    QString PromptSave(const TFileDialogOptions& options);
    // The save dialog of the shown page; empty when the page has none or the user cancelled.
    QString PromptSaveName(bool saveAs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A document was opened or saved under this path (the file browser follows it).
    void FileShown(const QString& path);
    // A document was opened: the goal alert and the formatting sync start again.
    void DocumentOpened(const QString& path);
    // The new-document reset: the search position and last search text, the goal alert.
    void DocumentReset();
    // The current document was written to this path and is no longer modified.
    void Saved(const QString& path);
    // The password an encrypted document was opened or saved with, for the crash recovery
    // to keep its copy encrypted too.
    void PasswordUsed(const QString& password);

private:
    void newDocument(TEditorPages::Page page);
    void newDocumentReset();
    void showSearchPaneFirstTab();
    void carryTextTo(TEditorPages::Page page);
    void setHighlighter(int tag);
    bool mayOverwrite(const QString& path);
    void reloadFromDisk();
    friend class TOwnWrite;

    TPlatform& m_platform;
    QWidget* m_parent;
    TSettingsFile& m_settings;
    TEditorPages& m_pages;
    TOutputLog& m_log;
    QTabWidget* m_searchPane;
    const bool& m_wordWrap;
    TSaveMode m_mode = TSaveMode::Interactive;
    TSectionedDocument* m_sectioned;   // children of this object
    TBoilerDocument* m_boiler;
    TDiskWatch* m_disk;
    QTimer m_diskCheck;
    int m_busy = 0;             // reading, writing or asking: no look at the disk now
    bool m_autoSaveHeld = false;   // told once that auto-save leaves a changed file alone
    bool m_lossyHeld = false;      // told once that auto-save does not write a lossy file
    bool m_askedSaveFailed = false;
    bool m_replacing = false;      // saving before the document is replaced: a refusal loses it
    QByteArray m_readEncoding;
    // The line ends were chosen since the last save: modified, whatever the editor's undo says.
    bool m_lineEndsChosen = false;
};

// A write of the document's own file outside a save (a section or entry switch): when the file
// was as Penwell left it, it still is afterwards; a change by someone else stays noticed.
class TOwnWrite {
public:
    TOwnWrite(TDocumentController& doc, const QString& path);
    ~TOwnWrite();
    TOwnWrite(const TOwnWrite&) = delete;
    TOwnWrite& operator=(const TOwnWrite&) = delete;

private:
    TDocumentController& m_doc;
    QString m_path;
    bool m_known;
};

} // namespace penwell
