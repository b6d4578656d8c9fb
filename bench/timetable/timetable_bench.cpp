#include "packages/core/app_constants.h"
#include "packages/timetable/schedule_calculation_service.h"
#include "packages/timetable/tests/timetable_test_support.h"

#include <benchmark/benchmark.h>

// The duration options of the lesson dialogs against a class of 30 weekly and two-weekly series,
// ours beside the week-by-week walk, once over a school year and once over the validity that
// synchronised rows carry by default (2000-01-01 … 2100-01-01). And the occurrence test that the
// lesson days and the matrix columns run for every series and school day.
namespace sorvantik {
namespace {

constexpr int kSeries = 30;

DaySpan schoolYear()
{
    return DaySpan(CalendarDay::of(2025, 8, 1), CalendarDay::of(2026, 7, 31));
}

DaySpan tableDefaults()
{
    return DaySpan(AppConstants::minDbDate(), AppConstants::maxDbDate());
}

// Six lessons a weekday, weekly and two-weekly. On Monday, periods 1 to 5 are two-weekly and
// alternate with the probed lesson, which starts a week later: no collision, so every walk runs
// to its end. The weekly lesson at period 8 then blocks.
QList<ScheduleEntity> makeClass(const DaySpan& validity)
{
    QList<ScheduleEntity> schedules;
    for (int i = 0; i < kSeries; ++i) {
        const int slot = i % 6;
        const bool twoWeekly = slot < 5 && (i < 6 || slot % 2 == 1);
        schedules.append(test::lesson("s", 1 + i / 6, slot < 5 ? 1 + slot : 8, 1, twoWeekly ? 2 : 1, validity));
    }
    return schedules;
}

template<typename Options>
void runOptions(benchmark::State& state, const DaySpan& validity, Options options)
{
    const QList<ScheduleEntity> others = makeClass(validity);
    const DaySlots day = DaySlots::of({});
    const DaySpan probe(validity.start().addWeeks(1), validity.end());
    for (auto _ : state) {
        for (int start = 1; start <= 8; ++start) {
            benchmark::DoNotOptimize(options(others, start, day, probe));
        }
    }
    state.counters["options lists"] = benchmark::Counter(8.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void optionsOurs(benchmark::State& state, const DaySpan& validity)
{
    const ScheduleCalculationService service;
    runOptions(state, validity,
               [&](const QList<ScheduleEntity>& others, int start, const DaySlots& day, const DaySpan& probe) {
                   return service.spanOptions(1, others, 2, start, day, probe);
               });
}

void optionsDayByDay(benchmark::State& state, const DaySpan& validity)
{
    runOptions(state, validity,
               [](const QList<ScheduleEntity>& others, int start, const DaySlots& day, const DaySpan& probe) {
                   return test::spanOptionsDayByDay(1, others, 2, start, day, probe);
               });
}

void BM_SpanOptions_SchoolYear(benchmark::State& state)
{
    optionsOurs(state, schoolYear());
}
void BM_SpanOptions_SchoolYear_DayByDay(benchmark::State& state)
{
    optionsDayByDay(state, schoolYear());
}
void BM_SpanOptions_TableDefaults(benchmark::State& state)
{
    optionsOurs(state, tableDefaults());
}
void BM_SpanOptions_TableDefaults_DayByDay(benchmark::State& state)
{
    optionsDayByDay(state, tableDefaults());
}

// 60 series over the 190 school days of a year.
void BM_OccursOn_SixtySeriesOverAYear(benchmark::State& state)
{
    QList<ScheduleEntity> series = makeClass(schoolYear());
    series += makeClass(schoolYear());
    QList<CalendarDay> days;
    for (CalendarDay day = CalendarDay::of(2025, 9, 1); days.size() < 190; day = day.next()) {
        if (day.weekday() <= 5) {
            days.append(day);
        }
    }
    for (auto _ : state) {
        int count = 0;
        for (const ScheduleEntity& schedule : series) {
            for (const CalendarDay day : days) {
                count += schedule.occursOn(day) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(count);
    }
    state.counters["tests"] = benchmark::Counter(60.0 * 190 * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SpanOptions_SchoolYear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpanOptions_SchoolYear_DayByDay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpanOptions_TableDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpanOptions_TableDefaults_DayByDay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OccursOn_SixtySeriesOverAYear)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik
