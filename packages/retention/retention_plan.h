#pragma once

#include "packages/retention/retention_action.h"
#include "packages/retention/retention_mode.h"

#include <optional>

namespace sorvantik {

class RetentionPlan
{
public:
    // The one action for these facts. An automatic purge needs both: its due day has come on
    // this device, and the device has exchanged data with the server on or after that day.
    static RetentionAction decide(const std::optional<RetentionAnnouncement>& announcement, const RetentionMode& mode,
                                  const RetentionScope& scope, const std::optional<CalendarDay>& lastServerDay,
                                  bool snoozed, CalendarDay today);

    // "auto:" + years.
    static QString autoModeText(int years);
};

}  // namespace sorvantik
