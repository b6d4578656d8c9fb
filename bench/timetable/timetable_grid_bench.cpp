// The week grid's arithmetic for a week of 60 lessons with overlaps (12 a day: ten periods, two
// of them doubles, two lessons of other classes at the same time, one break supervision) beside a
// floor that only looks each lesson's minutes up and sorts them; and the banner strip as the
// minute tick recomputes it, beside a floor that only writes the current lesson's line.
#include "app/features/timetable/presentation/week_grid/grid_scale.h"
#include "app/features/timetable/presentation/banners/timetable_banners.h"
#include "app/features/timetable/presentation/week_grid/timetable_grid_geometry.h"

#include "ten_periods.h"
#include "week_of_sixty.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace sorvantik {
namespace {

using bench::tenPeriods;
using bench::weekOfSixty;

void BM_Grid_raw(benchmark::State& state)
{
    const TimegridUnitList units = tenPeriods();
    const QList<TimetableDayData> days = weekOfSixty();
    for (auto _ : state) {
        std::vector<std::pair<int, int>> minutes;
        minutes.reserve(64);
        for (const TimetableDayData& day : days) {
            for (const TimetableLesson& lesson : day.lessons) {
                const TimegridUnitEntity& first = (*units)[size_t(lesson.period - 1)];
                const TimegridUnitEntity& last = (*units)[size_t(lesson.lastPeriod() - 1)];
                minutes.emplace_back(first.start.minutes(), last.end.minutes());
            }
        }
        std::sort(minutes.begin(), minutes.end());
        benchmark::DoNotOptimize(minutes.data());
    }
}

void BM_Grid_ours(benchmark::State& state)
{
    const TimegridUnitList units = tenPeriods();
    const QList<TimetableDayData> days = weekOfSixty();
    for (auto _ : state) {
        const MinuteSpan span = weekSpan(units, 10);
        benchmark::DoNotOptimize(desktopScale(densityBasePpm(0), 900, untisDayRowHeight(days), false, span));
        const TimetableGridGeometry geometry({1, 2, 3, 4, 5}, days, 10, units);
        benchmark::DoNotOptimize(geometry.entryCell(3));
        benchmark::DoNotOptimize(geometry.nodesFor(5).size());
    }
    state.counters["lessons"] = 60;
}

TimetableWeek shownWeek()
{
    const DaySlots slots = DaySlots::cached(tenPeriods());
    const DayPeriods periods = DayPeriods::of(slots, 10);
    return TimetableWeek{CalendarDay::of(2025, 3, 10),
                         weekOfSixty(),
                         DayPeriods::week({periods}),
                         QList<DayPeriods>(5, periods),
                         QList<DaySlots>(5, slots),
                         1,
                         2,
                         false};
}

HolidayEntity easter()
{
    return HolidayEntity{QStringLiteral("h"),
                         QStringLiteral("Osterferien"),
                         DaySpan(CalendarDay::of(2025, 4, 14), CalendarDay::of(2025, 4, 25)),
                         QStringLiteral("24/25"),
                         HolidaySource::manual,
                         std::nullopt,
                         Instant()};
}

// What the strip of a week with lessons shows at a minute: the current lesson, the lessons
// without times and the next holidays.
TimetableBannerContext tickContext()
{
    TimetableBannerContext context;
    context.currentSlot = CurrentLesson{bench::sixtyWeekLesson(QStringLiteral("7b"), 3, 1)};
    context.viewedLabel = QStringLiteral("24/25");
    context.importState = UntisImport::live;
    context.holidaysMissing = false;
    context.nextHoliday = HolidayBannerState::compute({easter()}, CalendarDay::of(2025, 3, 12));
    context.seatingPlanPage = true;
    context.actions.openSeatingPlan = [](const SchoolClassEntity&) {};
    context.actions.reimport = [] {};
    return context;
}

void BM_BannerTick_raw(benchmark::State& state)
{
    const TimetableBannerContext context = tickContext();
    for (auto _ : state) {
        const TimetableLesson& now = std::get<CurrentLesson>(*context.currentSlot).lesson;
        QString line = QString::number(now.period) + QStringLiteral(". Stunde · ") + now.displayClassName()
                       + QLatin1Char(' ') + now.displaySubjectName();
        benchmark::DoNotOptimize(line.data());
    }
}

void BM_BannerTick_ours(benchmark::State& state)
{
    const TimetableWeek week = shownWeek();
    const TimetableBannerContext context = tickContext();
    for (auto _ : state) {
        const QList<BannerSpec> specs = timetableBannerSpecs(week, context);
        for (const BannerSpec& spec : specs) {
            benchmark::DoNotOptimize(bannerTileText(spec, false));
            benchmark::DoNotOptimize(bannerTileText(spec, true));
        }
    }
}

BENCHMARK(BM_Grid_raw)->Name("GridWeekOfSixtyLessons/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grid_ours)->Name("GridWeekOfSixtyLessons/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BannerTick_raw)->Name("BannerStripPerTick/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BannerTick_ours)->Name("BannerStripPerTick/ours")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik
