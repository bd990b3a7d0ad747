/*
 * Carries out the text commands on the editor page being shown: selection changes, word deletion,
 * find, replace and go to line. Selection commands read the selected text, pass it through a
 * function and write it back. Searches split by page: the two source pages share a find and a
 * replace dialog whose signals run handlers chosen when a command starts, while the other pages
 * ask once and act at once. The source searches share FSearchPos, FSearchFound and the place of
 * the last match, so a replace can tell whether that match is still selected. Searches in bytes
 * are converted to character positions before anything is selected.
 */
#include "TextTools.h"

#include "DocumentController.h"
#include "SectionedDocuments.h"
#include "TextSearch.h"
#include "TextTransforms.h"
#include "uAsk.h"
#include "uDLGMemoReplace.h"
#include "uDLGReplaceWith.h"
#include "uDesktop.h"
#include "uEditorPage.h"
#include "uFindDialogs.h"
#include "uModal.h"
#include "uWarning.h"
#include "udlgGoto.h"

#include <QKeyEvent>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace penwell {

namespace {

bool IsSourcePage(TEditorPages::Page page)
{
    return page == TEditorPages::pgCTDEditor || page == TEditorPages::pgCodeEditor;
}

// The selected stretch [start, end) of a page, in characters, from a match in its bytes.
void SelectMatch(TEditorPage& editor, const TMatch& m)
{
    // Both ends are converted on their own because a byte length is no character length: "é" is
    // two bytes but one character.
    const int start = editor.CharFromByte(m.Start);
    editor.Select(start, editor.CharFromByte(m.Start + m.Length) - start);
}

} // namespace

TTextTools::TTextTools(TPlatform& platform, QWidget* dialogParent, TEditorPages& pages, TDocumentController& documents)
    : m_platform(platform), m_parent(dialogParent), m_pages(pages), m_documents(documents)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    dlgFind = new TFindDialog(TFindDialog::TKind::Find, dialogParent);
    dlgReplace = new TFindDialog(TFindDialog::TKind::Replace, dialogParent);
    dlgReplace->SetOptions(frDown | frReplace | frReplaceAll | frHidePromptOnReplace);
    // The connections are made once and look up the handler at each signal, so a command can point
    // the same dialog at another page by assigning m_onFind, m_onReplaceFind or m_onReplace.
    // Before the first assignment the handler is empty and the signal does nothing.
    connect(dlgFind, &TFindDialog::Find, this, [this] { if (m_onFind) m_onFind(); });
    connect(dlgReplace, &TFindDialog::Find, this, [this] { if (m_onReplaceFind) m_onReplaceFind(); });
    connect(dlgReplace, &TFindDialog::Replace, this, [this] { if (m_onReplace) m_onReplace(); });
    // The dialogs search one editor: they close when another section or page is shown.
    const auto closeDialogs = [this] {
        dlgFind->close();
        dlgReplace->close();
    };
    connect(&documents.Sectioned(), &TSectionedDocument::SectionSwitching, this, closeDialogs);
    connect(&pages, &TEditorPages::ShownChanged, this, closeDialogs);
    // A place and a text remembered from the previous document mean nothing in the next one.
    connect(&documents, &TDocumentController::DocumentReset, this, [this] {
        FSearchPos = 0;
        FSearchText.clear();
    });
    pages.rtfEdit->installEventFilter(this);
}

// The rich editor keeps Ctrl+Backspace and Ctrl+Del for its own word deletion; here they
// belong to Delete Back a Word and Delete Selection, as on every other page.
bool TTextTools::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pages.rtfEdit && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::DeleteStartOfWord) || key->matches(QKeySequence::DeleteEndOfWord)) {
            // An ignored ShortcutOverride tells Qt that the editor doesn't want the key, so it
            // goes on to the shortcuts; returning true keeps the editor from seeing the event and
            // accepting it.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

TTextTools::~TTextTools() = default;

// ---- Active-editor helpers --------------------------------------------------------------------

bool TTextTools::CountsFromOne(TEditorPages::Page page)
{
    return IsSourcePage(page);
}

QString TTextTools::GetActiveSelText() const
{
    const TEditorPage* editor = active();
    return editor ? editor->SelText() : QString();
}

void TTextTools::SetActiveSelText(const QString& text)
{
    TEditorPage* editor = active();
    if (!editor)
        return;
    // The start must be read before the text goes in, since afterwards SelStart stands behind the
    // new text. In the rich editor the difference of the two is the inserted length, and the new
    // text is selected again, so a further command can act on it.
    const int start = editor->SelStart();
    editor->SetSelText(text);
    if (m_pages.Shown() == TEditorPages::pgRTFEditor)
        editor->Select(start, editor->SelStart() - start);
}

void TTextTools::SetActiveSelStart(int index)
{
    if (TEditorPage* editor = active())
        editor->SetSelStart(index);
}

void TTextTools::setModified()
{
    m_documents.FModified = true;
}

// With whenBlank false, a blank selection is neither passed to f nor written back. The modified
// mark depends on setsModified alone, not on whether the text changed.
void TTextTools::transform(const std::function<QString(const QString&)>& f, bool setsModified, bool whenBlank)
{
    const QString selected = GetActiveSelText();
    if (whenBlank || !IsBlankText(selected))
        SetActiveSelText(f(selected));
    if (setsModified)
        setModified();
}

// ---- Selection commands -------------------------------------------------------------------------

void TTextTools::actSelectNoneExecute()
{
    // A length of 0 keeps the start of the selection and drops the rest, leaving the caret there.
    if (TEditorPage* editor = active())
        editor->Select(editor->SelStart(), 0);
}

void TTextTools::actSelectionDeleteExecute()
{
    transform([](const QString&) { return QString(); }, true);
}

void TTextTools::actSelectionTrimLeftExecute() { transform(TrimLeftText, true); }
void TTextTools::actSelectionTrimAllExecute() { transform(TrimText, true); }
void TTextTools::actSelectionTrimRightExecute() { transform(TrimRightText, true); }
void TTextTools::actSelectionUppercaseExecute() { transform(UpperCaseText, true); }
void TTextTools::actSelectionLowercaseExecute() { transform(LowerCaseText, true); }
// The second flag is false for the commands that leave a blank selection as it is.
void TTextTools::actSelectionSentenceCaseExecute() { transform(SentenceCase, true, false); }
void TTextTools::actSelectionTitleCaseExecute() { transform(TitleCase, true, false); }
void TTextTools::actSelectionRemoveBlankLinesExecute() { transform(RemoveBlankLines, true); }
void TTextTools::actSelectionReverseExecute() { transform(ReverseText, true, false); }
void TTextTools::actSelectionEncryptExecute() { transform(ShiftEncrypt, true, false); }
void TTextTools::actSelectionDecryptExecute() { transform(ShiftDecrypt, true, false); }

void TTextTools::actSelectionSortAscExecute()
{
    // Both directions share m_collator, set to ignore case in the constructor; only the last
    // argument differs.
    transform([this](const QString& s) { return SortLines(s, m_collator, false); }, false);
}

void TTextTools::actSelectionSortDescExecute()
{
    transform([this](const QString& s) { return SortLines(s, m_collator, true); }, false);
}

void TTextTools::numberLines(QChar separator)
{
    const QString selected = GetActiveSelText();
    // Yes counts from 0; any other answer, a closed question included, counts from 1 and still
    // numbers the lines.
    const int first = AskYesNo(m_platform.Modal, QStringLiteral("Start Counting at Zero?"), m_parent) == mrYes ? 0 : 1;
    SetActiveSelText(NumberLines(selected, first, separator));
}

void TTextTools::actSelectionNumberEquExecute() { numberLines(QLatin1Char('=')); }
void TTextTools::actSelectionNumberMinusExecute() { numberLines(QLatin1Char('-')); }
void TTextTools::actSelectionNumberNoneExecute() { numberLines(QLatin1Char(' ')); }

void TTextTools::actSelectionJumbleExecute()
{
    transform([this](const QString& s) {
        // Each run takes the next value from m_jumble.
        return JumbleText(s, m_jumble.Next());
    }, false);
}

void TTextTools::actDeleteBackwardsExecute()
{
    TEditorPage* editor = active();
    if (!editor)
        return;
    const QByteArrayView text = editor->Utf8View();
    // The range is worked out in bytes, and both its ends are turned into characters before the
    // selection moves. No range, or an empty one, leaves the text and the selection untouched.
    const std::optional<TTextRange> r =
        DeleteBackRange(text, editor->ByteFromChar(editor->SelStart()), CountsFromOne(m_pages.Shown()));
    if (!r || r->Length == 0)
        return;
    const int start = editor->CharFromByte(r->Start);
    editor->Select(start, editor->CharFromByte(r->Start + r->Length) - start);
    editor->SetSelText(QString());
}

// ---- Memo searches ------------------------------------------------------------------------------

int TTextTools::findInMemo(TEditorPage& editor, const QString& text, int start, bool matchCase)
{
    // The start comes in characters and the search runs in bytes. On success the match is selected
    // and its character position returned; on failure the result is -1, with selection and focus
    // as they were.
    const QByteArrayView bytes = editor.Utf8View();
    const TMatch m = TTextFinder(text, matchCase).Find(bytes, editor.ByteFromChar(start));
    if (!m.Found())
        return -1;
    SelectMatch(editor, m);
    editor.Widget()->setFocus();
    return editor.SelStart();
}

int TTextTools::FindInMemo(TEditorPage& editor, const QString& text, int start)
{
    return findInMemo(editor, text, start, true);
}

int TTextTools::FindInMemoNoCase(TEditorPage& editor, const QString& text, int start)
{
    return findInMemo(editor, text, start, false);
}

int TTextTools::findInRich(const QString& text, int start, bool wholeWords)
{
    if (text.isEmpty())
        return -1;
    QTextEdit* rich = m_pages.rtfEdit;
    // Without FindCaseSensitively Qt ignores case, so both rich searches match "Word" for "word",
    // whereas FindInMemo matches case.
    const QTextCursor found =
        rich->document()->find(text, start, wholeWords ? QTextDocument::FindWholeWords : QTextDocument::FindFlags());
    if (found.isNull())
        return -1;
    rich->setTextCursor(found);
    rich->setFocus();
    return found.selectionStart();
}

int TTextTools::FindInRichWord(const QString& text, int start)
{
    return findInRich(text, start, true);
}

int TTextTools::FindInRich(const QString& text, int start)
{
    return findInRich(text, start, false);
}

// ---- Find and Find Again --------------------------------------------------------------------------

void TTextTools::actSearchFindExecute()
{
    TEditorPage* editor = active();
    if (!editor)
        return;
    if (IsSourcePage(m_pages.Shown())) {
        showFindDialog(m_pages.Shown(), false);
        return;
    }
    const QString text =
        InputBox(m_platform.Modal, m_parent, QStringLiteral("Penwell"), QStringLiteral("Enter Text to Search"), QString());
    // An empty answer, which is also the default text of the box, keeps the previous FSearchText
    // for Find Again.
    if (!text.isEmpty()) {
        findOnMemoPage(*editor, text, editor->SelStart());
        FSearchText = text;
    }
    editor->Widget()->setFocus();
}

void TTextTools::actSearchFindAgainExecute()
{
    TEditorPage* editor = active();
    if (!editor)
        return;
    if (IsSourcePage(m_pages.Shown())) {
        // The search reads its text from the dialog, so the remembered text has to be put there
        // first, even though the dialog isn't opened.
        dlgFind->SetFindText(FSearchText);
        showFindDialog(m_pages.Shown(), true);
        return;
    }
    // From the end of the selection, so a match already selected is passed over.
    if (!FSearchText.isEmpty())
        findOnMemoPage(*editor, FSearchText, editor->SelStart() + editor->SelLength());
}

// The rich editor's Find takes whole words only.
void TTextTools::findOnMemoPage(TEditorPage& editor, const QString& text, int start)
{
    if (m_pages.Shown() == TEditorPages::pgRTFEditor)
        FindInRichWord(text, start);
    else
        FindInMemo(editor, text, start);
}

// Both start again from the top.
void TTextTools::showFindDialog(TEditorPages::Page page, bool runOnce)
{
    FSearchPos = 0;
    FSearchFound = false;
    // The handler is set before either branch below, since the direct run calls it and the
    // dialog's Find signal relies on it.
    m_onFind = page == TEditorPages::pgCTDEditor ? std::function<void()>([this] { dlgFindCTDFind(); })
                                                 : std::function<void()>([this] { dlgFindCodeFind(); });
    if (runOnce)
        m_onFind();
    else
        dlgFind->Execute();
}

// ---- The source editors' dialogs ------------------------------------------------------------------

void TTextTools::notFound(const QString& caption)
{
    ShowPlainMessage(m_platform.Modal, m_parent, QStringLiteral("Text was not found!"), caption, TMessageIcon::Warning);
}

// One search for both dialogs, told apart by address. It goes on from FSearchPos, so pressing Find
// again moves to the next match, and it leaves FSearchFound true only when a match has been
// selected.
void TTextTools::sourceFind(TEditorPages::Page page, TFindDialog& dialog)
{
    const bool replacing = &dialog == dlgReplace;
    TEditorPage& editor = m_pages.Editor(page);
    FSearchFound = false;
    const QString find = dialog.FindText();
    // Only the find dialog's text is remembered for Find Again; a search from the replace dialog
    // leaves it alone.
    if (!replacing)
        FSearchText = find;
    const int options = dialog.Options();
    const QByteArrayView bytes = editor.Utf8View();
    const TMatch m = TTextFinder(find, options & frMatchCase).Find(bytes, editor.ByteFromChar(std::max(0, FSearchPos)));
    if (!m.Found()) {
        // Replace All stays quiet here because sourceReplace reports the count itself, a count of
        // none included.
        if (!(replacing && (options & frReplaceAll)))
            notFound(replacing ? QStringLiteral("Replace") : QStringLiteral("Find"));
        // The next search starts from the top, so pressing Find after the last match wraps round.
        FSearchPos = 0;
        return;
    }
    editor.Widget()->setFocus();
    SelectMatch(editor, m);
    // Place and length are read back from the editor in characters, the units sourceReplace
    // compares them in. A match of 4 characters at 10 sets FSearchPos to 14.
    m_foundStart = editor.SelStart();
    m_foundLength = editor.SelLength();
    FSearchFound = true;
    FSearchPos = m_foundStart + m_foundLength;
    setModified();
}

void TTextTools::sourceReplace(TEditorPages::Page page)
{
    TEditorPage& editor = m_pages.Editor(page);
    const bool all = dlgReplace->Options() & frReplaceAll;
    const QString replacement = dlgReplace->ReplaceText();
    // Only what the search found and is still selected is replaced.
    const bool stillSelected = FSearchFound && editor.SelStart() == m_foundStart && editor.SelLength() == m_foundLength;
    // When the user has moved the selection, or nothing was found yet, the next match is searched
    // for and selected, and then replaced in the same press.
    if (!stillSelected)
        sourceFind(page, *dlgReplace);
    // The flag is taken and cleared in one go, so the same match can't count as found for a second
    // replace.
    const bool found = FSearchFound;
    FSearchFound = false;
    if (!all) {
        if (found) {
            editor.SetSelText(replacement);
            FSearchPos = editor.SelStart();   // just after the replacement
        }
        // Dropping the selection leaves the caret after the replacement, or at the old selection's
        // start when nothing was found.
        editor.Select(editor.SelStart(), 0);
        return;
    }

    // Replace All: the found occurrence and every one after it, as one edit.
    setModified();
    const QByteArray with = replacement.toUtf8();
    const QByteArrayView bytes = editor.Utf8View();
    const qsizetype selFrom = editor.ByteFromChar(editor.SelStart());
    const qsizetype selTo = editor.ByteFromChar(editor.SelStart() + editor.SelLength());
    // If nothing is found here, sourceFind has just failed and set FSearchPos to 0, so the whole
    // text is covered, including matches before the place where that search began. Otherwise the
    // search goes on behind the selected match.
    const qsizetype from = found ? selTo : editor.ByteFromChar(FSearchPos);
    const TReplacedStretch rest = ReplaceAllMatches(bytes, from, TTextFinder(dlgReplace->FindText(), dlgReplace->Options() & frMatchCase), with);
    // The selected match isn't part of the rest, so it is counted separately.
    const int count = int(found) + rest.Count;
    if (count > 0) {
        QByteArray stretch;
        qsizetype start = rest.From, end = rest.To;
        if (found) {
            start = selFrom;
            end = rest.Count ? rest.To : selTo;
            // The selected match's replacement and the untouched text up to the next match go
            // before the rest. With "aXbXc", the first X selected and Y as replacement, the
            // selection is [1, 2) and the rest is [3, 4) with "Y"; "Y" + "b" + "Y" then replaces
            // [1, 4). When no further match follows, the middle part is empty and the end is
            // selTo.
            stretch = with + bytes.sliced(selTo, (rest.Count ? rest.From : selTo) - selTo).toByteArray();
        }
        stretch += rest.Text;
        // Both ends are converted while the text is still unchanged; the edit that follows would
        // shift them.
        const int first = editor.CharFromByte(start);
        editor.Select(first, editor.CharFromByte(end) - first);
        editor.SetSelText(QString::fromUtf8(stretch));
    }
    FSearchPos = 0;
    ShowPlainMessage(m_platform.Modal, m_parent,
                     count == 0 ? QStringLiteral("No replacements made.")
                                : QString::number(count) + QStringLiteral(" replacements made."),
                     QStringLiteral("Replace"), TMessageIcon::Information);
    dlgReplace->close();
    setModified();
}

void TTextTools::dlgFindCTDFind() { sourceFind(TEditorPages::pgCTDEditor, *dlgFind); }
void TTextTools::dlgFindCodeFind() { sourceFind(TEditorPages::pgCodeEditor, *dlgFind); }
void TTextTools::dlgReplaceCTDFind() { sourceFind(TEditorPages::pgCTDEditor, *dlgReplace); }
void TTextTools::dlgReplaceCodeFind() { sourceFind(TEditorPages::pgCodeEditor, *dlgReplace); }
void TTextTools::dlgReplaceCTDReplace() { sourceReplace(TEditorPages::pgCTDEditor); }
void TTextTools::dlgReplaceCodeReplace() { sourceReplace(TEditorPages::pgCodeEditor); }

// ---- Replace ------------------------------------------------------------------------------------

void TTextTools::actSearchFindAndReplaceExecute()
{
    if (!active())
        return;
    const TEditorPages::Page page = m_pages.Shown();
    if (IsSourcePage(page)) {
        const bool ctd = page == TEditorPages::pgCTDEditor;
        // The page is captured by value, so the handlers stay with the source page the dialog was
        // opened for; the dialog closes when another page is shown.
        m_onReplaceFind = [this, ctd] { ctd ? dlgReplaceCTDFind() : dlgReplaceCodeFind(); };
        m_onReplace = [this, ctd] { ctd ? dlgReplaceCTDReplace() : dlgReplaceCodeReplace(); };
        dlgReplace->Execute();
    } else {
        memoReplace();
    }
    setModified();
}

void TTextTools::memoReplace()
{
    // The caller has checked that an editor is active, so the pointer is used without a test.
    TEditorPage& editor = *active();
    const bool rich = m_pages.Shown() == TEditorPages::pgRTFEditor;
    TfrmDLGReplace dialog(m_parent);
    TReplaceChoice choice;
    // The selected text is offered as the text to search for.
    choice.SearchText = editor.SelText();
    dialog.Load(choice);
    if (m_platform.Modal.Exec(dialog) != QDialog::Accepted)
        return;
    choice = dialog.Result();
    // An empty replacement is refused before any search, so this command can't be used to delete
    // matches.
    if (choice.ReplaceText.isEmpty()) {
        ShowWarning(m_platform.Modal, QStringLiteral("Penwell"), QStringLiteral("No text to replace with!"), m_parent);
        return;
    }
    // Without WholeDocument the work begins at the start of the selection and runs to the end of
    // the text, not just to the end of the selection.
    const int start = choice.WholeDocument ? 0 : editor.SelStart();
    const auto textNotFound = [this] {
        ShowWarning(m_platform.Modal, QStringLiteral("Penwell"), QStringLiteral("Text not found!"), m_parent);
    };

    if (rich) {
        // One edit block: every replacement keeps the formatting around it and undoes at once.
        QTextDocument* doc = m_pages.rtfEdit->document();
        const QTextDocument::FindFlags flags =
            choice.MatchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
        // An empty search text gives a null cursor and so ends in the same "not found" warning as
        // a failed search.
        QTextCursor found = choice.SearchText.isEmpty() ? QTextCursor() : doc->find(choice.SearchText, start, flags);
        if (found.isNull()) {
            textNotFound();
            return;
        }
        // This cursor changes no text; it holds the edit block open while the found cursors do the
        // work. The block must be closed on each way out, so nothing between begin and end
        // returns.
        QTextCursor block(doc);
        block.beginEditBlock();
        QTextCursor last;
        while (!found.isNull()) {
            // insertText replaces the cursor's selection and leaves the cursor behind the new
            // text. Searching on from there keeps the loop finite even when the replacement
            // contains the search text, as with "a" to "aa".
            found.insertText(choice.ReplaceText);
            last = found;
            if (!choice.ReplaceAll)
                break;
            found = doc->find(choice.SearchText, found.position(), flags);
        }
        block.endEditBlock();
        // The last cursor puts the caret behind the final replacement.
        m_pages.rtfEdit->setTextCursor(last);
        m_pages.rtfEdit->setFocus();
        return;
    }

    const TTextFinder finder(choice.SearchText, choice.MatchCase);
    const QByteArrayView bytes = editor.Utf8View();
    const qsizetype from = editor.ByteFromChar(start);
    if (!choice.ReplaceAll) {
        const TMatch m = finder.Find(bytes, from);
        if (!m.Found()) {
            textNotFound();
            return;
        }
        SelectMatch(editor, m);
        editor.SetSelText(choice.ReplaceText);
    } else {
        // Every match, continuing after each replacement, in one edit and one undo step.
        const TReplacedStretch r = ReplaceAllMatches(bytes, from, finder, choice.ReplaceText.toUtf8());
        if (r.Count == 0) {
            textNotFound();
            return;
        }
        // The stretch from the first match to the end of the last is selected as though it were
        // one match. With matches at bytes 5 to 8 and 20 to 23, From is 5 and the length 18, and
        // the text between them is already in r.Text.
        SelectMatch(editor, {r.From, r.To - r.From});
        editor.SetSelText(QString::fromUtf8(r.Text));
    }
    editor.Widget()->setFocus();
}

void TTextTools::actSearchReplaceInSelectionExecute()
{
    const QString selected = GetActiveSelText();
    TfrmDLGReplaceInSelection dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Replace in Selection"));
    if (m_platform.Modal.Exec(dialog) != QDialog::Accepted)
        return;
    const TReplaceInSelectionChoice choice = dialog.Result();
    // The dialog asks whether to ignore case and ReplaceEvery whether to match it, hence the
    // negation. Without a match the selected text is written back unchanged.
    SetActiveSelText(ReplaceEvery(selected, choice.Find, choice.Replace, !choice.IgnoreCase));
}

// ---- Go to Line ---------------------------------------------------------------------------------

void TTextTools::actToolsGotoExecute()
{
    TEditorPage* editor = active();
    if (!editor)
        return;
    const bool source = CountsFromOne(m_pages.Shown());
    int line = 0, col = 0;
    editor->CaretLineCol(line, col);
    TfrmDLGGoto dialog(m_parent);
    // CaretLineCol counts lines from 0. On the fifth line it gives 4, which a source page shows as
    // 5 and a memo as 4; the 1 added here is taken off again before the caret is set.
    dialog.seLine->setValue(line + (source ? 1 : 0));
    if (m_platform.Modal.Exec(dialog) != QDialog::Accepted)
        return;
    // A source editor keeps the caret's column; a memo goes to the start of the line.
    if (source)
        editor->SetCaretLineCol(dialog.seLine->value() - 1, col);
    else
        editor->SetCaretLineCol(dialog.seLine->value(), 0);
}

} // namespace penwell
