#pragma once

#include "app/features/students/providers.h"
#include "app/features/students/seating_plan/seating_plan_controller.h"
#include "app/features/students/seating_plan/student_daily_data.h"
#include "packages/class_register/grades/calculation/grade_value_label.h"
#include "packages/class_register/seating/seating_options.h"
#include "packages/core/async/async_value.h"
#include "packages/core/insertion_ordered_map.h"
#include "packages/injection/family.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"

#include <QString>

namespace sorvantik {

// The figure a desk prints and the participation scale's own label, when it has one.
using DeskLabel = ParticipationSummaryParts;

// One class with the figure its desks show.
struct ClassMetricKey
{
    QString classId;
    SeatMetric metric = SeatMetric::none;

    friend bool operator==(const ClassMetricKey&, const ClassMetricKey&) = default;
    friend bool operator<(const ClassMetricKey& a, const ClassMetricKey& b)
    {
        return a.classId != b.classId ? a.classId < b.classId : a.metric < b.metric;
    }
};

// The seating plan of one class; the controller lives while the plan is watched.
extern const Family<NotifierProvider<SeatingPlanController>, QString> seatingPlanControllerProvider;
// The desk label of every pupil of the class, in the order of the pupil list. Empty for the
// metric none (nothing is watched then), while a source loads or has failed, and for a class
// whose school year cannot be placed.
extern const Family<Provider<InsertionOrderedMap<QString, DeskLabel>>, ClassMetricKey> studentMetricsProvider;
// What every pupil of the class has on the date. A source still loading counts as empty; a
// failed source makes the whole value its error, so a failed read never shows as a plain day.
extern const Family<Provider<AsyncValue<InsertionOrderedMap<QString, StudentDailyData>>>, ClassDayKey>
    seatingPlanDailyDataProvider;

}  // namespace sorvantik
