/*
 * Drives one grade input through its four ways in: taps on options, typed text, slider moves and
 * values handed over by its owner. The first three return an optional Change, a value with the
 * text that goes with it, while given answers only whether it took the new value. Tests start from
 * a known grade, because what a call reports depends on the value held before it.
 */
#include "app/features/grades/presentation/grade_input_state.h"
#include "packages/core/grading/grading_system_registry.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

GradingSystemPtr system(const char* id)
{
    return GradingSystemRegistry::fromId(QString::fromUtf8(id));
}

using Change = GradeInputState::Change;

TEST(GradeInputStateTest, TappingPicksAnOptionAndTappingTheSelectedOneClearsIt)
{
    GradeInputState input(system("noten_1_6"), Decimal(2));
    EXPECT_EQ(input.selectedIndex(), 1);
    EXPECT_EQ(input.focusIndex(), 1);
    EXPECT_EQ(input.tap(4), (Change{Decimal(5), QStringLiteral("5")}));
    EXPECT_EQ(input.selectedIndex(), 4);
    // An empty Change reports that the grade was cleared. No Change at all, as for index 17 among
    // six options, means that nothing happened.
    EXPECT_EQ(input.tap(4), Change{});
    EXPECT_FALSE(input.current());
    // With nothing selected the focus falls back to the first option.
    EXPECT_EQ(input.focusIndex(), 4 - 4);
    EXPECT_FALSE(input.tap(17));
}

TEST(GradeInputStateTest, KeepsItsValueAgainstItsOwnEchoButTakesNewValuesAndSystems)
{
    GradeInputState input(system("noten_1_6"), Decimal(2));
    input.tap(2);  // 3
    // The owner still shows 2, then the echo 3 arrives: both leave the current value alone.
    EXPECT_FALSE(input.given(system("noten_1_6"), Decimal(2)));
    EXPECT_FALSE(input.given(system("noten_1_6"), Decimal(3)));
    EXPECT_EQ(input.current(), Decimal(3));
    // A value from elsewhere is taken.
    EXPECT_TRUE(input.given(system("noten_1_6"), Decimal(6)));
    EXPECT_EQ(input.current(), Decimal(6));
    // So is a new system, even with the same value.
    EXPECT_TRUE(input.given(system("punkte_0_15"), Decimal(6)));
    EXPECT_EQ(input.system()->id(), QStringLiteral("punkte_0_15"));
}

TEST(GradeInputStateTest, TheNumberFieldAcceptsPlainDecimalTextOnlyAndClampsIntoTheRange)
{
    struct Case
    {
        const char* text;
        std::optional<Change> reported;
    };
    const Case cases[] = {
        {"42", Change{Decimal(42), QStringLiteral("42")}},
        {" 42 ", Change{Decimal(42), QStringLiteral("42")}},
        {"150", Change{Decimal(100), QStringLiteral("100")}},
        {"-5", Change{Decimal(0), QStringLiteral("0")}},
        {"12,5", Change{Decimal::parse(u"12.5"), QStringLiteral("12")}},
        {"99.9", Change{Decimal::parse(u"99.9"), QStringLiteral("99")}},
        {"", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"1e999999", std::nullopt},
        {"0x10", std::nullopt},
        {"1.2.3", std::nullopt},
        {".", std::nullopt},
        {"12abc", std::nullopt},
        {"1234567890123", std::nullopt},
    };
    for (const Case& c : cases) {
        GradeInputState input(system("percent"), Decimal(50));
        // The text beside the value is cut, not rounded: "12,5" is read with its comma as a
        // decimal point and reports 12.5 with "12".
        EXPECT_EQ(input.edit(QString::fromUtf8(c.text)), c.reported) << c.text;
        // The field keeps what was typed; an ignored text leaves the grade.
        EXPECT_EQ(input.fieldText(), QString::fromUtf8(c.text)) << c.text;
        // For an ignored text the expected grade is the starting 50.
        EXPECT_EQ(input.current(), c.reported ? c.reported->value : std::optional<Decimal>(Decimal(50))) << c.text;
    }
}

TEST(GradeInputStateTest, TheSliderSetsTheFieldToAWholeNumber)
{
    GradeInputState input(system("percent"), std::nullopt);
    EXPECT_EQ(input.fieldText(), QString());
    // The value keeps its fraction while the text drops it; rounding would show 74 here.
    EXPECT_EQ(input.slide(73.6), (Change{Decimal::parse(u"73.6"), QStringLiteral("73")}));
    EXPECT_EQ(input.fieldText(), QStringLiteral("73"));
    EXPECT_FALSE(input.slide(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
}  // namespace sorvantik
