/*
 * Checks how grade values turn into display text and which scale decides that text. Two tables
 * share one row type: single grades go through GradeValueLabel::forGrade, results through
 * ScaledValue::label, each row once with a comma and once with a point. The other tests cover a
 * grade without a value, the fallback from a grade's stored scale to the class's scales, and the
 * two-part participation summary. The resolver test at the end checks that fallback directly, by
 * scale id.
 */
#include "packages/class_register/grades/calculation/grade_scale_resolver.h"
#include "packages/class_register/grades/calculation/grade_value_label.h"
#include "packages/class_register/tests/grade_test_support.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using namespace gradetest;

// The value is decimal text, so an exact half such as 2.345 stands in the table as written.
// withComma and withPoint are equal where the text has no separator of its own, or where an
// option's fixed label is shown: 5.5 in noten_ch_1_6 keeps its point even when a comma is asked
// for.
struct LabelRow
{
    const char* scale;
    const char* value;
    const char* withComma;
    const char* withPoint;
};

// An option's own label when the value is one (within 0.01), else two decimals rounded halves
// away from zero, or the whole number and unit, or the nearest symbol.
const LabelRow kGradeLabels[] = {
    {"noten_1_6", "2", "2", "2"},
    {"noten_1_6", "2.35", "2,35", "2.35"},
    {"noten_1_6", "2.345", "2,35", "2.35"},
    {"noten_1_6", "2.344", "2,34", "2.34"},
    {"noten_tendenz", "2.0", "2", "2"},
    {"noten_tendenz", "1.7", "2+", "2+"},
    {"noten_tendenz", "1.699", "2+", "2+"},
    {"noten_tendenz", "1.75", "1,75", "1.75"},
    {"noten_at_1_5", "3", "3", "3"},
    {"noten_at_1_5_tendenz", "4.3", "4-", "4-"},
    {"noten_ch_1_6", "5.5", "5.5", "5.5"},
    {"noten_ch_1_6", "4.125", "4,13", "4.13"},
    {"noten_ch_1_6_viertel", "4.25", "4.25", "4.25"},
    {"punkte_0_15", "12", "12", "12"},
    {"punkte_0_15", "12.4", "12 P.", "12 P."},
    {"punkte_0_15", "12.5", "13 P.", "13 P."},
    {"percent", "85", "85 %", "85 %"},
    {"percent", "84.5", "85 %", "85 %"},
    {"fuenf_stufen", "2", "+", "+"},
    {"fuenf_stufen", "2.5", "o", "o"},
    {"fuenf_stufen", "2.49", "+", "+"},
    {"drei_stufen", "1.5", "o", "o"},
};

// Shows the tolerance around an option: in noten_tendenz 1.699 is 0.001 from 1.7 and reads "2+",
// while 1.75 is 0.05 away and reads "1,75". Rounding takes halves up for these positive values, so
// 12.5 points give "13 P." and 12.4 give "12 P.".
TEST(GradeValueLabelTest, GradeLabelsInEveryScaleWithBothSeparators)
{
    for (const LabelRow& row : kGradeLabels) {
        // The rows share the same two assertions, so the trace is what names the failing scale and
        // value.
        SCOPED_TRACE(std::string(row.scale) + " " + row.value);
        const GradeEntity grade = dailyGrade(row.value, semesterDay(1), QString::fromLatin1(row.scale));
        // The class uses noten_1_6 for both kinds, so a row such as 12.4 in punkte_0_15 can only
        // give "12 P." if the grade's stored scale wins.
        const GradingConfig grading = config("noten_1_6", "noten_1_6");
        EXPECT_EQ(GradeValueLabel::forGrade(grade, grading, DecimalSeparator::comma), row.withComma);
        EXPECT_EQ(GradeValueLabel::forGrade(grade, grading, DecimalSeparator::point), row.withPoint);
    }
}

// The result is an empty optional, not an empty text or a dash; a placeholder is left to the
// caller.
TEST(GradeValueLabelTest, AGradeWithoutValueHasNoLabel)
{
    EXPECT_EQ(GradeValueLabel::forGrade(dailyGrade("", semesterDay(1)), config("noten_1_6", "noten_1_6"),
                                        DecimalSeparator::comma),
              std::nullopt);
}

TEST(GradeValueLabelTest, AGradeIsLabelledInItsOwnScale)
{
    // The first id is the exam scale, the second the participation scale. They differ here so that
    // the label reveals which of them was used.
    const GradingConfig grading = config("noten_1_6", "fuenf_stufen");
    // Stored in points although the class grades participation with symbols.
    EXPECT_EQ(
        GradeValueLabel::forGrade(dailyGrade("12.4", semesterDay(1), "punkte_0_15"), grading, DecimalSeparator::comma),
        "12 P.");
    // Unknown ids fall back to the class's scale of the grade's kind.
    EXPECT_EQ(GradeValueLabel::forGrade(dailyGrade("2", semesterDay(1), "alt"), grading, DecimalSeparator::comma), "+");
    // This grade names no scale and belongs to a written assessment, so the exam scale applies.
    // 2.5 is no option of noten_1_6 and shows two decimals, "2,50"; the participation scale would
    // have given "o".
    const auto w1 = assessment("w1", AssessmentType::written, 1);
    EXPECT_EQ(GradeValueLabel::forGrade(assessmentGrade(w1, "2.5"), grading, DecimalSeparator::comma), "2,50");
}

// Results never take a numeric option's own label: 1.7 in noten_tendenz stays "1,7", where a
// single grade would read "2+". Numeric grade scales show one decimal with halves rounded up, so
// 2.25 gives "2,3" and 2.24 gives "2,2". Points, percent and symbol scales behave as they do for
// grades.
const LabelRow kResultLabels[] = {
    {"noten_1_6", "2.25", "2,3", "2.3"},    {"noten_1_6", "2.35", "2,4", "2.4"},
    {"noten_1_6", "2.24", "2,2", "2.2"},    {"noten_tendenz", "1.7", "1,7", "1.7"},
    {"noten_at_1_5", "2.25", "2,3", "2.3"}, {"noten_at_1_5_tendenz", "3.65", "3,7", "3.7"},
    {"noten_ch_1_6", "4.75", "4,8", "4.8"}, {"noten_ch_1_6_viertel", "4.625", "4,6", "4.6"},
    {"punkte_0_15", "6.5", "7 P.", "7 P."}, {"percent", "69.5", "70 %", "70 %"},
    {"fuenf_stufen", "2.5", "o", "o"},      {"drei_stufen", "1.4", "+", "+"},
};

TEST(GradeValueLabelTest, ResultsShowOneDecimalOrTheNearestSymbol)
{
    for (const LabelRow& row : kResultLabels) {
        SCOPED_TRACE(std::string(row.scale) + " " + row.value);
        // A ScaledValue carries its scale with it, so no class configuration is needed to label
        // it.
        const ScaledValue value{dec(row.value), scale(row.scale)};
        EXPECT_EQ(value.label(DecimalSeparator::comma), row.withComma);
        EXPECT_EQ(value.label(DecimalSeparator::point), row.withPoint);
    }
}

// The first part is the participation value in the exam scale, the second the label in the
// participation scale. Without the first there is no summary; without the second the first stands
// alone.
TEST(GradeValueLabelTest, ParticipationSummaryNeedsTheExamScaleValue)
{
    const GradingConfig symbols = config("noten_1_6", "fuenf_stufen");
    EXPECT_EQ(GradeValueLabel::participationSummaryParts(std::nullopt, symbols, DecimalSeparator::comma), std::nullopt);

    GradeResult result;
    // A value in the participation scale is not enough by itself, so the summary stays empty.
    result.participation = ScaledValue{dec("2"), scale("fuenf_stufen")};
    EXPECT_EQ(GradeValueLabel::participationSummaryParts(result, symbols, DecimalSeparator::comma), std::nullopt);

    // An override without daily grades: the grade alone.
    result.participation.reset();
    // 2.25 is rounded to one decimal like other results, giving "2.3" with the point.
    result.participationInExamScale = dec("2.25");
    EXPECT_EQ(GradeValueLabel::participationSummaryParts(result, symbols, DecimalSeparator::point),
              (ParticipationSummaryParts{"2.3", std::nullopt}));

    // With both values present each is labelled in its own scale: 2.25 as "2,3" and 2 as the
    // symbol "+".
    result.participation = ScaledValue{dec("2"), scale("fuenf_stufen")};
    EXPECT_EQ(GradeValueLabel::participationSummaryParts(result, symbols, DecimalSeparator::comma),
              (ParticipationSummaryParts{"2,3", QStringLiteral("+")}));
}

// A known stored id wins. A missing or unknown one, such as "nix", falls back to the class: daily
// grades take the participation scale, written assessments the exam scale.
TEST(GradeScaleResolverTest, StoredScaleFirstThenTheClassScaleOfTheKind)
{
    const GradingConfig grading = config("punkte_0_15", "drei_stufen");
    const auto w1 = assessment("w1", AssessmentType::written, 1);
    EXPECT_EQ(GradeScaleResolver::scaleFor(dailyGrade("1", semesterDay(1)), grading)->id(), "drei_stufen");
    EXPECT_EQ(GradeScaleResolver::scaleFor(assessmentGrade(w1, "1"), grading)->id(), "punkte_0_15");
    EXPECT_EQ(GradeScaleResolver::scaleFor(assessmentGrade(w1, "1", "percent"), grading)->id(), "percent");
    EXPECT_EQ(GradeScaleResolver::scaleFor(assessmentGrade(w1, "1", "nix"), grading)->id(), "punkte_0_15");

    // A participation override without a stored scale falls back to the exam scale punkte_0_15,
    // unlike a daily grade, which would take drei_stufen.
    EXPECT_EQ(GradeScaleResolver::scaleForOverride(
                  gradeOverride(GradeScope::year, GradeOverrideKind::participation, "1"), grading)
                  ->id(),
              "punkte_0_15");
    EXPECT_EQ(GradeScaleResolver::scaleForOverride(
                  gradeOverride(GradeScope::year, GradeOverrideKind::participation, "1", "fuenf_stufen"), grading)
                  ->id(),
              "fuenf_stufen");

    // The first argument decides: without an assessment id the last scale id is returned, with one
    // such as "w1" the middle one.
    EXPECT_EQ(GradeScaleResolver::markerFor(std::nullopt, "punkte_0_15", "drei_stufen"), "drei_stufen");
    EXPECT_EQ(GradeScaleResolver::markerFor(QStringLiteral("w1"), "punkte_0_15", "drei_stufen"), "punkte_0_15");
}

}  // namespace
}  // namespace sorvantik
