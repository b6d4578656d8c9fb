#pragma once

#include "packages/core/time/calendar_day.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The record of the last purge, a synchronised setting ("retention_last_purge"). Its counts are
// field for field those of RetentionScope.
struct RetentionTrace
{
    CalendarDay at = CalendarDay::fromEpochDays(0);
    QString oldestYear;
    int classes = 0;
    int students = 0;
    int grades = 0;
    int holidays = 0;
    int schoolYears = 0;
    int untisLessons = 0;

    // None for no text, text that is no JSON, a value that is no object or an "at" that is no
    // "YYYY-MM-DD" day; a missing or mistyped oldest year is empty, a missing count 0.
    static std::optional<RetentionTrace> fromJson(const std::optional<QString>& text);
    // The eight keys in their fixed order, the counts as integers.
    QString toJson() const;

    friend bool operator==(const RetentionTrace&, const RetentionTrace&) = default;
};

}  // namespace sorvantik
