// The grade matrix's lesson days of one class over a school year: six weekly lessons (one of them
// fortnightly), 14 holiday spans, 200 recorded days and 150 imported days. First the pure combination,
// then the provider around it with the hop to the worker and back (one source changes, the new list
// arrives on the event loop).
#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/timetable/providers.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/grades/presentation/matrix_date_calculator.h"
#include "app/features/grades/presentation/matrix_dates_provider.h"
#include "app/features/grades/presentation/student_grades_result_provider.h"
#include "app/features/grades/providers.h"
#include "app/features/students/providers.h"
#include "packages/injection/container.h"
#include "tests/support/wait_until.h"

#include <benchmark/benchmark.h>

namespace sorvantik {
namespace {

// Both ends belong to the span, which makes 365 days, since February 2025 has 28. spreadDays
// relies on that number.
const DaySpan kYear(CalendarDay::of(2024, 8, 1), CalendarDay::of(2025, 7, 31));

QList<ScheduleEntity> weeklyLessons()
{
    QList<ScheduleEntity> lessons;
    // Weekdays 1 to 5 get a weekly lesson in period 1. The sixth lesson goes to day 3 again, in
    // period 5 and every second week, so it shares its weekday with a weekly lesson.
    for (int weekday = 1; weekday <= 6; ++weekday) {
        ScheduleEntity lesson;
        lesson.id = QStringLiteral("l%1").arg(weekday);
        lesson.classId = QStringLiteral("c1");
        lesson.dayOfWeek = weekday == 6 ? 3 : weekday;
        lesson.period = weekday == 6 ? 5 : 1;
        lesson.intervalWeeks = weekday == 6 ? 2 : 1;
        lessons.append(lesson);
    }
    return lessons;
}

QList<HolidayEntity> holidaySpans()
{
    QList<HolidayEntity> holidays;
    CalendarDay start = CalendarDay::of(2024, 8, 1);
    for (int index = 0; index < 14; ++index) {
        // Both ends count, so a length of 13 is a span of 14 days and a length of 2 is one of 3
        // days; indices 0, 3, 6, 9 and 12 are the long ones. With starts 26 days apart no two
        // spans overlap, and the last one runs from 5 to 7 July 2025, still inside the year.
        const int length = index % 3 == 0 ? 13 : 2;
        holidays.append(HolidayEntity{QString::number(index), QStringLiteral("Ferien"),
                                      DaySpan(start, start.addDays(length)), QStringLiteral("24/25"),
                                      HolidaySource::manual, std::nullopt, Instant()});
        start = start.addDays(26);
    }
    return holidays;
}

QList<CalendarDay> spreadDays(int count, int step)
{
    QList<CalendarDay> days;
    for (int index = 0; index < count; ++index) {
        // The remainder keeps each day within the year. Steps 7 and 3 share no factor with 365, so
        // up to 365 days come out without a repeat, though not in date order: with step 7, index
        // 52 gives day 364 and index 53 gives day 6.
        days.append(kYear.start().addDays((index * step) % 365));
    }
    return days;
}

MatrixDateInput schoolYear()
{
    // The fields are filled by position: the 200 days become extraDays, the 150 become
    // importedDays.
    return MatrixDateInput{weeklyLessons(), holidaySpans(), spreadDays(200, 7), spreadDays(150, 3), kYear};
}

void BM_CalculateSchoolYear(benchmark::State& state)
{
    const MatrixDateInput input = schoolYear();
    qsizetype columns = 0;
    for (auto _ : state) {
        // calculate takes its input by move, so each round needs a copy of its own. Copying Qt
        // lists only shares their data until one side writes to it.
        MatrixDateInput copy = input;
        const QList<CalendarDay> days = MatrixDateCalculator::calculate(std::move(copy));
        columns = days.size();
        benchmark::DoNotOptimize(columns);
    }
    state.counters["columns"] = static_cast<double>(columns);
}
BENCHMARK(BM_CalculateSchoolYear)->Name("CalculateSchoolYear")->Unit(benchmark::kMicrosecond);

// Times the path from a changed grade list to the recomputed day list. The six sources are stream
// controllers under the test's control, the container's providers are overridden to return their
// streams, and a listener counts the finished lists.
void BM_ProviderWithWorkerHop(benchmark::State& state)
{
    const MatrixDateInput input = schoolYear();
    // The first values are added before the container listens, so each controller is made with
    // ReplayLast to give a later listener the latest value.
    StreamController<QList<ScheduleEntity>> schedules(StreamController<QList<ScheduleEntity>>::ReplayLast);
    StreamController<QList<HolidayEntity>> holidays(StreamController<QList<HolidayEntity>>::ReplayLast);
    StreamController<QList<GradeUIModel>> grades(StreamController<QList<GradeUIModel>>::ReplayLast);
    StreamController<QList<DailyStudentStatusEntity>> statuses(
        StreamController<QList<DailyStudentStatusEntity>>::ReplayLast);
    StreamController<QList<StudentEventUIModel>> markers(StreamController<QList<StudentEventUIModel>>::ReplayLast);
    StreamController<QList<CalendarDay>> imported(StreamController<QList<CalendarDay>>::ReplayLast);
    QList<GradeUIModel> recorded;
    // One grade for each recorded day, all of one pupil. The days do not repeat, so the epoch day
    // serves as a unique id.
    for (const CalendarDay day : input.extraDays) {
        GradeEntity grade;
        grade.id = QString::number(day.epochDays());
        grade.studentId = QStringLiteral("s1");
        grade.date = day;
        recorded.append(GradeUIModel(grade));
    }
    schedules.add(input.schedules);
    holidays.add(input.holidays);
    grades.add(recorded);
    statuses.add({});
    markers.add({});
    imported.add(input.importedDays);

    // The override applies to this one key, so class and span have to be the ones the matrix
    // provider asks for.
    const UntisDistinctDatesKey importedKey{QStringLiteral("c1"), kYear};
    // The overrides capture the controllers by reference; declared above the container, they
    // outlive it.
    Container container(std::vector<Override>{
        schoolYearConfigProvider.overrideWithValue(SchoolYearConfigSet::forCountry(QStringLiteral("DE"))),
        schedulesForClassProvider(QStringLiteral("c1")).overrideWith([&](Ref&) { return schedules.stream(); }),
        holidaysForYearProvider(QStringLiteral("24/25")).overrideWith([&](Ref&) { return holidays.stream(); }),
        gradesForClassProvider(QStringLiteral("c1")).overrideWith([&](Ref&) { return grades.stream(); }),
        statusesForClassProvider(QStringLiteral("c1")).overrideWith([&](Ref&) { return statuses.stream(); }),
        eventsForClassProvider(QStringLiteral("c1")).overrideWith([&](Ref&) { return markers.stream(); }),
        untisDistinctDatesProvider(importedKey).overrideWith([&](Ref&) { return imported.stream(); }),
    });
    int delivered = 0;
    const Subscription watching = container.listen(
        matrixDatesProvider(MatrixDatesKey{QStringLiteral("c1"), QStringLiteral("24/25")}),
        [&](const AsyncValue<QList<CalendarDay>>*, const AsyncValue<QList<CalendarDay>>& next) {
            // A value still marked as loading is not counted, so the counter rises only for
            // finished lists.
            if (next.hasValue() && !next.isLoading()) {
                ++delivered;
            }
        },
        {}, true);
    // The first computation is awaited outside the timed loop, for at most 10 seconds, so the
    // rounds measure recomputation alone.
    if (!test::waitUntil([&] { return delivered > 0; }, 10000)) {
        state.SkipWithError("no first list");
        return;
    }
    // A day that is no column yet, recorded every other round: each list differs from the last.
    MatrixDateInput probe = input;
    const QList<CalendarDay> base = MatrixDateCalculator::calculate(std::move(probe));
    CalendarDay absent = kYear.start();
    // Walks forward from 1 August to the first day the calculated list lacks. The list is finite,
    // so the search ends.
    while (base.contains(absent)) {
        absent = absent.addDays(1);
    }
    GradeEntity extra;
    extra.id = QStringLiteral("x");
    extra.date = absent;
    QList<GradeUIModel> withExtra = recorded;
    withExtra.append(GradeUIModel(extra));
    bool added = false;
    for (auto _ : state) {
        // Read before the change is sent, so the wait below is for a list that arrives after it.
        const int before = delivered;
        added = !added;
        const QList<GradeUIModel>& changed = added ? withExtra : recorded;
        grades.add(changed);
        if (!test::waitUntil([&] { return delivered > before; }, 10000)) {
            state.SkipWithError("no recomputed list");
            return;
        }
    }
}
// Part of the work runs on a worker thread while this one waits, so wall time is used; the main
// thread's CPU time would miss it.
BENCHMARK(BM_ProviderWithWorkerHop)->Name("ProviderWithWorkerHop")->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik
