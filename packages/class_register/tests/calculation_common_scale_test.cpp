/*
 * Checks the conversion between each grading scale and the common scale in both directions. Two
 * tables give fixed pairs, one per direction, and compare decimal text, so a result that is off in
 * its last digit fails. Two further tests go there and back: for 15 points, whose common value is
 * a repeating decimal, and for every option of every registered scale.
 */
#include "packages/class_register/grades/calculation/common_scale.h"
#include "packages/class_register/tests/grade_test_support.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using namespace gradetest;

// The fields change roles with the table: in kToCommon, value is a grade of the scale and common
// its expected common value; in kFromCommon, value is the common value and common the expected
// grade of the scale.
struct ScaleCase
{
    const char* scale;
    const char* value;
    const char* common;
};

// A value of each scale and where it lies on the common scale (1 best, 6 worst).
const ScaleCase kToCommon[] = {
    {"noten_1_6", "1", "1"},
    {"noten_1_6", "6", "6"},
    {"noten_1_6", "2.5", "2.5"},
    {"noten_tendenz", "0.7", "0.7"},
    {"noten_tendenz", "2.3", "2.3"},
    {"noten_at_1_5", "1", "1"},
    {"noten_at_1_5", "5", "6"},
    {"noten_at_1_5", "3", "3.5"},
    {"noten_at_1_5_tendenz", "0.7", "0.625"},
    {"noten_at_1_5_tendenz", "4.3", "5.125"},
    {"noten_ch_1_6", "6", "1"},
    {"noten_ch_1_6", "4", "3"},
    {"noten_ch_1_6", "1", "6"},
    {"noten_ch_1_6_viertel", "5.75", "1.25"},
    {"punkte_0_15", "14", "1"},
    {"punkte_0_15", "11", "2"},
    {"punkte_0_15", "0", "5.6666666666666667"},
    {"percent", "100", "1"},
    {"percent", "0", "6"},
    {"percent", "80", "2"},
    {"percent", "55", "3.25"},
    {"fuenf_stufen", "1", "1"},
    {"fuenf_stufen", "3", "3.5"},
    {"fuenf_stufen", "5", "6"},
    {"drei_stufen", "2", "3.5"},
    {"drei_stufen", "3", "6"},
};

TEST(CommonScaleTest, ValuesOfEveryScaleLieOnTheCommonScale)
{
    for (const ScaleCase& c : kToCommon) {
        SCOPED_TRACE(std::string(c.scale) + " " + c.value);
        // The mapping is linear: on noten_at_1_5, where 1 to 5 covers 1 to 6, a 3 becomes 1 + 2 *
        // 5 / 4 = 3.5.
        EXPECT_EQ(CommonScale::fromSystem(*scale(c.scale), dec(c.value)).toString(), c.common);
    }
}

TEST(CommonScaleTest, FifteenPointsAreExactlyTwoThirds)
{
    // Three points make one common step, so 15 points give (17 - 15) / 3. Compared as a Decimal
    // quotient, since 2/3 has no finite decimal text.
    EXPECT_EQ(CommonScale::fromSystem(*scale("punkte_0_15"), dec("15")), Decimal(2) / Decimal(3));
    // And back without any drift.
    EXPECT_EQ(CommonScale::toSystem(Decimal(2) / Decimal(3), *scale("punkte_0_15")), dec("15"));
}

TEST(CommonScaleTest, EveryOptionOfEveryScaleComesBackUnchanged)
{
    // Walks the registry, so a newly registered scale is tested without a change here.
    for (const GradingSystemPtr& system : GradingSystemRegistry::allSystems()) {
        for (const GradeOption& option : system->options()) {
            SCOPED_TRACE(system->id().toStdString() + " " + option.label.toStdString());
            EXPECT_EQ(CommonScale::toSystem(CommonScale::fromSystem(*system, option.value), *system), option.value);
        }
    }
    // The continuous percent scale has no options: its ends and a middle value.
    for (const char* value : {"0", "37.5", "100"}) {
        // For example, 37.5 percent becomes 1 + 62.5 / 20 = 4.125 and must return as exactly 37.5.
        EXPECT_EQ(CommonScale::toSystem(CommonScale::fromSystem(*scale("percent"), dec(value)), *scale("percent")),
                  dec(value));
    }
}

// Results are clamped to the target's range (widened by its options), never rounded.
const ScaleCase kFromCommon[] = {
    {"noten_1_6", "0.6666666666666667", "1"},
    {"noten_1_6", "6.5", "6"},
    {"noten_tendenz", "0.5", "0.7"},
    {"noten_tendenz", "0.8", "0.8"},
    {"noten_at_1_5", "2.25", "2"},
    {"noten_at_1_5_tendenz", "0.5", "0.7"},
    {"noten_ch_1_6", "0.5", "6"},
    {"noten_ch_1_6", "2.25", "4.75"},
    {"noten_ch_1_6_viertel", "7", "1"},
    {"punkte_0_15", "3.5", "6.5"},
    {"punkte_0_15", "0.5", "15"},
    {"punkte_0_15", "7", "0"},
    {"percent", "2.5", "70"},
    {"percent", "0", "100"},
    {"fuenf_stufen", "2.5", "2.2"},
    {"fuenf_stufen", "7", "5"},
    {"fuenf_stufen", "0", "1"},
    {"drei_stufen", "3.5", "2"},
};

TEST(CommonScaleTest, CommonValuesConvertIntoEveryScaleClamped)
{
    for (const ScaleCase& c : kFromCommon) {
        SCOPED_TRACE(std::string(c.scale) + " " + c.value);
        // On punkte_0_15, 3.5 gives 17 - 3 * 3.5 = 6.5, unrounded although the scale's grades are
        // whole points; 0.5 would give 15.5 and is held at 15, and 7 would give -4 and is held at
        // 0.
        EXPECT_EQ(CommonScale::toSystem(dec(c.value), *scale(c.scale)).toString(), c.common);
    }
}

}  // namespace
}  // namespace sorvantik
