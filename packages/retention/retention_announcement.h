#pragma once

#include "packages/core/calendar_day.h"

#include <QString>

namespace sorvantik {

// The promise shown to the teacher that an automatic purge will happen on `dueAt`.
struct RetentionAnnouncement
{
    CalendarDay dueAt;
    // The newest eligible label at announcement time (empty when only lessons were eligible).
    QString announcedFor;
    // The mode's stored text at announcement time: "auto:" + years.
    QString mode;

    friend bool operator==(const RetentionAnnouncement&, const RetentionAnnouncement&) = default;
};

}  // namespace sorvantik
