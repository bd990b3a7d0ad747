#pragma once

// The word-count goal: the live count of the shown editor, the goal and whether it has been
// reached, the alert options, the check the refresh tick runs and the "Word Count" commands.

#include "EditorPages.h"
#include "WordCount.h"
#include "uDLGAlertOptions.h"

#include <QObject>
#include <QString>

#include <array>

class QWidget;

namespace penwell {

class TDocumentController;
class TSettingsFile;
struct TPlatform;

class TGoalController : public QObject {
    Q_OBJECT
public:
    // `window` parents the dialogs; while it is minimised the goal message waits for it.
    TGoalController(TPlatform& platform, QWidget* window, TEditorPages& pages, TDocumentController& documents,
                    TSettingsFile& settings);

    qint32 FWordCount = 0;
    qint32 FWordGoal = 0;   // 0 or less: no goal
    bool FGoalReached = false;
    QString FGoalSound;
    bool FPlaySoundOnGoal = true, FShowAlertOnGoal = true, FShowNotificationOnGoal = true;

    // The words of the shown editor; only the lines changed since the last count are read.
    qint32 CountWords();
    // The tick's part: recounts into FWordCount, then gives the alerts when the goal is first reached.
    void Recount() { FWordCount = CountWords(); }
    void CheckGoal();
    // A goal read from a document or a chapter replaces the last one: it alerts again.
    void GoalReplaced();

    // The program's own sound: the executable's path with ".wav".
    static QString DefaultGoalSound();
    // Starts the sound and returns at once; a file that is not there plays nothing.
    void PlaySoundFile(const QString& path);
    // The target prompt; true on OK, with the chosen goal in `value`.
    bool AskWordTarget(qint32 initial, qint32& value);

    void actWordCountSetTargetExecute();
    void actWordCountAdd1000Execute();
    void actWordCountSubtract1000Execute();
    void actWordCountViewProgressExecute();
    void actWordCountAlertOptionsExecute();

    TGoalAlertOptions AlertOptions() const;
    void SetAlertOptions(const TGoalAlertOptions& options);

private:
    void setGoal(qint32 goal);
    void showGoalMessage();

    TPlatform& m_platform;
    QWidget* m_window;
    TEditorPages& m_pages;
    TDocumentController& m_docs;
    TSettingsFile& m_settings;
    // The message of a goal reached while the window was minimised, shown once it is back.
    bool m_messagePending = false;
    // One per editor page, so that switching pages never recounts a whole text.
    std::array<TLineWordCounter, TEditorPages::kPageCount> m_counters;
    std::array<bool, TEditorPages::kPageCount> m_counted {};
};

} // namespace penwell
