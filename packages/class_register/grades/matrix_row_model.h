#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/assessment_entity.h"
#include "packages/class_register/grades/overrides/grade_overrides.h"
#include "packages/class_register/grades/calculation/grade_result.h"
#include "packages/class_register/grades/grade_ui_model.h"
#include "packages/class_register/grades/calculation/grade_value_label.h"
#include "packages/class_register/grades/matrix_day_cell.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_event_entity.h"
#include "packages/core/text/decimal_separator.h"
#include "packages/core/school_year/school_year_config.h"

#include <QHash>
#include <QList>

#include <optional>

namespace sorvantik {

// One student's row of the grade matrix: the grades of the semester in view, the overrides,
// the day statuses and markers by day and the computed result, with the texts of its cells.
class MatrixRowModel
{
public:
    // Semester filter 1 or 2 keeps the grades of that semester, 0 keeps all. For two statuses of
    // one day the later update wins.
    static MatrixRowModel derive(const QList<StudentEventEntity>& events, const QList<GradeUIModel>& grades,
                                 const QList<GradeOverrideEntity>& overrides, std::optional<GradeResult> result,
                                 SchoolClassEntity schoolClass, int semesterFilter, DecimalSeparator separator,
                                 const QList<DailyStudentStatusEntity>& statuses, const QString& studentId,
                                 const SchoolYearConfig& yearConfig);

    const SchoolClassEntity& schoolClass() const { return m_schoolClass; }
    const std::optional<GradeResult>& result() const { return m_result; }
    const GradeOverrides& overrides() const { return m_overrides; }
    const QList<GradeUIModel>& grades() const { return m_grades; }

    // "-" without a result or value, else the value in the exam scale with one decimal.
    QString writtenAverage() const;
    QString oralAverage() const;
    QString totalAverage() const;
    std::optional<ParticipationSummaryParts> participation() const;
    // False while no result has been computed.
    bool isManual(GradeOverrideKind kind) const;
    std::optional<GradeUIModel> assessmentGrade(const AssessmentEntity& assessment) const;
    QString assessmentValue(const AssessmentEntity& assessment) const;
    // Throws the StateError of GradeLookup when the day holds two daily grades.
    MatrixDayCell day(CalendarDay day) const;

private:
    MatrixRowModel() = default;
    QString average(const std::optional<Decimal> GradeResult::*field) const;

    SchoolClassEntity m_schoolClass;
    DecimalSeparator m_separator = DecimalSeparator::comma;
    std::optional<GradeResult> m_result;
    GradeOverrides m_overrides;
    QList<GradeUIModel> m_grades;
    QHash<qint64, DailyStudentStatusEntity> m_statusByDay;
    QHash<qint64, QList<StudentEventType>> m_markersByDay;
};

}  // namespace sorvantik
