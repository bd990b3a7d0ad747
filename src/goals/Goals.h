#pragma once

// The goal rules without a window: when the alerts are due, the 1,000 steps, and what the
// progress dialog shows.

#include <QString>

namespace penwell {

// True when the alerts are due now (the caller then sets the reached flag).
bool GoalAlertDue(bool reached, qint32 count, qint32 goal);

// The goal raised or lowered by 1,000: never above the largest goal, never below 0.
qint32 GoalPlusThousand(qint32 goal);
qint32 GoalMinusThousand(qint32 goal);

// The progress label: current, target and words left, on lines parted by LF then CR.
QString GoalProgressText(qint32 count, qint32 goal);

// The progress bar: 0 to Maximum, at Value. A goal passed shows a full bar and no goal an
// empty one (a bar outside its range, or with a maximum of 0, would show neither).
struct TGoalBar {
    int Maximum = 1;
    int Value = 0;
};
TGoalBar GoalProgressBar(qint32 count, qint32 goal);

} // namespace penwell
