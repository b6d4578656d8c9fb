#pragma once

#include "packages/core/async/async_value.h"
#include "packages/core/time/calendar_day.h"
#include "packages/holidays/holiday_entity.h"
#include "packages/injection/provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// The next holiday as the banner names it: running now, or how many days away.
struct HolidayBannerState
{
    HolidayEntity holiday;
    bool isOngoing = false;
    // "20.12.2024" for one day, "23.12.2024 - 03.01.2025" for several.
    QString dateText;
    // None while ongoing.
    std::optional<int> daysUntil;

    // The holiday that ends today or later and begins first; none when none lies ahead.
    static std::optional<HolidayBannerState> compute(const QList<HolidayEntity>& holidays, CalendarDay today);

    friend bool operator==(const HolidayBannerState&, const HolidayBannerState&) = default;
};

// The next holiday of the viewed school year or, once that year's are over, of the following one:
// loading or failed with the viewed year's holidays; the following year's count as none while
// they load or fail. Lives with the session; follows the viewed year and today.
extern const Provider<AsyncValue<std::optional<HolidayBannerState>>> nextHolidayBannerStateProvider;

// Whether the viewed year's downloaded holiday calendar is missing; loading or failed as its source.
extern const Provider<AsyncValue<bool>> viewedYearHolidaysMissingProvider;

}  // namespace sorvantik
