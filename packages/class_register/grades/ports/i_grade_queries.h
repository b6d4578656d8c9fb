/*
 * Abstract reads of grades with no write method: by student as a stream or a single read, by class
 * as a single read, and coverage as a stream.
 */
#pragma once

#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/week_coverage.h"
#include "packages/core/time/day_span.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace sorvantik {

// The read side of grades offered to the rest of the system.
class IGradeQueries
{
public:
    virtual ~IGradeQueries() = default;

    virtual Stream<QList<GradeEntity>> watchGradesForStudents(QStringList studentIds) = 0;
    virtual QCoro::Task<QList<GradeEntity>> getGradesForStudents(QStringList studentIds) = 0;
    virtual QCoro::Task<QList<GradeEntity>> getGradesForClass(QString classId) = 0;
    // The span is the sole filter; a single class is picked out afterwards through WeekCoverage.
    virtual Stream<WeekCoverage> watchCoverage(DaySpan span) = 0;
};

}  // namespace sorvantik
