#pragma once

#include "app/features/timetable/presentation/week_grid/grid_cells.h"
#include "app/features/timetable/timetable_week.h"
#include "packages/class_register/grades/week_coverage.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QMetaType>

#include <memory>

namespace sorvantik {
// A week as QML passes it on: shared, since the week has no empty value.
using SharedTimetableWeek = std::shared_ptr<const TimetableWeek>;
// The days a grid view draws: the week's days, or five empty ones.
using TimetableDayList = QList<TimetableDayData>;
}  // namespace sorvantik

// The week's values as QML hands them from a view-model to the cells, unchanged.
Q_DECLARE_METATYPE(sorvantik::SharedTimetableWeek)
Q_DECLARE_METATYPE(sorvantik::TimetableLesson)
Q_DECLARE_METATYPE(sorvantik::TimetableDayList)
Q_DECLARE_METATYPE(sorvantik::UntisDayEntry)
Q_DECLARE_METATYPE(sorvantik::TimegridUnitList)
Q_DECLARE_METATYPE(sorvantik::WeekCoverage)
Q_DECLARE_METATYPE(sorvantik::LessonActionCall)
