#include "packages/class_register/grades/calculation/grade_calculation_service.h"
#include "packages/class_register/grades/calculation/grade_value_label.h"
#include "packages/class_register/tests/grade_test_support.h"

#include <gtest/gtest.h>

#include <ostream>

// The same situations in each of the ten scales, used as the class's only scale. Scales map
// linearly onto the common scale, so means of values of one scale are plain means in that scale.
namespace sorvantik {
namespace {

using namespace gradetest;
using Kind = GradeOverrideKind;
using Scope = GradeScope;

struct ScaleRow
{
    const char* scale;
    // A better and a worse grade of the scale.
    const char* good;
    const char* bad;
    // (good + 3 * bad) / 4: written, good with weight 1 and bad with weight 3.
    const char* written;
    // (good + bad) / 2.
    const char* mean;
    // Oral split 60: 0.6 * mean + 0.4 * written, and its text with one decimal.
    const char* total;
    const char* totalLabel;
};

const ScaleRow kScales[] = {
    {"noten_1_6", "2", "4", "3.5", "3", "3.2", "3,2"},
    {"noten_tendenz", "1.7", "3.3", "2.9", "2.5", "2.66", "2,7"},
    {"noten_at_1_5", "2", "4", "3.5", "3", "3.2", "3,2"},
    {"noten_at_1_5_tendenz", "1.7", "4.3", "3.65", "3", "3.26", "3,3"},
    {"noten_ch_1_6", "5.5", "4", "4.375", "4.75", "4.6", "4,6"},
    {"noten_ch_1_6_viertel", "5.75", "4.25", "4.625", "5", "4.85", "4,9"},
    {"punkte_0_15", "14", "8", "9.5", "11", "10.4", "10 P."},
    {"percent", "80", "60", "65", "70", "68", "68 %"},
    {"fuenf_stufen", "1", "3", "2.5", "2", "2.2", "+"},
    {"drei_stufen", "1", "2", "1.75", "1.5", "1.6", "o"},
};

// The scale names the case in test names and failure messages (not the row's bytes).
void PrintTo(const ScaleRow& row, std::ostream* out)
{
    *out << row.scale;
}

class EveryScaleTest : public testing::TestWithParam<ScaleRow>
{
protected:
    const ScaleRow& row = GetParam();
    const GradingConfig grading = config(row.scale, row.scale, 60, 60, 50);
    const AssessmentEntity w1 = assessment("w1", AssessmentType::written, 1, "1");
    const AssessmentEntity w2 = assessment("w2", AssessmentType::written, 1, "3");
    const AssessmentEntity o1 = assessment("o1", AssessmentType::oral, 1, "2");
    const AssessmentEntity o2 = assessment("o2", AssessmentType::oral, 1, "2");
    const QList<AssessmentEntity> assessments{w1, w2, o1, o2};

    QList<GradeEntity> written() const { return {assessmentGrade(w1, row.good), assessmentGrade(w2, row.bad)}; }
    QList<GradeEntity> daily(const char* first, const char* second, int semester = 1) const
    {
        return {dailyGrade(first, semesterDay(semester)), dailyGrade(second, semesterDay(semester, 1))};
    }
    GradeResult calc(const QList<GradeEntity>& grades, const QList<GradeOverrideEntity>& overrides = {}) const
    {
        return GradeCalculationService::calculateGrades(grades, assessments, grading, GradeOverrides(overrides),
                                                        yearConfig());
    }
    GradeOverrideEntity overrideOf(Scope scope, Kind kind, const char* value) const
    {
        return gradeOverride(scope, kind, value, QString::fromLatin1(row.scale));
    }
};

TEST_P(EveryScaleTest, EmptySemestersGiveNoResult)
{
    EXPECT_EQ(calc({}), GradeResult{});
    EXPECT_EQ(calc({assessmentGrade(w1, "")}), GradeResult{});
}

TEST_P(EveryScaleTest, WrittenOnly)
{
    const GradeResult result = calc(written());
    EXPECT_EQ(text(result.written), row.written);
    EXPECT_EQ(text(result.total), row.written);
    EXPECT_EQ(text(result.oral), "-");
    EXPECT_EQ(text(result.participationInExamScale), "-");
    EXPECT_FALSE(result.participation.has_value());
}

TEST_P(EveryScaleTest, OralOnly)
{
    const GradeResult result = calc({assessmentGrade(o1, row.good), assessmentGrade(o2, row.bad)});
    EXPECT_EQ(text(result.oral), row.mean);
    EXPECT_EQ(text(result.total), row.mean);
    EXPECT_EQ(text(result.written), "-");
    EXPECT_EQ(text(result.participationInExamScale), "-");
}

TEST_P(EveryScaleTest, ParticipationOnly)
{
    const GradeResult result = calc(daily(row.good, row.bad));
    EXPECT_EQ(text(result.participation->value), row.mean);
    EXPECT_EQ(result.participation->system->id(), row.scale);
    EXPECT_EQ(text(result.participationInExamScale), row.mean);
    EXPECT_EQ(text(result.oral), row.mean);
    EXPECT_EQ(text(result.total), row.mean);
    EXPECT_EQ(text(result.written), "-");
}

TEST_P(EveryScaleTest, MixedWithTheOralSplit)
{
    // Two good daily grades and one bad oral grade of weight 2: oral = (2 good + 2 bad) / 4.
    QList<GradeEntity> grades = written() + daily(row.good, row.good);
    grades.append(assessmentGrade(o1, row.bad));
    const GradeResult result = calc(grades);
    EXPECT_EQ(text(result.written), row.written);
    EXPECT_EQ(text(result.oral), row.mean);
    EXPECT_EQ(text(result.participationInExamScale), row.good);
    EXPECT_EQ(text(result.participation->value), row.good);
    EXPECT_EQ(text(result.total), row.total);
    EXPECT_EQ(grading.examSystem->formatValue(DecimalSeparator::comma, *result.total, 1), row.totalLabel);
}

TEST_P(EveryScaleTest, TheYearFromBothSemesters)
{
    const auto w3 = assessment("w3", AssessmentType::written, 2, "1");
    QList<GradeEntity> grades{assessmentGrade(w1, row.good), assessmentGrade(w3, row.bad)};
    grades += daily(row.bad, row.bad, 1) + daily(row.good, row.good, 2);
    const GradeResult result =
        GradeCalculationService::calculateGrades(grades, {w1, w3}, grading, GradeOverrides(), yearConfig());
    // Semester 1: written good, oral bad; semester 2 the other way round; split 50 each.
    EXPECT_EQ(text(result.written), row.mean);
    EXPECT_EQ(text(result.oral), row.mean);
    EXPECT_EQ(text(result.total), row.mean);
    EXPECT_EQ(text(result.participationInExamScale), row.mean);
    EXPECT_EQ(text(result.participation->value), row.mean);
}

TEST_P(EveryScaleTest, OverridesReplaceComputedResults)
{
    // Total: replaces the semester total and so the year total.
    const GradeResult total = calc(written(), {overrideOf(Scope::semester1, Kind::total, row.bad)});
    EXPECT_EQ(text(total.total), row.bad);
    EXPECT_EQ(text(total.written), row.written);
    EXPECT_EQ(total.overriddenKinds, GradeOverrideKinds{Kind::total});

    // Oral: enters the total through the oral split (50 here, with written = bad).
    const GradingConfig halves = config(row.scale, row.scale, 50, 50, 50);
    const GradeResult oral = GradeCalculationService::calculateGrades(
        {assessmentGrade(w1, row.bad)}, assessments, halves,
        GradeOverrides({overrideOf(Scope::semester1, Kind::oral, row.good)}), yearConfig());
    EXPECT_EQ(text(oral.oral), row.good);
    EXPECT_EQ(text(oral.total), row.mean);

    // Participation: replaces the daily grades in the oral average, not the participation mean.
    const GradeResult participation =
        calc(daily(row.good, row.bad), {overrideOf(Scope::semester1, Kind::participation, row.bad)});
    EXPECT_EQ(text(participation.participationInExamScale), row.bad);
    EXPECT_EQ(text(participation.oral), row.bad);
    EXPECT_EQ(text(participation.participation->value), row.mean);

    // Year: replaces only the year's own field.
    const GradeResult year = calc(written(), {overrideOf(Scope::year, Kind::total, row.good)});
    EXPECT_EQ(text(year.total), row.good);
    EXPECT_EQ(text(year.written), row.written);
}

INSTANTIATE_TEST_SUITE_P(TenScales, EveryScaleTest, testing::ValuesIn(kScales),
                         [](const testing::TestParamInfo<ScaleRow>& info) { return std::string(info.param.scale); });

struct ConversionRow
{
    const char* participationScale;
    const char* first;
    const char* second;
    const char* examScale;
    // The daily mean in the participation scale and in the exam scale.
    const char* participation;
    const char* inExamScale;
    // participationSummaryParts with the comma: the exam-scale text and the symbol, if any.
    const char* summaryGrade;
    const char* summarySymbol;
};

// Each scale once as participation scale and once as exam scale.
const ConversionRow kConversions[] = {
    {"fuenf_stufen", "1", "5", "punkte_0_15", "3", "6.5", "7 P.", "o"},
    {"drei_stufen", "1", "2", "noten_1_6", "1.5", "2.25", "2,3", "o"},
    {"punkte_0_15", "14", "8", "noten_ch_1_6", "11", "5", "5,0", ""},
    {"percent", "80", "60", "noten_at_1_5", "70", "2.2", "2,2", ""},
    {"noten_1_6", "2", "4", "percent", "3", "60", "60 %", ""},
    {"noten_tendenz", "1.7", "2.3", "noten_ch_1_6_viertel", "2", "5", "5,0", ""},
    {"noten_at_1_5", "1", "2", "noten_tendenz", "1.5", "1.625", "1,6", ""},
    {"noten_at_1_5_tendenz", "0.7", "1.3", "punkte_0_15", "1", "14", "14 P.", ""},
    {"noten_ch_1_6", "6", "5", "fuenf_stufen", "5.5", "1.4", "++", ""},
    {"noten_ch_1_6_viertel", "4.25", "4.75", "drei_stufen", "4.5", "1.6", "o", ""},
};

TEST(ScaleConversionTest, ParticipationIsExpressedInBothScales)
{
    for (const ConversionRow& row : kConversions) {
        SCOPED_TRACE(std::string(row.participationScale) + " -> " + row.examScale);
        const GradingConfig grading = config(row.examScale, row.participationScale);
        const GradeResult result = GradeCalculationService::calculateGrades(
            {dailyGrade(row.first, semesterDay(1)), dailyGrade(row.second, semesterDay(1, 1))}, {}, grading,
            GradeOverrides(), yearConfig());
        EXPECT_EQ(text(result.participation->value), row.participation);
        EXPECT_EQ(text(result.participationInExamScale), row.inExamScale);
        EXPECT_EQ(text(result.oral), row.inExamScale);

        const auto parts = GradeValueLabel::participationSummaryParts(result, grading, DecimalSeparator::comma);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->grade, row.summaryGrade);
        EXPECT_EQ(parts->symbol.value_or(QString()), row.summarySymbol);
    }
}

// 2.0 and 2.3 average exactly 2.15; taken as a double (2.1499…) it would read "2,1".
TEST(ScaleConversionTest, AMeanOnAHalfIsRoundedFromItsExactDecimalValue)
{
    const GradingConfig grading = config("noten_tendenz", "noten_tendenz");
    const GradeResult result = GradeCalculationService::calculateGrades(
        {dailyGrade("2", semesterDay(1)), dailyGrade("2.3", semesterDay(1, 1))}, {}, grading, GradeOverrides(),
        yearConfig());
    EXPECT_EQ(text(result.participation->value), "2.15");
    const auto parts = GradeValueLabel::participationSummaryParts(result, grading, DecimalSeparator::comma);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->grade, "2,2");
}

}  // namespace
}  // namespace sorvantik
