#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/grading/grading_system.h"

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QString>

namespace sorvantik {

// A pupil's participation grades as chart points in the class's current participation scale,
// oldest first, so that a better grade always lies higher.
struct StudentChartVm
{
    // x counts the points before (0, 1, 2, …); y is the value on the axis.
    QList<QPointF> points;
    // The day of each point.
    QList<CalendarDay> dates;
    double minY = 0;
    double maxY = 0;
    // Every whole number of the axis is labelled.
    bool wholeSteps = false;
    GradingSystemPtr system;

    // Grades of any order and kind; assessment grades and grades without a value are left out.
    // Each value goes from its own scale over the common scale into the class's.
    static StudentChartVm from(const QList<GradeEntity>& grades, const SchoolClassEntity& schoolClass);

    // The left axis text at y: the value it stands for, or the symbol there (empty outside the
    // symbols).
    QString leftAxisLabel(double y) const;
    // The whole values of the axis that carry a label: every one with the whole-step flag, else
    // the multiples of the first of 1, 2, 5, 10 and 20 that gives at most six.
    QList<double> leftLabelValues() const;
    // The positions whose date is written below the axis: all of them, or from five points the
    // even ones only.
    QList<int> bottomLabelPositions() const;

    friend bool operator==(const StudentChartVm& a, const StudentChartVm& b)
    {
        return a.points == b.points && a.dates == b.dates && a.minY == b.minY && a.maxY == b.maxY
               && a.wholeSteps == b.wholeSteps
               && (a.system ? a.system->id() : QString()) == (b.system ? b.system->id() : QString());
    }
};

}  // namespace sorvantik

Q_DECLARE_METATYPE(sorvantik::StudentChartVm)
