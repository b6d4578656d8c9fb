#pragma once

#include "packages/core/stream.h"

#include <QSet>
#include <QString>

namespace sorvantik {

// What the composition root needs of the holiday repository: the school years that have holidays.
class IHolidayRepository
{
public:
    virtual ~IHolidayRepository() = default;

    // Recomputed on every change of the holidays table.
    virtual Stream<QSet<QString>> watchYearsWithHolidays() = 0;
};

}  // namespace sorvantik
