#pragma once

#include "packages/core/async/stream.h"

#include <QSet>
#include <QString>

namespace sorvantik {

// The school years that have holidays; the composition root binds it.
class IHolidayYearInventory
{
public:
    virtual ~IHolidayYearInventory() = default;

    // A new set of school-year labels after every change of the holidays.
    virtual Stream<QSet<QString>> watchYearsWithHolidays() = 0;
};

}  // namespace sorvantik
