/*
 * Counts the words of the shown editor, compares them with the goal and gives the chosen alerts
 * once per goal. Recount must run before CheckGoal, which reads the stored FWordCount and does not
 * count for itself. FGoalReached blocks further alerts until GoalReplaced clears it, which happens
 * when a document is opened or reset, a goal is read, or a goal command runs. The document
 * controller reads and supplies the goal through two callbacks set up in the constructor.
 */
#include "GoalController.h"

#include "DocumentController.h"
#include "DocumentKinds.h"
#include "Goals.h"
#include "SettingsFile.h"
#include "uBigIni.h"
#include "uDLGAlertOptions.h"
#include "uDLGWCProgress.h"
#include "uDLGWordCountTarget.h"
#include "uDesktop.h"
#include "uModal.h"
#include "uSystem.h"
#include "uWarning.h"

#include <QFileInfo>
#include <QSpinBox>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace penwell {

namespace {

const QString kCaption = QStringLiteral("Penwell");
const QString kGoalReached = QStringLiteral("You have reached your goal!");

} // namespace

TGoalController::TGoalController(TPlatform& platform, QWidget* window, TEditorPages& pages,
                                 TDocumentController& documents, TSettingsFile& settings)
    : QObject(window), m_platform(platform), m_window(window), m_pages(pages), m_docs(documents),
      m_settings(settings)
{
    FGoalSound = DefaultGoalSound();
    connect(&m_docs, &TDocumentController::DocumentOpened, this, &TGoalController::GoalReplaced);
    connect(&m_docs, &TDocumentController::DocumentReset, this, &TGoalController::GoalReplaced);
    // Assigns the fields directly and not through setGoal, so that reading a goal does not mark
    // the document as modified. Both callbacks capture this, so they must not be called once this
    // controller is gone.
    m_docs.OnWordGoalRead = [this](qint32 goal, qint32 count) {
        FWordGoal = goal;
        FWordCount = count;
        GoalReplaced();
    };
    // Gives the count as last stored; it does not trigger a new one.
    m_docs.OnWordGoalWanted = [this](qint32& goal, qint32& count) {
        goal = FWordGoal;
        count = FWordCount;
    };
}

QString TGoalController::DefaultGoalSound()
{
    return DataFileBesideExecutable(QStringLiteral(".wav"));
}

qint32 TGoalController::CountWords()
{
    TEditorPage* editor = m_pages.Active();
    // Leaves before Shown() is used as an index into the per-page arrays.
    if (!editor)
        return 0;
    const int page = m_pages.Shown();
    TLineWordCounter& counter = m_counters[page];
    const auto line = [editor](int i) { return editor->LineText(i); };
    int first = 0, last = 0, delta = 0;
    const bool changed = editor->TakeChangedLines(first, last, delta);
    // The first count of a page reads all its lines. After that the flag stays set and only
    // changed ranges are read, unless Update finds a range that does not fit its old line count
    // and resets itself.
    if (!m_counted[page]) {
        counter.Reset(editor->LineCount(), line);
        m_counted[page] = true;
    } else if (changed) {
        counter.Update(first, last, editor->LineCount(), line);
    }
    // The total is 64-bit and the goal fields are 32-bit, so a larger total is capped and cannot
    // wrap to a negative count.
    return qint32(std::min<qint64>(counter.Total(), std::numeric_limits<qint32>::max()));
}

void TGoalController::CheckGoal()
{
    const bool minimised = m_window && m_window->isMinimized();
    // With a goal of 1,000, a count of 1,003 alerts on this call and sets the flag. Cutting the
    // text to 990 and writing on past 1,000 gives no second alert, because falling below the goal
    // does not clear it.
    if (GoalAlertDue(FGoalReached, FWordCount, FWordGoal)) {
        FGoalReached = true;   // before any signal: each goal alerts once
        if (FShowNotificationOnGoal)
            m_platform.Tray.Notice(kCaption, kGoalReached);
        if (FPlaySoundOnGoal && QFileInfo::exists(FGoalSound))
            PlaySoundFile(FGoalSound);
        // Only noted here, since the tray notice and the sound work while the window is minimised
        // but the message has to wait.
        if (FShowAlertOnGoal)
            m_messagePending = true;
    }
    // A message put up over a minimised window is one nobody sees, and it holds the refresh
    // until it is answered: it waits until the window is back.
    if (m_messagePending && !minimised) {
        // Cleared before the message opens, so that a check running while it is up finds nothing
        // pending and does not open another.
        m_messagePending = false;
        showGoalMessage();
    }
}

void TGoalController::showGoalMessage()
{
    ShowWarning(m_platform.Modal, kCaption, kGoalReached, m_window);
}

void TGoalController::GoalReplaced()
{
    // Clearing the flag lets the new goal alert. A message still waiting for the window to come
    // back belongs to the old goal, so it is dropped as well.
    FGoalReached = false;
    m_messagePending = false;
}

void TGoalController::setGoal(qint32 goal)
{
    // Must be compared before FWordGoal is overwritten. Subtracting from a goal of 0 gives 0
    // again, so the document stays unmodified, though the alert is still armed again below.
    if (goal != FWordGoal) {
        // A Penwell text document keeps its goal: a changed goal is a change to save.
        const bool stored = ExtractExtension(m_docs.FFileName) == QLatin1String(".wrentxt") ||
                            m_pages.Shown() == TEditorPages::pgWrenText;
        if (stored)
            m_docs.FModified = true;
    }
    FWordGoal = goal;
    GoalReplaced();
}

void TGoalController::PlaySoundFile(const QString& path)
{
    if (QFileInfo::exists(path))
        m_platform.Sound.PlayWav(path);
}

bool TGoalController::AskWordTarget(qint32 initial, qint32& value)
{
    TfrmDLGWordCountSetTarget dialog(m_window);
    dialog.seTarget->setValue(std::max(initial, 0));
    // On Cancel `value` is left untouched, so callers must check the result before using it.
    if (m_platform.Modal.Exec(dialog) != QDialog::Accepted)
        return false;
    value = std::max(dialog.seTarget->value(), 0);
    return true;
}

void TGoalController::actWordCountSetTargetExecute()
{
    qint32 value = 0;
    // Without a goal the prompt starts from the present count: a text of 2,350 words offers 2,350.
    if (AskWordTarget(FWordGoal != 0 ? FWordGoal : CountWords(), value))
        setGoal(value);
    // Runs after Cancel too, so a goal already reached can alert again at the next check.
    GoalReplaced();
}

void TGoalController::actWordCountAdd1000Execute()
{
    setGoal(GoalPlusThousand(FWordGoal));
}

void TGoalController::actWordCountSubtract1000Execute()
{
    setGoal(GoalMinusThousand(FWordGoal));
}

void TGoalController::actWordCountViewProgressExecute()
{
    TfrmDLGWCProgress dialog(m_window);
    dialog.SetProgress(FWordCount, FWordGoal);
    m_platform.Modal.Exec(dialog);
}

TGoalAlertOptions TGoalController::AlertOptions() const
{
    // The order must match the fields of TGoalAlertOptions. The first three are all bool, so a
    // swap would compile without complaint.
    return {FShowAlertOnGoal, FShowNotificationOnGoal, FPlaySoundOnGoal, FGoalSound};
}

// Changes only the fields in memory; the command below is what writes them to the settings file.
void TGoalController::SetAlertOptions(const TGoalAlertOptions& options)
{
    FShowAlertOnGoal = options.ShowAlert;
    FShowNotificationOnGoal = options.ShowNotification;
    FPlaySoundOnGoal = options.PlaySound;
    FGoalSound = options.Sound;
}

void TGoalController::actWordCountAlertOptionsExecute()
{
    TfrmDLGAlertOptions dialog(m_platform.Modal, m_platform.Sound, DefaultGoalSound(), m_window);
    dialog.Load(AlertOptions());
    if (m_platform.Modal.Exec(dialog) != QDialog::Accepted)
        return;
    // Comes before the write because the lambda saves the fields, not the dialog's result. Cancel
    // has already returned, leaving both fields and file alone.
    SetAlertOptions(dialog.Result());
    m_settings.Use([this](TBigIniFile& ini) {
        const QString section = QStringLiteral("Penwell");
        ini.WriteString(section, QStringLiteral("GoalSound"), FGoalSound);
        ini.WriteBool(section, QStringLiteral("PlaySoundOnGoal"), FPlaySoundOnGoal);
        ini.WriteBool(section, QStringLiteral("ShowNotificationOnGoal"), FShowNotificationOnGoal);
        ini.WriteBool(section, QStringLiteral("ShowAlertOnGoal"), FShowAlertOnGoal);
    });
}

} // namespace penwell
