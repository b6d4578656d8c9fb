/*
 * Turns one student's grades into semester and year results. calculateGrades first indexes the
 * grades by assessment, then runs forSemester for both semesters and mixes their results by the
 * semester split. Within a semester, weighted sums gather the grades on the common scale and the
 * means are converted into the class's scales. An override replaces its computed value before
 * later steps read it, so an overridden oral grade flows into that semester's total and from there
 * into the year, unless a total override stands in the way.
 */
#include "packages/class_register/grades/calculation/grade_calculation_service.h"

#include "packages/class_register/grades/calculation/common_scale.h"
#include "packages/class_register/grades/calculation/grade_scale_resolver.h"
#include "packages/class_register/grades/calculation/weighted_sum.h"
#include "packages/core/school_year/school_year_config.h"

#include <QHash>

namespace sorvantik {

namespace {

// (a * p + b * (100 - p)) / 100 with p the split's share of a; one side alone when the other
// is missing.
std::optional<Decimal> mixBySplit(const std::optional<Decimal>& a, const std::optional<Decimal>& b, WeightSplit split)
{
    // When both sides are missing, this returns the empty b, so the result is absent as well. Both
    // values must be in the same scale: with p = 60, a = 2 and b = 3 the mix is (120 + 120) / 100
    // = 2.4.
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    const int p = split.percent();
    return (*a * Decimal(p) + *b * Decimal(100 - p)) / Decimal(100);
}

// Every override reaches the results in the exam scale, whatever its kind and own scale.
std::optional<Decimal> overrideValue(const GradeOverrideEntity* override, const GradingConfig& config)
{
    if (!override) {
        return std::nullopt;
    }
    // An override of 11 points becomes (17 - 11) / 3 = 2 on the common scale, which a 1 to 6 exam
    // scale shows as 2 again. The pointer returned by the resolver lives until the end of this
    // statement, long enough for the conversion.
    const Decimal common =
        CommonScale::fromSystem(*GradeScaleResolver::scaleForOverride(*override, config), override->value);
    return CommonScale::toSystem(common, *config.examSystem);
}

// What both semesters read of one student's grades.
struct Inputs
{
    // The references are borrowed from the arguments of calculateGrades, so an Inputs must not
    // outlive that call.
    const QList<GradeEntity>& grades;
    const QList<AssessmentEntity>& assessments;
    const GradingConfig& config;
    const GradeOverrides& overrides;
    const SchoolYearConfig& yearConfig;
    // The first grade of each assessment in list order.
    QHash<QString, const GradeEntity*> firstGradeOf;
};

// The raw pointer owns nothing: the system has to be kept alive elsewhere for as long as a
// WeightedSum holds it as the key of a part.
const GradingSystem* scaleOf(const GradeEntity& grade, const GradingConfig& config)
{
    return GradeScaleResolver::scaleFor(grade, config).get();
}

// Adds the graded assessments of one type and semester; assessments without a valued grade
// are left out.
void addAssessments(WeightedSum& into, const Inputs& in, int semester, AssessmentType type)
{
    for (const AssessmentEntity& assessment : in.assessments) {
        if (assessment.semester != semester || assessment.type != type) {
            continue;
        }
        // QHash::value gives a null pointer for an assessment without a grade. Each grade is added
        // in its own scale, which may differ from the class's current one.
        const GradeEntity* grade = in.firstGradeOf.value(assessment.id);
        if (grade && grade->value) {
            into.add(scaleOf(*grade, in.config), *grade->value, assessment.weight);
        }
    }
}

SemesterGradeResult forSemester(const Inputs& in, int semester)
{
    // Any semester number other than 1 is treated as the second.
    const GradeScope scope = semester == 1 ? GradeScope::semester1 : GradeScope::semester2;
    const WeightSplit oralSplit = semester == 1 ? in.config.semester1OralSplit : in.config.semester2OralSplit;
    const GradingSystem& exam = *in.config.examSystem;

    // The daily grades, each with weight 1.
    WeightedSum daily;
    for (const GradeEntity& grade : in.grades) {
        // A daily grade's semester is worked out from the school year's configuration, whereas an
        // assessment carries its semester itself.
        if (grade.isDaily() && grade.value && grade.semesterIn(in.yearConfig) == semester) {
            daily.add(scaleOf(grade, in.config), *grade.value);
        }
    }
    const std::optional<Decimal> dailyMean = daily.commonMean();

    SemesterGradeResult result;
    WeightedSum written;
    addAssessments(written, in, semester, AssessmentType::written);
    result.written = written.meanInto(exam);

    if (dailyMean) {
        // This stays the computed mean even when participation is overridden; the override only
        // reaches participationInExamScale and the oral grade.
        result.participation = ScaledValue{CommonScale::toSystem(*dailyMean, *in.config.participationSystem),
                                           in.config.participationSystem};
    }

    // The daily grades count as one oral part; a participation override takes their place with
    // their combined weight (at least 1).
    WeightedSum oral = daily;
    const std::optional<Decimal> participationOverride =
        overrideValue(in.overrides.entry(scope, GradeOverrideKind::participation), in.config);
    if (participationOverride) {
        result.participationInExamScale = participationOverride;
        // The weight is taken before the sum is replaced. Three daily grades give the override
        // weight 3; next to an oral assessment of weight 2 graded 2, an override of 1 yields (3 *
        // 1 + 2 * 2) / 5 = 1.4 on a 1 to 6 scale.
        const Decimal dailyWeight = daily.weight();
        oral = WeightedSum{};
        oral.add(&exam, *participationOverride, dailyWeight.isZero() ? Decimal(1) : dailyWeight);
    } else if (dailyMean) {
        result.participationInExamScale = CommonScale::toSystem(*dailyMean, exam);
    }
    // Must follow the participation override, which starts a new sum and would otherwise discard
    // the oral assessments.
    addAssessments(oral, in, semester, AssessmentType::oral);
    const std::optional<Decimal> oralOverride =
        overrideValue(in.overrides.entry(scope, GradeOverrideKind::oral), in.config);
    // An oral override replaces the whole oral part, participation and oral assessments alike.
    result.oral = oralOverride ? oralOverride : oral.meanInto(exam);

    const std::optional<Decimal> totalOverride =
        overrideValue(in.overrides.entry(scope, GradeOverrideKind::total), in.config);
    // Reads result.oral after its override has been applied, so the order of these steps matters.
    // If only one of oral and written exists, it makes up the total alone.
    result.total = totalOverride ? totalOverride : mixBySplit(result.oral, result.written, oralSplit);
    result.overriddenKinds = in.overrides.kindsIn(scope);
    return result;
}

// Drops the scale, which is fine for mixing because both semesters express participation in
// config.participationSystem.
std::optional<Decimal> participationValue(const SemesterGradeResult& result)
{
    return result.participation ? std::optional(result.participation->value) : std::nullopt;
}

}  // namespace

GradeResult GradeCalculationService::calculateGrades(const QList<GradeEntity>& grades,
                                                     const QList<AssessmentEntity>& assessments,
                                                     const GradingConfig& config, const GradeOverrides& overrides,
                                                     const SchoolYearConfig& yearConfig)
{
    Inputs in{grades, assessments, config, overrides, yearConfig, {}};
    for (const GradeEntity& grade : grades) {
        // The first grade listed for an assessment wins, even if it has no value and a later one
        // does. The stored pointers refer to elements of the caller's list, which is not modified
        // during the calculation.
        if (grade.assessmentId && !in.firstGradeOf.contains(*grade.assessmentId)) {
            in.firstGradeOf.insert(*grade.assessmentId, &grade);
        }
    }
    const SemesterGradeResult first = forSemester(in, 1);
    const SemesterGradeResult second = forSemester(in, 2);
    const WeightSplit split = config.semesterSplit;

    GradeResult year;
    const std::optional<Decimal> totalOverride =
        overrideValue(overrides.entry(GradeScope::year, GradeOverrideKind::total), config);
    // Mixed from the semester totals, not from the year's oral and written grades, so an oral
    // override for the year leaves the total unchanged. Totals of 2 and 3 with a split of 50 give
    // 2.5; with one semester missing, the other counts alone.
    year.total = totalOverride ? totalOverride : mixBySplit(first.total, second.total, split);
    const std::optional<Decimal> oralOverride =
        overrideValue(overrides.entry(GradeScope::year, GradeOverrideKind::oral), config);
    year.oral = oralOverride ? oralOverride : mixBySplit(first.oral, second.oral, split);
    year.written = mixBySplit(first.written, second.written, split);
    // Mixes the two semester means by the split, so a semester with many daily grades weighs no
    // more than its share.
    if (auto participation = mixBySplit(participationValue(first), participationValue(second), split)) {
        year.participation = ScaledValue{std::move(*participation), config.participationSystem};
    }
    const std::optional<Decimal> participationOverride =
        overrideValue(overrides.entry(GradeScope::year, GradeOverrideKind::participation), config);
    year.participationInExamScale =
        participationOverride ? participationOverride
                              : mixBySplit(first.participationInExamScale, second.participationInExamScale, split);
    year.overriddenKinds = overrides.kindsIn(GradeScope::year);
    // Adds the semesters' kinds because their overrides also shape the year's values; the set
    // drops duplicates.
    year.overriddenKinds.insert(first.overriddenKinds.begin(), first.overriddenKinds.end());
    year.overriddenKinds.insert(second.overriddenKinds.begin(), second.overriddenKinds.end());
    return year;
}

std::optional<Decimal> GradeCalculationService::calculateParticipationAverage(const QList<GradeEntity>& grades,
                                                                              const GradingConfig& config)
{
    // Takes in the daily grades of the whole list, without regard to semester or overrides; a
    // caller wanting one semester passes only its grades.
    WeightedSum daily;
    for (const GradeEntity& grade : grades) {
        if (grade.isDaily() && grade.value) {
            daily.add(scaleOf(grade, config), *grade.value);
        }
    }
    return daily.meanInto(*config.participationSystem);
}

std::optional<Decimal> GradeCalculationService::weightedMeanInto(const QList<WeightedValue>& entries,
                                                                 const GradingSystem& target)
{
    WeightedSum sums;
    for (const WeightedValue& entry : entries) {
        // The null scale marks the value as already on the common scale, so it is summed without
        // conversion.
        sums.add(nullptr, entry.value, entry.weight);
    }
    return sums.meanInto(target);
}

}  // namespace sorvantik
