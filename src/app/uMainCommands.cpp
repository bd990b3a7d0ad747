// The command handlers: short forwards to the code that owns each command.

#include "uMain.h"

#include "SpellingController.h"

#include "AboutController.h"
#include "BoilerDocuments.h"
#include "DocumentController.h"
#include "GoalController.h"
#include "ProjectController.h"
#include "RichFormatting.h"
#include "SectionedDocuments.h"
#include "Inserts.h"
#include "Markup.h"
#include "uAsk.h"
#include "uCalcDialogs.h"
#include "uDLGEditorFont.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uRibbon.h"
#include "uWarning.h"
#include "udlgGoto.h"
#include "EditorSetup.h"
#include "Highlighters.h"
#include "TextTools.h"
#include "ToolController.h"
#include "uEditorPage.h"

#include <QAction>
#include <QFontDialog>
#include <QLocale>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

#include <cstring>

using namespace penwell;

// ---- Application and view ---------------------------------------------------------------------

void TfrmMain::actApplicationExitExecute() { close(); }
// The ribbon's "Settings" button opens its menu instead; the command itself does nothing.
void TfrmMain::actApplicationSettingsExecute() {}

// The view handlers copy the action's checked state to the widget instead of flipping the widget,
// so running one twice with the same state changes nothing. The action must already carry its new
// state when the handler runs.
void TfrmMain::actViewProjectPaneExecute()
{
    // The action is looked up by its name as a string, so the compiler can't catch a mismatch;
    // renaming the action means changing the string here too.
    QAction* a = Action(QStringLiteral("actViewProjectPane"));
    pnlProject->setVisible(a->isChecked());
    // Runs on hiding as well as on showing, so the pane comes back on its first tab whichever one
    // it was left on.
    pcProject->setCurrentIndex(0);
}

void TfrmMain::actViewSearchPaneExecute()
{
    // Unlike the project pane's handler, this one leaves the pane's current page alone.
    pnlSearch->setVisible(Action(QStringLiteral("actViewSearchPane"))->isChecked());
}

void TfrmMain::actViewRibbonExecute()
{
    tbMain->setVisible(Action(QStringLiteral("actViewRibbon"))->isChecked());
}

// ---- Tools --------------------------------------------------------------------------------------

void TfrmMain::actToolsCalculatorExecute()
{
    // The dialog lives on the stack with the window as its parent: it can still be read after
    // Exec() returns, and it is destroyed on leaving the handler, before the parent could delete
    // it.
    TfrmDLGCalculator dialog(this);
    if (m_platform.Modal.Exec(dialog) != QDialog::Accepted)
        return;
    // Has to come before Value() is read, or the inserted number would leave out the pending
    // operation.
    dialog.Press(QStringLiteral("="));   // an operation still pending counts, as OK does
    SetActiveSelText(FormatCalculatorValue(dialog.Value()));
}

void TfrmMain::actToolsCalenderExecute()
{
    TfrmDLGCalendar dialog(this);
    // A default QLocale follows the application's default locale, so the inserted text differs by
    // region: US English puts the month first, UK English the day. A cancelled dialog leaves the
    // selection alone.
    if (m_platform.Modal.Exec(dialog) == QDialog::Accepted)
        SetActiveSelText(QLocale().toString(dialog.Date(), QLocale::ShortFormat));
}

// ---- Settings -----------------------------------------------------------------------------------

void TfrmMain::actSettingsFontExecute()
{
    // The chooser starts from the current font and colour. The colour is kept as a TColor, so it
    // is converted on the way in and back again below.
    const std::optional<TEditorFontChoice> chosen =
        ChooseEditorFont(m_platform.Modal, {FEditorFont, ColorFromTColor(FEditorFontColor)}, this);
    // An empty result means nothing was chosen; font and colour then stay as they are.
    if (!chosen)
        return;
    FEditorFont = chosen->Font;
    FEditorFontColor = TColorFromColor(chosen->Color);
    // Takes no arguments, so both fields have to be set before it is called.
    applyEditorFont();
}

// Only the shown memo changes now; the others take the setting at the next start.
void TfrmMain::actSettingsWordWrapExecute()
{
    // Stored before the page test, so the choice is kept even when the shown page is no memo and
    // nothing changes on screen.
    FWordWrap = Action(QStringLiteral("actSettingsWordWrap"))->isChecked();
    // The page test comes first, so Active() is dereferenced only while a memo page is shown.
    if (TEditorPages::IsMemoPage(m_pages->Shown()))
        m_pages->Active()->SetWordWrap(FWordWrap);
}

void TfrmMain::actSettingsSpellingExecute() { m_spelling->SetEnabled(Action(QStringLiteral("actSettingsSpelling"))->isChecked()); }

void TfrmMain::actSettingsAutoSaveToggleExecute()
{
    // The flag and the timer change together here; code that sets one without the other would make
    // the notice and the real behaviour disagree.
    FAutoSaveEnabled = Action(QStringLiteral("actSettingsAutoSaveToggle"))->isChecked();
    ShowTrayNotice(FAutoSaveEnabled ? QStringLiteral("Auto Save Enabled") : QStringLiteral("Auto Save Disabled"));
    // start() without an argument uses the interval already stored in the timer, so an interval
    // chosen while auto save was off takes effect now. On a running timer it begins the count
    // afresh.
    if (FAutoSaveEnabled)
        tmrAutoSave->start();
    else
        tmrAutoSave->stop();
}

// The go-to dialog doubles as a number prompt: Setup() gives it a title, a label, the range 1 to
// 360 and the current interval to start from.
void TfrmMain::actSettingsAutoSaveIntervalExecute()
{
    TfrmDLGGoto dialog(this);
    dialog.Setup(QStringLiteral("Auto Save Interval"), QStringLiteral("Interval (Mins) : "), 1, 360, FAutoSaveInterval);
    if (m_platform.Modal.Exec(dialog) != QDialog::Accepted)
        return;
    // The field holds minutes while the timer counts milliseconds: 10 becomes 600000 below. The
    // upper limit of 360 gives 21600000, well within an int.
    FAutoSaveInterval = dialog.seLine->value();
    // Read before the interval changes and honoured after it, so choosing an interval while auto
    // save is off doesn't switch it on.
    const bool running = tmrAutoSave->isActive();
    tmrAutoSave->setInterval(FAutoSaveInterval * 60000);   // restarts the count when running
    if (!running)
        tmrAutoSave->stop();
}

// ---- Word count goal ----------------------------------------------------------------------------

void TfrmMain::actWordCountSetTargetExecute() { m_goals->actWordCountSetTargetExecute(); }
void TfrmMain::actWordCountAdd1000Execute() { m_goals->actWordCountAdd1000Execute(); }
void TfrmMain::actWordCountSubtract1000Execute() { m_goals->actWordCountSubtract1000Execute(); }
void TfrmMain::actWordCountViewProgressExecute() { m_goals->actWordCountViewProgressExecute(); }
void TfrmMain::actWordCountAlertOptionsExecute() { m_goals->actWordCountAlertOptionsExecute(); }

// ---- Edit: the clipboard on the shown editor ----------------------------------------------------

void TfrmMain::actEditCutExecute()
{
    // Active() gives null when the shown page has no editor to act on, and the command then does
    // nothing. The copy, paste and select-all handlers below make the same test.
    if (TEditorPage* p = m_pages->Active())
        p->Cut();
}

void TfrmMain::actEditCopyExecute()
{
    if (TEditorPage* p = m_pages->Active())
        p->Copy();
}

void TfrmMain::actEditPasteExecute()
{
    if (TEditorPage* p = m_pages->Active())
        p->Paste();
}

void TfrmMain::actSelectAllExecute()
{
    if (TEditorPage* p = m_pages->Active())
        p->SelectAll();
}

// ---- File commands: the document controller owns them -------------------------------------------

#define PENWELL_DOCUMENT_COMMAND(name) void TfrmMain::name##Execute() { m_documents->name##Execute(); }
// The macro pastes Execute onto the name on both sides: this line defines
// actFileNewTextDocumentExecute() and calls the method of that name on m_documents. A new command
// therefore needs a declaration in the window class, a method without parameters in the controller
// and one line here.
PENWELL_DOCUMENT_COMMAND(actFileNewTextDocument)
PENWELL_DOCUMENT_COMMAND(actFileNewRTFDocument)
PENWELL_DOCUMENT_COMMAND(actFileNewPenwellDocument)
PENWELL_DOCUMENT_COMMAND(actFileNewPenwellRichDocument)
PENWELL_DOCUMENT_COMMAND(actFileNewCTDDocument)
PENWELL_DOCUMENT_COMMAND(actFileNewSourceCodeDocument)
PENWELL_DOCUMENT_COMMAND(actFileNewBoilerPlate)
PENWELL_DOCUMENT_COMMAND(actFileOpen)
PENWELL_DOCUMENT_COMMAND(actFileSave)
PENWELL_DOCUMENT_COMMAND(actFileSaveAs)
PENWELL_DOCUMENT_COMMAND(actFileExport)
PENWELL_DOCUMENT_COMMAND(actFileProperties)
PENWELL_DOCUMENT_COMMAND(actFileReopenWithEncoding)
PENWELL_DOCUMENT_COMMAND(actFileSaveWithEncoding)
#undef PENWELL_DOCUMENT_COMMAND
void TfrmMain::actFileLineEndsLFExecute() { m_documents->actFileLineEndsExecute(penwell::TLineEnd::LF); }
// The three line-end commands share one controller method that takes the line end as an argument,
// so they can't use the macro above, which passes none.
void TfrmMain::actFileLineEndsCRLFExecute() { m_documents->actFileLineEndsExecute(penwell::TLineEnd::CRLF); }
void TfrmMain::actFileLineEndsCRExecute() { m_documents->actFileLineEndsExecute(penwell::TLineEnd::CR); }

// ---- Text tools: the selection, find and replace commands --------------------------------------

#define PENWELL_TEXT_COMMAND(name) void TfrmMain::name##Execute() { m_textTools->name##Execute(); }
// Same scheme as the document commands, with m_textTools as the target. A misspelt name stops the
// build, since both the window and the controller must have the method.
PENWELL_TEXT_COMMAND(actSelectNone)
PENWELL_TEXT_COMMAND(actSelectionDelete)
PENWELL_TEXT_COMMAND(actSelectionTrimLeft)
PENWELL_TEXT_COMMAND(actSelectionTrimAll)
PENWELL_TEXT_COMMAND(actSelectionTrimRight)
PENWELL_TEXT_COMMAND(actSelectionUppercase)
PENWELL_TEXT_COMMAND(actSelectionLowercase)
PENWELL_TEXT_COMMAND(actSelectionSentenceCase)
PENWELL_TEXT_COMMAND(actSelectionTitleCase)
PENWELL_TEXT_COMMAND(actSelectionSortAsc)
PENWELL_TEXT_COMMAND(actSelectionSortDesc)
PENWELL_TEXT_COMMAND(actSelectionNumberEqu)
PENWELL_TEXT_COMMAND(actSelectionNumberMinus)
PENWELL_TEXT_COMMAND(actSelectionNumberNone)
PENWELL_TEXT_COMMAND(actSelectionRemoveBlankLines)
PENWELL_TEXT_COMMAND(actSelectionReverse)
PENWELL_TEXT_COMMAND(actSelectionJumble)
PENWELL_TEXT_COMMAND(actSelectionEncrypt)
PENWELL_TEXT_COMMAND(actSelectionDecrypt)
PENWELL_TEXT_COMMAND(actDeleteBackwards)
PENWELL_TEXT_COMMAND(actSearchFind)
PENWELL_TEXT_COMMAND(actSearchFindAgain)
PENWELL_TEXT_COMMAND(actSearchFindAndReplace)
PENWELL_TEXT_COMMAND(actSearchReplaceInSelection)
PENWELL_TEXT_COMMAND(actToolsGoto)
#undef PENWELL_TEXT_COMMAND

// ---- Highlighter commands share one handler ----------------------------------------------------

#define PENWELL_HIGHLIGHTER(name, tag) void TfrmMain::name##Execute() { m_documents->actHighlighterExecute(tag); }
PENWELL_HIGHLIGHTER(actHighlighterClear, -1)
PENWELL_HIGHLIGHTER(actHighCTD, 1)
PENWELL_HIGHLIGHTER(actHighC, 2)
PENWELL_HIGHLIGHTER(actHighCS, 3)
PENWELL_HIGHLIGHTER(actHighInno, 4)
PENWELL_HIGHLIGHTER(actHighLUA, 5)
PENWELL_HIGHLIGHTER(actHighPas, 6)
PENWELL_HIGHLIGHTER(actHighFreePas, 7)
PENWELL_HIGHLIGHTER(actHighBat, 8)
PENWELL_HIGHLIGHTER(actHighCPP, 9)
PENWELL_HIGHLIGHTER(actHighINI, 10)
PENWELL_HIGHLIGHTER(actHighWren, 11)
PENWELL_HIGHLIGHTER(actHighPasScript, 12)
PENWELL_HIGHLIGHTER(actHighXML, 13)
PENWELL_HIGHLIGHTER(actHighHTML, 14)
#undef PENWELL_HIGHLIGHTER

// ---- Projects -----------------------------------------------------------------------------------

void TfrmMain::LoadProject(const QString& path) { m_projects->LoadProject(path); }
// Hands the controller's answer back unchanged, so its meaning is settled there and not in the
// window.
bool TfrmMain::CheckProjectModified() { return m_projects->CheckProjectModified(); }
// Both names come from one token, so a command can't be tied to a differently named method. One
// that needs an argument has to be written out, as actFolioExternalEditExecute() is.
#define PENWELL_PROJECT_COMMAND(name) void TfrmMain::name##Execute() { m_projects->name##Execute(); }
PENWELL_PROJECT_COMMAND(actProjectNew)
PENWELL_PROJECT_COMMAND(actProjectOpen)
PENWELL_PROJECT_COMMAND(actProjectSave)
PENWELL_PROJECT_COMMAND(actProjectSaveAs)
PENWELL_PROJECT_COMMAND(actProjectAdd)
PENWELL_PROJECT_COMMAND(actProjectEdit)
PENWELL_PROJECT_COMMAND(actProjectDelete)
PENWELL_PROJECT_COMMAND(actProjectProperties)
PENWELL_PROJECT_COMMAND(actProjectNewFolio)
PENWELL_PROJECT_COMMAND(actProjectFolioProperties)
#undef PENWELL_PROJECT_COMMAND

// ---- Sectioned and boilerplate documents ----------------------------------------------------

#define PENWELL_SECTIONED_COMMAND(name) void TfrmMain::name##Execute() { m_documents->Sectioned().name##Execute(); }
PENWELL_SECTIONED_COMMAND(actCTDAddSection)
PENWELL_SECTIONED_COMMAND(actCTDEditSection)
PENWELL_SECTIONED_COMMAND(actCTDDeleteSection)
PENWELL_SECTIONED_COMMAND(actSectionMoveUp)
PENWELL_SECTIONED_COMMAND(actSectionMoveDown)
#define PENWELL_BOILER_COMMAND(name) void TfrmMain::name##Execute() { m_documents->Boiler().name##Execute(); }
PENWELL_BOILER_COMMAND(actBoilerAdd)
PENWELL_BOILER_COMMAND(actBoilerDelete)
PENWELL_BOILER_COMMAND(actBoilerSave)

// ---- Inserts, the spelling check and the web look-ups ----------------------------------------

#define PENWELL_INSERT_COMMAND(name) void TfrmMain::name##Execute() { m_inserts->name##Execute(); }
PENWELL_INSERT_COMMAND(actSearchWikipedia)
PENWELL_INSERT_COMMAND(actSearchGoogle)
PENWELL_INSERT_COMMAND(actSearchGoogleImages)
PENWELL_INSERT_COMMAND(actSelectionCheckWord)
PENWELL_INSERT_COMMAND(actInsertCurrentUser)
PENWELL_INSERT_COMMAND(actInsertComputerName)
PENWELL_INSERT_COMMAND(actInsertDateTime)
PENWELL_INSERT_COMMAND(actInsertDate)
PENWELL_INSERT_COMMAND(actInsertTime)
PENWELL_INSERT_COMMAND(actInsertFolder)
PENWELL_INSERT_COMMAND(actInsertFilename)
PENWELL_INSERT_COMMAND(actInsertFromFile)

// ---- Rich text formatting ----------------------------------------------------------------------

#define PENWELL_FORMAT_COMMAND(name) void TfrmMain::name##Execute() { m_formatting->name##Execute(); }
PENWELL_FORMAT_COMMAND(actFormattingBold)
PENWELL_FORMAT_COMMAND(actFormattingItalic)
PENWELL_FORMAT_COMMAND(actFormattingUnderline)
PENWELL_FORMAT_COMMAND(actFormattingAlignLeft)
PENWELL_FORMAT_COMMAND(actFormattingAlignCenter)
PENWELL_FORMAT_COMMAND(actFormattingAlignRight)
PENWELL_FORMAT_COMMAND(actFormattingAlignJustify)
PENWELL_FORMAT_COMMAND(actFormattingFontSizeUp)
PENWELL_FORMAT_COMMAND(actFormattingFontSizeDown)
PENWELL_FORMAT_COMMAND(actFormattingSetFont)
PENWELL_FORMAT_COMMAND(actFormattingBullets)
PENWELL_FORMAT_COMMAND(actFormattingNumbers)

// ---- Bracket markup ---------------------------------------------------------------------------

// On the plain and section pages the tags go round the selection; elsewhere a character tag
// is the rich text's own formatting command and a heading does nothing.
void TfrmMain::MarkupCommand(const char* action)
{
    // The result is dereferenced on the next line without a test, so each action name passed in
    // must have an entry in the tag table.
    const TMarkupTag* tag = MarkupTagOf(QLatin1String(action));
    // The order of the two tests matters. ApplyMarkup() does the work and reports whether it did;
    // were the group tested first, a heading would end the condition early and never be marked up.
    if (ApplyMarkup(*m_pages, *m_textTools, *tag) || tag->Group != TMarkupGroup::Character)
        return;
    // Cuts the 8 characters of "actFolio" and puts the other prefix in front: actFolioBold becomes
    // actFormattingBold. Going through trigger() rather than calling the handler lets the action
    // update its own checked state and do nothing while it is disabled.
    Action(QStringLiteral("actFormatting") + QLatin1String(action).mid(int(std::strlen("actFolio"))))->trigger();
}

// #name passes the action's name without Execute, which is the form that both the tag lookup and
// the prefix cut in MarkupCommand() work on.
#define PENWELL_MARKUP_COMMAND(name) void TfrmMain::name##Execute() { MarkupCommand(#name); }
// Each name in this list begins with actFolio, as it must: MarkupCommand() drops that many
// characters without checking what they are.
PENWELL_MARKUP_COMMAND(actFolioBold)
PENWELL_MARKUP_COMMAND(actFolioItalic)
PENWELL_MARKUP_COMMAND(actFolioUnderline)
PENWELL_MARKUP_COMMAND(actFolioAlignLeft)
PENWELL_MARKUP_COMMAND(actFolioAlignCenter)
PENWELL_MARKUP_COMMAND(actFolioAlignRight)
PENWELL_MARKUP_COMMAND(actFolioTitle)
PENWELL_MARKUP_COMMAND(actFolioScene)
PENWELL_MARKUP_COMMAND(actFolioH1)
PENWELL_MARKUP_COMMAND(actFolioH2)
PENWELL_MARKUP_COMMAND(actFolioH3)
PENWELL_MARKUP_COMMAND(actFolioH4)
PENWELL_MARKUP_COMMAND(actFolioSpeech)
PENWELL_MARKUP_COMMAND(actFolioThought)

void TfrmMain::actToolsCustomizeExecute() { m_tools->actToolsCustomizeExecute(); }
void TfrmMain::actHelpAboutExecute() { m_about->actHelpAboutExecute(); }
void TfrmMain::actHelpAboutWrenExecute() { m_about->actHelpAboutWrenExecute(); }

// The program's path is passed at each call, so one newly picked in actSettingsProofEXEExecute()
// is used from the next external edit on.
void TfrmMain::actFolioExternalEditExecute() { m_projects->actFolioExternalEditExecute(FProofEXE); }

// The font is applied after the theme so that the user's own font and colour have the last word
// over whatever the theme sets.
#define PENWELL_THEME_COMMAND(name) \
    void TfrmMain::actSettingsTheme##name##Execute() \
    { \
        applyTheme(QStringLiteral(#name)); \
        applyEditorFont(); \
    }
// The argument serves twice: System gives the method actSettingsThemeSystemExecute() and the theme
// name "System" passed to applyTheme(), so its spelling must suit both.
PENWELL_THEME_COMMAND(System)
PENWELL_THEME_COMMAND(Light)
PENWELL_THEME_COMMAND(Dark)
#undef PENWELL_THEME_COMMAND

// Programs carry no extension here: any file may be chosen; running it tells whether it is one.
void TfrmMain::actSettingsProofEXEExecute()
{
    TFileDialogOptions o;
    o.Title = QStringLiteral("Set External Proofing EXE...");
    o.Filter = QStringLiteral("Application Files|*");
    // A cancelled dialog gives an empty string, which keeps the former program. This command can
    // thus replace the program but not clear it.
    const QString program = PromptOpenFile(m_platform.Modal, this, o);
    if (!program.isEmpty())
        FProofEXE = program;
}
