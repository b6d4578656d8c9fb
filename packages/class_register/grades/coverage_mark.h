#pragma once

#include "packages/core/time/calendar_day.h"

#include <QString>

namespace sorvantik {

// One student with something recorded on one day of a class.
struct CoverageMark
{
    QString classId;
    CalendarDay day;
    QString studentId;

    friend bool operator==(const CoverageMark&, const CoverageMark&) = default;
};

}  // namespace sorvantik
