/*
 * Picks one retention step purely from the facts passed in; it reads no clock and stores nothing.
 * An empty scope or NeverDelete ends it first, the asking mode comes next, and what remains is the
 * automatic mode.
 */
#include "packages/retention/retention_plan.h"

namespace sorvantik {

QString RetentionPlan::autoModeText(int years)
{
    return QStringLiteral("auto:") + QString::number(years);
}

RetentionAction RetentionPlan::decide(const std::optional<RetentionAnnouncement>& announcement,
                                      const RetentionMode& mode, const RetentionScope& scope,
                                      const std::optional<CalendarDay>& lastServerDay, bool snoozed, CalendarDay today)
{
    if (std::holds_alternative<NeverDelete>(mode) || scope.isEmpty()) {
        return RetentionIdle{};
    }
    if (std::holds_alternative<AskAfterYears>(mode)) {
        if (snoozed) {
            return RetentionIdle{};
        }
        return RetentionAsk{scope};
    }
    const QString modeText = autoModeText(std::get<AutoAfterYears>(mode).years);
    const QString newest = scope.newestYear();
    // A newer eligible year or a change from "auto:3" to "auto:6" makes the old announcement void
    // and starts a new 14-day wait.
    if (announcement && announcement->announcedFor == newest && announcement->mode == modeText) {
        // With a due day of 15 March, today 20 March and the last server day 10 March, the result
        // is still a reminder.
        if (today >= announcement->dueAt && lastServerDay && *lastServerDay >= announcement->dueAt) {
            return RetentionPurge{scope};
        }
        return RetentionRemind{scope, *announcement};
    }
    return RetentionAnnounce{scope, RetentionAnnouncement{today.addDays(14), newest, modeText}};
}

}  // namespace sorvantik
