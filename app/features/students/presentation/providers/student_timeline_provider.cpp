/*
 * Builds a pupil's history from three separate sources and groups it by day. timelineOf() watches
 * the sources and settings, waits until all three lists are there, and hands them to
 * composeTimeline(), which does the filtering, sorting and grouping without touching any provider.
 * The provider at the end ties timelineOf() to a key of school year and pupil.
 */
#include "app/features/students/presentation/providers/student_timeline_provider.h"

#include "app/core/school_year/providers.h"
#include "app/core/school_year/semester_filter.h"
#include "app/core/utils/async_join.h"
#include "app/features/grades/providers.h"
#include "app/features/students/providers.h"
#include "packages/core/insertion_ordered_map.h"

#include <algorithm>

namespace sorvantik {

namespace {

AsyncValue<QList<TimelineDayUIModel>> timelineOf(Ref& ref, const StudentTimelineKey& key)
{
    using Days = QList<TimelineDayUIModel>;
    // Everything is watched before the first return, so a change in any of these is noticed even
    // while the result is still loading or failed.
    const auto grades = ref.watch(studentGradesProvider(key.studentId));
    const auto markers = ref.watch(eventsForStudentProvider(key.studentId));
    const auto statuses = ref.watch(statusesForStudentProvider(key.studentId));
    const int semesterFilter = ref.watch(semesterFilterProvider);
    const SchoolYearConfigSet years = ref.watch(schoolYearConfigProvider);
    // Past this gate all three lists have values, which the dereferences of valueOrNull() below
    // rely on.
    if (const auto held = joinAsyncGate({gate(grades), gate(markers), gate(statuses)})) {
        return held->hasError() ? AsyncValue<Days>::error(held->error(), held->stackTrace())
                                : AsyncValue<Days>::loading();
    }
    // An exception from reading the year's label or from composing becomes an error value instead
    // of leaving the provider.
    try {
        const SchoolYear year = years.of(key.schoolYear);
        return AsyncValue<Days>::data(composeTimeline(*grades.valueOrNull(), *markers.valueOrNull(),
                                                      *statuses.valueOrNull(), semesterFilter, year));
    } catch (...) {
        return AsyncValue<Days>::error(std::current_exception(), StackTrace::current(1));
    }
}

}  // namespace

QList<TimelineDayUIModel> composeTimeline(const QList<GradeUIModel>& grades, const QList<StudentEventUIModel>& markers,
                                          const QList<DailyStudentStatusEntity>& statuses, int semesterFilter,
                                          const SchoolYear& year)
{
    // Only 1 and 2 filter; any other number shows the whole list.
    const bool filtered = semesterFilter == 1 || semesterFilter == 2;
    const auto inSemester = [&](CalendarDay day) { return !filtered || year.semesterOf(day) == semesterFilter; };

    QList<TimelineEntryUIModel> entries;
    for (const GradeUIModel& grade : grades) {
        // A grade is asked for its own semester, while markers and statuses are placed by their
        // date through inSemester.
        if (filtered && grade.semesterIn(year.config) != semesterFilter) {
            continue;
        }
        // An entry with neither a value nor a note has nothing to show and is left out.
        if (grade.value() || grade.entity().hasNote()) {
            entries.append(TimelineEntryUIModel(GradeTimelineEntry{grade.entity()}));
        }
    }
    for (const StudentEventUIModel& marker : markers) {
        if (inSemester(marker.event.date)) {
            entries.append(TimelineEntryUIModel(EventTimelineEntry{marker}));
        }
    }
    for (const DailyStudentStatusEntity& status : statuses) {
        // A status without an absence type is no absence or lateness, so it gets no row.
        if (status.absenceType && inSemester(status.date)) {
            entries.append(TimelineEntryUIModel(DailyStudentStatusTimelineEntry{status}));
        }
    }
    // Stable: a day keeps grades, markers, absences in this order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TimelineEntryUIModel& a, const TimelineEntryUIModel& b) { return a.date() > b.date(); });

    // Keeps the order in which days are first met. As the entries are already sorted, entries of
    // the 5th, 5th and 3rd become two groups, the 5th with two entries and then the 3rd.
    InsertionOrderedMap<CalendarDay, QList<TimelineEntryUIModel>> byDay;
    for (const TimelineEntryUIModel& entry : entries) {
        byDay[entry.date()].append(entry);
    }
    QList<TimelineDayUIModel> days;
    days.reserve(byDay.size());
    for (const auto& [date, dayEntries] : byDay) {
        days.append(TimelineDayUIModel{date, dayEntries});
    }
    return days;
}

const Family<Provider<AsyncValue<QList<TimelineDayUIModel>>>, StudentTimelineKey>
    studentTimelineProvider(QStringLiteral("studentTimelineProvider"), &timelineOf, Lifetime::autoDispose);

}  // namespace sorvantik
