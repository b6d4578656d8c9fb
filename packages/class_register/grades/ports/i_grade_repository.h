#pragma once

#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/week_coverage.h"
#include "packages/core/time/day_span.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik {

// Storage of grades. Arguments are taken by value: implementations are coroutines.
class IGradeRepository
{
public:
    virtual ~IGradeRepository() = default;

    // Creates or replaces the one grade of the student in the assessment. The note is stored
    // trimmed (empty: none); the scale id stored is the class's exam system.
    virtual QCoro::Task<void> addGrade(QString assessmentId, std::optional<QString> note, QString studentId,
                                       std::optional<Decimal> value) = 0;
    // No error when there is no such grade.
    virtual QCoro::Task<void> deleteAssessmentGrade(QString assessmentId, QString studentId) = 0;

    virtual QCoro::Task<QList<GradeEntity>> getGradesForClass(QString classId) = 0;
    virtual QCoro::Task<QList<GradeEntity>> getGradesForStudents(QStringList studentIds) = 0;
    virtual Stream<QList<GradeEntity>> watchGradesForStudents(QStringList studentIds) = 0;
    // Who has something recorded on each day of the span, for every class.
    virtual Stream<WeekCoverage> watchCoverage(DaySpan span) = 0;
};

}  // namespace sorvantik
