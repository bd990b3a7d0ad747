/*
 * Works out the goal rules from plain numbers, with no state of its own. Sums and differences are
 * taken in 64 bits and then limited, so they cannot overflow a qint32.
 */
#include "Goals.h"

#include "WordCount.h"

#include <algorithm>
#include <limits>

namespace penwell {

bool GoalAlertDue(bool reached, qint32 count, qint32 goal)
{
    // Without the test on the goal, any count would satisfy a goal of 0, which means no goal.
    return !reached && count >= goal && goal > 0 && count > 0;
}

qint32 GoalPlusThousand(qint32 goal)
{
    // 2,147,483,000 plus 1,000 is cut to 2,147,483,647.
    return qint32(std::min<qint64>(qint64(goal) + 1000, std::numeric_limits<qint32>::max()));
}

qint32 GoalMinusThousand(qint32 goal)
{
    // 400 less 1,000 is -600, which becomes 0.
    return qint32(std::max<qint64>(qint64(goal) - 1000, 0));
}

QString GoalProgressText(qint32 count, qint32 goal)
{
    const QString lines = QStringLiteral("\n\r");
    // The words left go negative once the goal is passed: 1,250 words against 1,000 show -250.
    return QStringLiteral("Current : ") + FormatThousands(count) + lines + QStringLiteral("Target : ") +
           FormatThousands(goal) + lines + QStringLiteral("Left To Do: ") +
           FormatThousands(qint32(std::clamp<qint64>(qint64(goal) - count, std::numeric_limits<qint32>::min(),
                                                     std::numeric_limits<qint32>::max())));
}

TGoalBar GoalProgressBar(qint32 count, qint32 goal)
{
    // Also guards the clamp below, which needs an upper bound that is not under 0. A count of
    // 1,250 against 1,000 gives a value of 1,000.
    if (goal < 1)
        return {1, 0};
    return {goal, std::clamp(count, 0, goal)};
}

} // namespace penwell
