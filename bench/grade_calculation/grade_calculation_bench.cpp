/*
 * Times the calculation of grade results for a made-up class under two pairs of grading systems.
 * makeClass builds the class once per benchmark call, using index arithmetic instead of random
 * numbers, so runs with the same ids work on the same data. The timed loop then passes each
 * student's grades and overrides, with the shared assessments and configuration, to
 * GradeCalculationService. Grades and overrides are matched to a student purely by list position.
 */
#include "packages/class_register/grades/calculation/grade_calculation_service.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/school_year/school_year_config.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

// The year results of a whole class: 35 students with 40 grades each (20 assessment grades and
// 20 daily participation grades, half in each semester), as the grade matrix computes them.
namespace sorvantik {
namespace {

constexpr int kStudents = 35;
constexpr int kAssessments = 20;
constexpr int kDailyGrades = 20;

// The last two lists run in parallel: entry s of both belongs to student s, so they must be filled
// in the same order and to the same length.
struct ClassData
{
    GradingConfig config;
    SchoolYearConfig yearConfig;
    QList<AssessmentEntity> assessments;
    QList<QList<GradeEntity>> gradesByStudent;
    QList<GradeOverrides> overridesByStudent;
};

// Both ids must be known to the registry, since the systems are dereferenced without a check.
ClassData makeClass(const QString& examId, const QString& participationId)
{
    const GradingSystemPtr exam = GradingSystemRegistry::fromId(examId);
    const GradingSystemPtr participation = GradingSystemRegistry::fromId(participationId);
    ClassData data{GradingConfig{exam, participation, WeightSplit(60), WeightSplit(40), WeightSplit(50)},
                   SchoolYearConfig{DaySpan(CalendarDay::of(2024, 8, 1), CalendarDay::of(2025, 7, 31)),
                                    CalendarDay::of(2025, 1, 31)},
                   {},
                   {},
                   {}};
    const CalendarDay firstDay = CalendarDay::of(2024, 9, 2);
    for (int a = 0; a < kAssessments; ++a) {
        AssessmentEntity assessment;
        assessment.id = QStringLiteral("a%1").arg(a);
        assessment.classId = QStringLiteral("c1");
        // Every third assessment, from 0 to 18, is oral, which makes 7 oral and 13 written.
        assessment.type = a % 3 == 0 ? AssessmentType::oral : AssessmentType::written;
        assessment.semester = a < kAssessments / 2 ? 1 : 2;
        // One assessment every 14 days: the last, 19 * 14 = 266 days on, falls on 26 May 2025,
        // still inside the school year above.
        assessment.date = firstDay.addDays(a * 14);
        // The weights cycle through 0.5, 1, 1.5 and 2.
        assessment.weight = Decimal::fromDouble(0.5 + (a % 4) * 0.5);
        data.assessments.append(assessment);
    }
    const QList<GradeOption>& examOptions = exam->options();
    const QList<GradeOption>& participationOptions = participation->options();
    for (int s = 0; s < kStudents; ++s) {
        QList<GradeEntity> grades;
        for (int a = 0; a < kAssessments; ++a) {
            GradeEntity grade;
            grade.id = QStringLiteral("g%1-%2").arg(s).arg(a);
            grade.studentId = QStringLiteral("s%1").arg(s);
            grade.assessmentId = data.assessments[a].id;
            grade.date = data.assessments[a].date;
            grade.semester = data.assessments[a].semester;
            // Shifts the options by one per student and assessment: with 6 options, student 2
            // takes option 7 % 6 = 1 for assessment 5. The exam system must have options, or the
            // remainder would divide by zero.
            grade.value = examOptions[(s + a) % examOptions.size()].value;
            grade.gradingSystemId = examId;
            grades.append(grade);
        }
        // These grades get no assessment id, which sets them apart from the ones above.
        for (int d = 0; d < kDailyGrades; ++d) {
            GradeEntity grade;
            grade.id = QStringLiteral("d%1-%2").arg(s).arg(d);
            grade.studentId = QStringLiteral("s%1").arg(s);
            grade.date = firstDay.addDays(d * 14 + 1);
            // Runs from 0 to 34 * 7 + 19 = 257. On a scale without options, 257 gives 40 + 257 %
            // 61 = 53.
            const int pick = s * 7 + d;
            // The continuous percent scale has no options: any value from 40 to 100.
            grade.value = participationOptions.isEmpty()
                              ? Decimal(40 + pick % 61)
                              : participationOptions[pick % participationOptions.size()].value;
            grade.gradingSystemId = participationId;
            grades.append(grade);
        }
        data.gradesByStudent.append(grades);
        QList<GradeOverrideEntity> overrides;
        // Students 0, 5 and so on up to 30, seven in all, get an override; the others get an empty
        // set, so both cases are in the measured mix.
        if (s % 5 == 0) {
            GradeOverrideEntity override;
            override.studentId = grades.first().studentId;
            override.scope = GradeScope::semester2;
            override.kind = GradeOverrideKind::participation;
            // A continuous scale has no first option to take, hence the fixed 90.
            override.value = participation->isContinuous() ? Decimal(90) : participationOptions.first().value;
            override.gradingSystemId = participationId;
            overrides.append(override);
        }
        data.overridesByStudent.append(GradeOverrides(overrides));
    }
    return data;
}

void yearResultsOfAClass(benchmark::State& state, const QString& examId, const QString& participationId)
{
    const ClassData data = makeClass(examId, participationId);
    for (auto _ : state) {
        for (int s = 0; s < kStudents; ++s) {
            benchmark::DoNotOptimize(GradeCalculationService::calculateGrades(
                data.gradesByStudent[s], data.assessments, data.config, data.overridesByStudent[s], data.yearConfig));
        }
    }
    // Counts students, not classes, so the reported rate is students per second.
    state.SetItemsProcessed(state.iterations() * kStudents);
}

BENCHMARK_CAPTURE(yearResultsOfAClass, tendency_with_symbols, QStringLiteral("noten_tendenz"),
                  QStringLiteral("fuenf_stufen"))
    ->Unit(benchmark::kMillisecond);
// The participation scale here is the continuous one, so this case takes the branches without
// options in makeClass.
BENCHMARK_CAPTURE(yearResultsOfAClass, points_with_percent, QStringLiteral("punkte_0_15"), QStringLiteral("percent"))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorvantik

BENCHMARK_MAIN();
