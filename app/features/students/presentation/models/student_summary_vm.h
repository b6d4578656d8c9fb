#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/assessment_entity.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/overrides/grade_overrides.h"
#include "packages/class_register/grades/calculation/grade_result.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_day_tally.h"
#include "packages/class_register/students/student_event_ui_model.h"
#include "packages/core/text/decimal_separator.h"
#include "packages/core/school_year/school_year_config.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// The colour of a statistic card: a theme colour, or the muted text colour for a count of zero.
enum class StatTone { primary, error, excused, late, homework, material, muted };

// One statistic card.
struct StatCard
{
    StatTone color = StatTone::primary;
    std::optional<QString> secondValue;
    QString title;
    QString value;

    friend bool operator==(const StatCard&, const StatCard&) = default;
};

// A pupil's statistics: the grade results and the day counts of the shown period.
struct StudentSummaryVm
{
    GradeResult result;
    // Absences, lateness with its minutes, and the markers of days the pupil was there.
    StudentDayTally tally;

    static StudentSummaryVm from(const QList<GradeEntity>& grades, const QList<AssessmentEntity>& assessments,
                                 const SchoolClassEntity& schoolClass, const GradeOverrides& overrides,
                                 const SchoolYearConfig& yearConfig, const QList<StudentEventUIModel>& events,
                                 const QList<DailyStudentStatusEntity>& statuses);

    // "Ø Gesamt", "Ø Schriftlich", "Ø Mündlich" in the exam scale and "Ø Mitarbeit" with the
    // participation symbol as second value; "-" for what is missing.
    QList<StatCard> averageCards(const GradingConfig& config, DecimalSeparator separator) const;
    // "Fehlt", "Entschuldigt", "Verspätet" (with the minutes), "HA fehlend", "MA fehlend".
    QList<StatCard> attendanceCards() const;
};

}  // namespace sorvantik
