#pragma once

// The text tools: the active-editor helpers, the Selection commands, find, replace and
// go-to-line on whichever editor page is shown.
//
// Positions given to and taken from the helpers are the page's own character positions,
// counted from 0 on every page. The source editors' counting from 1 shows only where the user
// sees it (Go to Line's numbers, what Delete Back a Word removes); CountsFromOne() decides it.

#include "EditorPages.h"
#include "Jumble.h"

#include <QCollator>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace penwell {

class TDocumentController;
class TEditorPage;
class TFindDialog;
struct TPlatform;

class TTextTools : public QObject {
    Q_OBJECT
public:
    TTextTools(TPlatform& platform, QWidget* dialogParent, TEditorPages& pages, TDocumentController& documents);
    ~TTextTools() override;

    // The active-editor helpers: with no editor page shown they read "" and change nothing.
    QString GetActiveSelText() const;
    // Replaces the selection (or inserts at the caret) as one undo step; the rich editor then
    // selects the inserted text, the others leave the caret after it.
    void SetActiveSelText(const QString& text);
    void SetActiveSelStart(int index);
    static bool CountsFromOne(TEditorPages::Page page);

    // Selection commands.
    void actSelectNoneExecute();
    void actSelectionDeleteExecute();
    void actSelectionTrimLeftExecute();
    void actSelectionTrimAllExecute();
    void actSelectionTrimRightExecute();
    void actSelectionUppercaseExecute();
    void actSelectionLowercaseExecute();
    void actSelectionSentenceCaseExecute();
    void actSelectionTitleCaseExecute();
    void actSelectionSortAscExecute();
    void actSelectionSortDescExecute();
    void actSelectionNumberEquExecute();
    void actSelectionNumberMinusExecute();
    void actSelectionNumberNoneExecute();
    void actSelectionRemoveBlankLinesExecute();
    void actSelectionReverseExecute();
    void actSelectionJumbleExecute();
    void actSelectionEncryptExecute();
    void actSelectionDecryptExecute();
    void actDeleteBackwardsExecute();

    // Search commands.
    void actSearchFindExecute();
    void actSearchFindAgainExecute();
    void actSearchFindAndReplaceExecute();
    void actSearchReplaceInSelectionExecute();
    void actToolsGotoExecute();

    // The memo searches: from character `start` on; a match is selected, the editor gets the
    // focus and the match's position is returned, else -1 and nothing changes.
    int FindInMemo(TEditorPage& editor, const QString& text, int start);
    int FindInMemoNoCase(TEditorPage& editor, const QString& text, int start);
    int FindInRichWord(const QString& text, int start);
    int FindInRich(const QString& text, int start);

    // The source editors' find and replace dialog events.
    void dlgFindCTDFind();
    void dlgFindCodeFind();
    void dlgReplaceCTDFind();
    void dlgReplaceCodeFind();
    void dlgReplaceCTDReplace();
    void dlgReplaceCodeReplace();

    // Jumble's generator: the same sequence of jumbles in every run unless seeded otherwise.
    void SeedJumble(quint32 seed) { m_jumble.seed(seed); }

    QString FSearchText;
    int FSearchPos = 0;       // where the next source-editor search starts (a page position)
    bool FSearchFound = false;

    TFindDialog* dlgFind;
    TFindDialog* dlgReplace;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TEditorPage* active() const { return m_pages.Active(); }
    // Replaces the selection by f(selection); `whenBlank` false leaves a blank selection alone.
    void transform(const std::function<QString(const QString&)>& f, bool setsModified, bool whenBlank = true);
    void numberLines(QChar separator);
    void setModified();
    int findInMemo(TEditorPage& editor, const QString& text, int start, bool matchCase);
    int findInRich(const QString& text, int start, bool wholeWords);
    void memoReplace();
    void findOnMemoPage(TEditorPage& editor, const QString& text, int start);
    void sourceFind(TEditorPages::Page page, TFindDialog& dialog);
    void sourceReplace(TEditorPages::Page page);
    void showFindDialog(TEditorPages::Page page, bool runOnce);
    void notFound(const QString& caption);

    TPlatform& m_platform;
    QWidget* m_parent;
    TEditorPages& m_pages;
    TDocumentController& m_documents;
    QCollator m_collator;
    TJumbleGenerator m_jumble;
    // The events the dialogs raise, as the last command assigned them.
    std::function<void()> m_onFind, m_onReplaceFind, m_onReplace;
    // What the last source-editor search selected, so Replace replaces only that.
    int m_foundStart = -1, m_foundLength = 0;
};

} // namespace penwell
