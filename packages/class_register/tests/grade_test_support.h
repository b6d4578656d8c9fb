#pragma once

#include "packages/class_register/grades/assessment_entity.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/core/grading/grading_config.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/school_year/school_year_config.h"

#include <QString>

#include <optional>

// Small builders for grade fixtures: values are written as decimal text, days as ISO text.
namespace sorvantik::gradetest {

inline Decimal dec(const QString& text)
{
    return Decimal::parse(text);
}

inline CalendarDay day(const QString& iso)
{
    return CalendarDay::parse(iso);
}

inline GradingSystemPtr scale(const QString& id)
{
    return GradingSystemRegistry::fromId(id);
}

inline GradingConfig config(const QString& exam, const QString& participation, int semester1Oral = 50,
                            int semester2Oral = 50, int semesterSplit = 50)
{
    return GradingConfig{scale(exam), scale(participation), WeightSplit(semester1Oral), WeightSplit(semester2Oral),
                         WeightSplit(semesterSplit)};
}

// School year 24/25: the first semester ends on 31 January.
inline SchoolYearConfig yearConfig(const QString& firstHalfEnd = QStringLiteral("2025-01-31"))
{
    return SchoolYearConfig{DaySpan(day(QStringLiteral("2024-08-01")), day(QStringLiteral("2025-07-31"))),
                            day(firstHalfEnd)};
}

// Days that fall in the first and second semester of yearConfig().
inline CalendarDay semesterDay(int semester, int n = 0)
{
    return day(semester == 1 ? QStringLiteral("2024-10-01") : QStringLiteral("2025-03-03")).addDays(n);
}

// A daily participation grade; no scale id means "unknown, use the class's".
inline GradeEntity dailyGrade(const QString& value, CalendarDay date, std::optional<QString> scaleId = std::nullopt)
{
    GradeEntity grade;
    grade.id = QStringLiteral("daily-") + date.toIso();
    grade.studentId = QStringLiteral("s1");
    grade.date = date;
    if (!value.isEmpty()) {
        grade.value = dec(value);
    }
    grade.gradingSystemId = std::move(scaleId);
    return grade;
}

inline AssessmentEntity assessment(const QString& id, AssessmentType type, int semester, const QString& weight = "1")
{
    AssessmentEntity entity;
    entity.id = id;
    entity.classId = QStringLiteral("c1");
    entity.type = type;
    entity.name = id;
    entity.date = semesterDay(semester);
    entity.semester = semester;
    entity.weight = dec(weight);
    return entity;
}

// The grade of an assessment; an empty value makes a grade that holds only a note.
inline GradeEntity assessmentGrade(const AssessmentEntity& of, const QString& value,
                                   std::optional<QString> scaleId = std::nullopt)
{
    GradeEntity grade;
    grade.id = QStringLiteral("grade-") + of.id;
    grade.studentId = QStringLiteral("s1");
    grade.assessmentId = of.id;
    grade.date = of.date;
    grade.semester = of.semester;
    if (value.isEmpty()) {
        grade.note = QStringLiteral("krank");
    } else {
        grade.value = dec(value);
    }
    grade.gradingSystemId = std::move(scaleId);
    return grade;
}

inline GradeOverrideEntity gradeOverride(GradeScope scope, GradeOverrideKind kind, const QString& value,
                                         std::optional<QString> scaleId = std::nullopt,
                                         const QString& studentId = QStringLiteral("s1"))
{
    GradeOverrideEntity entity;
    entity.id = toWire(kind) + u'/' + toWire(scope) + u'/' + studentId;
    entity.studentId = studentId;
    entity.scope = scope;
    entity.kind = kind;
    entity.value = dec(value);
    entity.gradingSystemId = std::move(scaleId);
    return entity;
}

// "-" for an absent value, else its exact decimal text.
inline QString text(const std::optional<Decimal>& value)
{
    return value ? value->toString() : QStringLiteral("-");
}

}  // namespace sorvantik::gradetest
