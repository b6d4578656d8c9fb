/*
 * Runs small sets of grades, assessments and overrides through GradeCalculationService and
 * compares each field of the GradeResult with a figure worked out by hand. Most cases go through
 * calc(), which supplies the school year and wraps the overrides; the last two call the averaging
 * functions directly. The expected figures show a pipeline: grades are averaged per semester into
 * written and oral, these mix into a semester total, and the two semesters mix into the year.
 * Overrides can enter at semester or year level, so the level decides what else they change. An
 * absent result prints as "-".
 */
#include "packages/class_register/grades/calculation/grade_calculation_service.h"
#include "packages/class_register/tests/grade_test_support.h"

#include <gtest/gtest.h>

// The grade calculation on worked cases: weighted averages, overrides and rounding. All arithmetic is exact:
// 2.4 is 2.4.
namespace sorvantik {
namespace {

using namespace gradetest;
using Kind = GradeOverrideKind;
using Scope = GradeScope;

// Each call builds its own GradeOverrides and uses the same yearConfig(), so cases share no state
// and differ only in their arguments. Leaving out the last argument means no overrides.
GradeResult calc(const QList<GradeEntity>& grades, const QList<AssessmentEntity>& assessments,
                 const GradingConfig& grading, const QList<GradeOverrideEntity>& overrides = {})
{
    return GradeCalculationService::calculateGrades(grades, assessments, grading, GradeOverrides(overrides),
                                                    yearConfig());
}

// Shared by the cases that do not test the splits. It leaves the weights at the defaults of
// config(), and the expected totals rely on these being even: oral 1 and written 4 give 2.5.
// Changing those defaults would break the totals below.
const GradingConfig sixStep = config("noten_1_6", "noten_1_6");

// An assessment alone produces nothing: without a grade the whole result equals a
// default-constructed one, so no field may turn into zero.
TEST(GradeCalculationTest, NoGradesAndNoOverridesLeaveEveryResultAbsent)
{
    const GradeResult result = calc({}, {assessment("w1", AssessmentType::written, 1)}, sixStep);
    EXPECT_EQ(result, GradeResult{});
    EXPECT_TRUE(result.overriddenKinds.empty());
}

// The last argument of assessment() is the weight: (2 * 1 + 4 * 3) / 4 = 3.5, where a plain mean
// would give 3.
TEST(GradeCalculationTest, WrittenAverageIsWeightedExactly)
{
    const auto w1 = assessment("w1", AssessmentType::written, 1, "1");
    const auto w2 = assessment("w2", AssessmentType::written, 1, "3");
    const GradeResult result = calc({assessmentGrade(w1, "2"), assessmentGrade(w2, "4")}, {w1, w2}, sixStep);
    EXPECT_EQ(text(result.written), "3.5");
    // Only written grades: the total is the written average, whatever the oral split.
    EXPECT_EQ(text(result.total), "3.5");
    // An absent oral part must stay absent. Read as zero, it would pull the total away from the
    // written average.
    EXPECT_EQ(text(result.oral), "-");
}

// The two assessments without a value weigh 5 each, so counting their weight in the divisor would
// move the average far from 2.
TEST(GradeCalculationTest, AssessmentsWithoutValuedGradeDoNotCount)
{
    const auto w1 = assessment("w1", AssessmentType::written, 1, "1");
    const auto w2 = assessment("w2", AssessmentType::written, 1, "5");
    const auto w3 = assessment("w3", AssessmentType::written, 1, "5");
    // w2 holds only a note, w3 has no grade at all.
    EXPECT_EQ(text(calc({assessmentGrade(w1, "2"), assessmentGrade(w2, "")}, {w1, w2, w3}, sixStep).written), "2");
    // With no valued grade left the weight sum is zero, and the average is absent instead of a
    // division by zero.
    EXPECT_EQ(text(calc({assessmentGrade(w2, "")}, {w1, w2, w3}, sixStep).written), "-");
}

// Both grades belong to w1 and differ in id and value. List order decides: the 2 comes first, so
// the 6 is ignored and not averaged in to give 4.
TEST(GradeCalculationTest, TheFirstGradeOfAnAssessmentCounts)
{
    const auto w1 = assessment("w1", AssessmentType::written, 1);
    auto second = assessmentGrade(w1, "6");
    second.id = "other";
    EXPECT_EQ(text(calc({assessmentGrade(w1, "2"), second}, {w1}, sixStep).written), "2");
}

// Each daily grade enters the oral average on its own with weight 1, beside o1 with weight 2.
// Participation is the mean of the daily grades alone, (2 + 3) / 2 = 2.5, and o1 has no part in
// it.
TEST(GradeCalculationTest, DailyGradesCountInTheOralAverageWithWeightOne)
{
    const auto o1 = assessment("o1", AssessmentType::oral, 1, "2");
    const QList<GradeEntity> grades{dailyGrade("2", semesterDay(1)), dailyGrade("3", semesterDay(1, 1)),
                                    assessmentGrade(o1, "5")};
    const GradeResult result = calc(grades, {o1}, sixStep);
    EXPECT_EQ(text(result.oral), "3.75");  // (2 + 3 + 5 * 2) / 4
    EXPECT_EQ(text(result.participationInExamScale), "2.5");
    EXPECT_EQ(text(result.participation->value), "2.5");
    EXPECT_EQ(result.participation->system->id(), "noten_1_6");
    // A computed participation is not an override, so no kind is reported.
    EXPECT_TRUE(result.overriddenKinds.empty());
}

// The override stands in for both daily grades and takes over their combined weight of 2. With
// weight 1 the oral average would be (1 + 5 * 2) / 3 instead of 3.
TEST(GradeCalculationTest, ParticipationOverrideReplacesTheDailyGradesWithTheirWeight)
{
    const auto o1 = assessment("o1", AssessmentType::oral, 1, "2");
    const QList<GradeEntity> grades{dailyGrade("2", semesterDay(1)), dailyGrade("3", semesterDay(1, 1)),
                                    assessmentGrade(o1, "5")};
    const GradeResult result =
        calc(grades, {o1}, sixStep, {gradeOverride(Scope::semester1, Kind::participation, "1", "noten_1_6")});
    EXPECT_EQ(text(result.oral), "3");  // (1 * 2 + 5 * 2) / 4
    EXPECT_EQ(text(result.participationInExamScale), "1");
    // The participation field still shows the daily mean.
    EXPECT_EQ(text(result.participation->value), "2.5");
    // The kind is reported even though the override was set for a semester and not for the year.
    EXPECT_EQ(result.overriddenKinds, GradeOverrideKinds{Kind::participation});
}

// With no daily grades to take a weight from, the override counts once: (1 * 1 + 5 * 1) / 2 = 3. A
// weight of zero would drop it and leave 5.
TEST(GradeCalculationTest, ParticipationOverrideWithoutDailyGradesWeighsOne)
{
    const auto o1 = assessment("o1", AssessmentType::oral, 1, "1");
    const GradeResult result =
        calc({assessmentGrade(o1, "5")}, {o1}, sixStep, {gradeOverride(Scope::semester1, Kind::participation, "1")});
    EXPECT_EQ(text(result.oral), "3");
    EXPECT_EQ(text(result.participationInExamScale), "1");
    // The participation field is filled from daily grades only, so the override shows in the
    // exam-scale field and not here.
    EXPECT_FALSE(result.participation.has_value());
}

// A split of 60 is the oral share: 2.0 * 0.6 + 3.0 * 0.4 = 2.4. The comparison is against the
// decimal itself and not its text, so a tiny binary remainder could not hide behind rounding in
// the output.
TEST(GradeCalculationTest, OralSplitMixesWithoutBinaryDrift)
{
    const auto w1 = assessment("w1", AssessmentType::written, 1);
    const QList<GradeEntity> grades{dailyGrade("2.0", semesterDay(1)), assessmentGrade(w1, "3.0")};
    const GradeResult result = calc(grades, {w1}, config("noten_1_6", "noten_1_6", 60));
    EXPECT_EQ(result.total, dec("2.4"));
    // Oral only: the total is the oral average whatever the split.
    EXPECT_EQ(text(calc({dailyGrade("2", semesterDay(1))}, {}, config("noten_1_6", "noten_1_6", 10)).total), "2");
}

// Participation is averaged in its own five-step scale, then converted for the oral average. The
// values 1 and 5 have the mean 3, which is 3.5 on the common scale and so 6.5 points.
TEST(GradeCalculationTest, SymbolParticipationInAPointsClass)
{
    const GradeResult result = calc({dailyGrade("1", semesterDay(1)), dailyGrade("5", semesterDay(1, 1))}, {},
                                    config("punkte_0_15", "fuenf_stufen"));
    EXPECT_EQ(text(result.participationInExamScale), "6.5");  // 17 - 3.5 * 3
    EXPECT_EQ(text(result.participation->value), "3");
    EXPECT_EQ(text(result.oral), "6.5");
}

// None of these cases has a grade, so a year total override is enough to produce a total. Points
// convert to the common scale as (17 - points) / 3, so 15 gives 2/3, which lies below the best
// grade 1 and is clamped.
TEST(GradeCalculationTest, OverridesReachTheResultInTheExamScaleClamped)
{
    // 15 points are 2/3 on the common scale, clamped to the six-step scale's best grade.
    EXPECT_EQ(text(calc({}, {}, sixStep, {gradeOverride(Scope::year, Kind::total, "15", "punkte_0_15")}).total), "1");
    // 80 % are 2 on the common scale.
    EXPECT_EQ(text(calc({}, {}, sixStep, {gradeOverride(Scope::year, Kind::total, "80", "percent")}).total), "2");
    // Without a known scale the override is read in the exam scale.
    EXPECT_EQ(text(calc({}, {}, sixStep, {gradeOverride(Scope::year, Kind::total, "4", "weg")}).total), "4");
}

// The fallback depends on the kind of grade: the written 11 is read as exam points, the daily 2 in
// the participation scale. Both come out unchanged because no conversion is needed.
TEST(GradeCalculationTest, AGradeWithAnUnknownScaleIsReadInTheClassScale)
{
    const auto w1 = assessment("w1", AssessmentType::written, 1);
    const QList<GradeEntity> grades{assessmentGrade(w1, "11", "gibt_es_nicht"),
                                    dailyGrade("2", semesterDay(1), "gibt_es_nicht")};
    const GradeResult result = calc(grades, {w1}, config("punkte_0_15", "fuenf_stufen"));
    EXPECT_EQ(text(result.written), "11");
    EXPECT_EQ(text(result.participation->value), "2");
    // A known stored scale wins over the class's current one.
    const GradeResult stored =
        calc({assessmentGrade(w1, "3", "noten_1_6")}, {w1}, config("punkte_0_15", "fuenf_stufen"));
    // 17 - 3 * 3 = 8: the stored 3 is a six-step grade and is converted to points.
    EXPECT_EQ(text(stored.written), "8");
}

// The daily grades sit on the last day of semester 1 and the first day of semester 2 to pin the
// boundary. If the date also decided for w2, its 4 would fall into semester 1 and the total would
// be (1 + 4) / 2 = 2.5 instead of 1.
TEST(GradeCalculationTest, DailyGradesFollowTheirDateAndAssessmentsTheirStoredSemester)
{
    // The first semester ends on 31 January.
    const auto w2 = assessment("w2", AssessmentType::written, 2);
    auto grade = assessmentGrade(w2, "4");
    grade.date = day("2024-11-01");  // stored semester 2 wins over the date
    const QList<GradeEntity> grades{dailyGrade("1", day("2025-01-31")), dailyGrade("5", day("2025-02-01")), grade};
    const GradeResult result = calc(grades, {w2}, config("noten_1_6", "noten_1_6", 50, 50, 100));
    // With the whole year weight on semester 1: its oral average (1) alone; written only in semester 2.
    EXPECT_EQ(text(result.oral), "1");
    EXPECT_EQ(text(result.written), "4");
    EXPECT_EQ(text(result.total), "1");
}

// An empty semester drops out of the mix together with its weight. Even at split 100, where
// semester 2 has weight 0, the year equals semester 2: (3 + 2) / 2 = 2.5.
TEST(GradeCalculationTest, GradesOnlyInSemesterTwoMakeTheYear)
{
    const auto w1 = assessment("w1", AssessmentType::written, 2);
    const QList<GradeEntity> grades{dailyGrade("3", semesterDay(2)), assessmentGrade(w1, "2")};
    for (const int split : {0, 30, 100}) {
        const GradeResult result = calc(grades, {w1}, config("noten_1_6", "noten_1_6", 50, 50, split));
        EXPECT_EQ(text(result.total), "2.5");
        EXPECT_EQ(text(result.written), "2");
        EXPECT_EQ(text(result.oral), "3");
        EXPECT_EQ(text(result.participationInExamScale), "3");
        EXPECT_EQ(text(result.participation->value), "3");
    }
}

// The split of 25 is the share of semester 1. Written is 2 * 0.25 + 4 * 0.75 = 3.5, and the total
// mixes the semester totals: 1.3 * 0.25 + 3.3 * 0.75 = 2.8.
TEST(GradeCalculationTest, TheYearMixesBothSemestersBySemesterSplit)
{
    const auto w1 = assessment("w1", AssessmentType::written, 1);
    const auto w2 = assessment("w2", AssessmentType::written, 2);
    const QList<GradeEntity> grades{assessmentGrade(w1, "2"), assessmentGrade(w2, "4"), dailyGrade("1", semesterDay(1)),
                                    dailyGrade("3", semesterDay(2))};
    // Semester 1: oral 1, written 2, total 1.3; semester 2: oral 3, written 4, total 3.3 (oral split 70).
    const GradeResult result = calc(grades, {w1, w2}, config("noten_1_6", "noten_1_6", 70, 70, 25));
    EXPECT_EQ(text(result.written), "3.5");
    EXPECT_EQ(text(result.oral), "2.5");
    EXPECT_EQ(text(result.total), "2.8");
    EXPECT_EQ(text(result.participationInExamScale), "2.5");
    // Participation follows the semester split too: 1 * 0.25 + 3 * 0.75 = 2.5, where a plain mean
    // of the two daily grades would be 2.
    EXPECT_EQ(text(result.participation->value), "2.5");
}

// Year overrides are applied to the finished year and do not flow into other fields, while the
// semester 2 participation override does feed its semester. The total is (3 + 5) / 2 = 4,
// untouched by the year's oral 1 and participation 6.
TEST(GradeCalculationTest, AYearOverrideReplacesOnlyItsOwnField)
{
    const auto w1 = assessment("w1", AssessmentType::written, 1);
    const QList<GradeEntity> grades{assessmentGrade(w1, "4"), dailyGrade("2", semesterDay(1))};
    const GradeResult result =
        calc(grades, {w1}, sixStep,
             {gradeOverride(Scope::year, Kind::oral, "1"), gradeOverride(Scope::semester2, Kind::participation, "5"),
              gradeOverride(Scope::year, Kind::participation, "6")});
    EXPECT_EQ(text(result.oral), "1");
    // The year total mixes the semester totals: semester 1 (3) and semester 2 (oral 5 from
    // its participation override).
    EXPECT_EQ(text(result.total), "4");
    EXPECT_EQ(text(result.participationInExamScale), "6");
    // Participation is overridden for semester 2 and for the year but appears once, because the
    // set holds kinds and not scopes.
    EXPECT_EQ(result.overriddenKinds, (GradeOverrideKinds{Kind::oral, Kind::participation}));
}

// Without overrides semester 1 would total (2 + 4) / 2 = 3. The oral override makes it (1 + 4) / 2
// = 2.5, and semester 2 is empty, so this is also the year total.
TEST(GradeCalculationTest, SemesterOverridesEnterTheComputedTotal)
{
    const auto w1 = assessment("w1", AssessmentType::written, 1);
    const QList<GradeEntity> grades{assessmentGrade(w1, "4"), dailyGrade("2", semesterDay(1))};
    // A semester oral override enters the semester total; a semester total override replaces it.
    EXPECT_EQ(text(calc(grades, {w1}, sixStep, {gradeOverride(Scope::semester1, Kind::oral, "1")}).total), "2.5");
    const GradeResult replaced =
        calc(grades, {w1}, sixStep,
             {gradeOverride(Scope::semester1, Kind::oral, "1"), gradeOverride(Scope::semester1, Kind::total, "6")});
    EXPECT_EQ(text(replaced.total), "6");
    // The oral override is still reported although the total override leaves it without effect on
    // the total.
    EXPECT_EQ(replaced.overriddenKinds, (GradeOverrideKinds{Kind::oral, Kind::total}));
}

// Grades stored in different scales have to meet on the common scale before they are averaged. The
// grade without a value is skipped, and the two semesters are not weighted against each other
// here.
TEST(GradeCalculationTest, ParticipationAverageUsesEachGradesOwnScale)
{
    const QList<GradeEntity> grades{dailyGrade("1", semesterDay(1), "fuenf_stufen"),
                                    dailyGrade("6", semesterDay(2), "noten_1_6"), dailyGrade("", semesterDay(1, 2))};
    // Common values 1 and 6, mean 3.5 on the common scale, "o" on the five symbols.
    EXPECT_EQ(text(GradeCalculationService::calculateParticipationAverage(grades, config("noten_1_6", "fuenf_stufen"))),
              "3");
    EXPECT_EQ(text(GradeCalculationService::calculateParticipationAverage({}, sixStep)), "-");
}

// A weight sum of zero gives an absent mean, whether the list is empty or holds a value with
// weight 0. Fractional weights need not add up to 1: (2 * 0.1 + 5 * 0.2) / 0.3 = 4.
TEST(GradeCalculationTest, WeightedMeanNeedsAPositiveWeight)
{
    const GradingSystem& six = *scale("noten_1_6");
    EXPECT_EQ(text(GradeCalculationService::weightedMeanInto({}, six)), "-");
    EXPECT_EQ(text(GradeCalculationService::weightedMeanInto({{dec("2"), dec("0")}}, six)), "-");
    EXPECT_EQ(text(GradeCalculationService::weightedMeanInto({{dec("2"), dec("0.1")}, {dec("5"), dec("0.2")}}, six)),
              "4");
}

}  // namespace
}  // namespace sorvantik
