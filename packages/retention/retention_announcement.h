#pragma once

#include "packages/core/time/calendar_day.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The promise shown to the teacher that an automatic purge will happen on `dueAt`.
struct RetentionAnnouncement
{
    CalendarDay dueAt;
    // The newest eligible label at announcement time (empty when only lessons were eligible).
    QString announcedFor;
    // The mode's stored text at announcement time: "auto:" + years.
    QString mode;

    // No text, text that is no JSON, or an object without a valid "due_at" day and string
    // "announced_for" and "mode" give none; other errors pass out.
    static std::optional<RetentionAnnouncement> fromJson(const std::optional<QString>& text);
    // {"due_at","announced_for","mode"}, in this order.
    QString toJson() const;
    // For logs.
    QString toString() const;

    friend bool operator==(const RetentionAnnouncement&, const RetentionAnnouncement&) = default;
};

}  // namespace sorvantik
