#pragma once

#include "packages/holidays/i_holiday_repository.h"
#include "packages/school_year/i_holiday_year_inventory.h"

#include <memory>

namespace sorvantik {

// The holiday repository's school years, passed on unchanged. Holds only the repository.
class HolidayYearInventoryAdapter final : public IHolidayYearInventory
{
public:
    explicit HolidayYearInventoryAdapter(std::shared_ptr<IHolidayRepository> holidays)
        : m_holidays(std::move(holidays))
    {
    }

    Stream<QSet<QString>> watchYearsWithHolidays() override { return m_holidays->watchYearsWithHolidays(); }

private:
    std::shared_ptr<IHolidayRepository> m_holidays;
};

}  // namespace sorvantik
