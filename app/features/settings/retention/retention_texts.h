#pragma once

#include "packages/retention/retention_mode.h"
#include "packages/retention/retention_scope.h"
#include "packages/retention/retention_trace.h"

#include <QString>

namespace sorvantik {

// The six counts the texts name: a scope's, or a purge trace's.
struct RetentionCounts
{
    int classes = 0;
    int students = 0;
    int grades = 0;
    int holidays = 0;
    int schoolYears = 0;
    int untisLessons = 0;

    static RetentionCounts of(const RetentionScope& scope);
    static RetentionCounts of(const RetentionTrace& trace);
};

// "Nach N Jahren automatisch löschen", "Nach N Jahren nachfragen" or "Nie löschen".
QString retentionModeLabel(const RetentionMode& mode);
// "Nie löschen" or "Nach N Jahren", whichever kind of period.
QString retentionDurationLabel(const RetentionMode& mode);
// What the mode would delete now, for the choice dialog's preview.
QString retentionPreview(const RetentionMode& mode, const RetentionScope& scope);
// The named groups with their counts, joined with ", ".
QString retentionScopeList(const RetentionCounts& counts);
// The question before deleting.
QString retentionDeleteMessage(const RetentionScope& scope);
// The last purge: its day, the oldest year and what went.
QString retentionTraceLabel(const RetentionTrace& trace);
// When an announced purge comes, counted in whole days from today to its due day: "morgen",
// "in N Tagen", or "in den nächsten Tagen" for a day that has come or passed.
QString retentionWhenText(CalendarDay today, CalendarDay due);
// The announcement dialog's text for the scope and the `retentionWhenText`.
QString retentionAnnouncementMessage(const RetentionScope& scope, const QString& when);

}  // namespace sorvantik
