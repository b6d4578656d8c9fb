#pragma once

#include "packages/holidays/i_holiday_sync.h"
#include "packages/school_year/i_school_year_bounds_queries.h"
#include "packages/settings/region_selection.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// The region together with the viewed school year: what the coverage watcher keeps downloaded.
struct HolidayCoveragePair
{
    RegionSelection region;
    QString activeYear;

    friend bool operator==(const HolidayCoveragePair&, const HolidayCoveragePair&) = default;
};

// Keeps the current, the next and the viewed school year's holidays downloaded for the selected
// region. A year counts as covered when the cache holds any holiday of it.
class HolidayCoverage
{
public:
    HolidayCoverage(std::function<std::shared_ptr<IHolidaySync>()> sync,
                    std::shared_ptr<ISchoolYearBoundsQueries> bounds, std::function<CalendarDay()> today);

    // Nothing for none or for the pair handled last; returns when its downloads are done.
    QCoro::Task<void> onPair(std::optional<HolidayCoveragePair> pair);

private:
    std::function<std::shared_ptr<IHolidaySync>()> m_sync;
    std::shared_ptr<ISchoolYearBoundsQueries> m_bounds;
    std::function<CalendarDay()> m_today;
    std::shared_ptr<std::optional<HolidayCoveragePair>> m_last;
};

}  // namespace sorvantik
