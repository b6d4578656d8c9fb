/*
 * Turns a change of region or viewed school year into downloads. onPair filters out a missing or
 * repeated pair and otherwise hands over to cover, which ensures the upcoming holidays first, then
 * reads the configured years, and asks for the viewed year separately when it is neither the
 * current nor the next one.
 */
#include "app/core/providers/holidays/holiday_coverage.h"

#include "packages/core/school_year/school_year_label.h"

namespace sorvantik {

namespace {

QCoro::Task<void> cover(std::shared_ptr<IHolidaySync> sync, std::shared_ptr<ISchoolYearBoundsQueries> bounds,
                        CalendarDay today, QString activeYear)
{
    auto upcoming = sync->ensureUpcomingHolidays();
    co_await std::move(upcoming);
    auto reading = bounds->readConfigSet();
    const SchoolYearConfigSet configs = co_await std::move(reading);
    const QStringList currentAndNext = configs.currentAndNextLabel(today);
    if (!currentAndNext.contains(activeYear)) {
        auto viewed = sync->ensureHolidaysFor(activeYear, {});
        co_await std::move(viewed);
    }
}

}  // namespace

HolidayCoverage::HolidayCoverage(std::function<std::shared_ptr<IHolidaySync>()> sync,
                                 std::shared_ptr<ISchoolYearBoundsQueries> bounds, std::function<CalendarDay()> today)
    : m_sync(std::move(sync))
    , m_bounds(std::move(bounds))
    , m_today(std::move(today))
    , m_last(std::make_shared<std::optional<HolidayCoveragePair>>())
{
}

QCoro::Task<void> HolidayCoverage::onPair(std::optional<HolidayCoveragePair> pair)
{
    if (!pair || *m_last == pair) {
        return []() -> QCoro::Task<void> { co_return; }();
    }
    *m_last = pair;
    // The region takes part in the comparison above but is not passed on; the sync is fetched at
    // this moment instead of being kept from construction.
    return cover(m_sync(), m_bounds, m_today(), pair->activeYear);
}

}  // namespace sorvantik
