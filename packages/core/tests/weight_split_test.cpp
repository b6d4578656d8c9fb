/*
 * Checks that WeightSplit holds a percentage from 0 to 100: clamped moves outside values to the
 * nearer end, while the constructor throws ArgumentError.
 */
#include "packages/core/app_error.h"
#include "packages/core/grading/weight_split.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace sorvantik {
namespace {

TEST(WeightSplitTest, ClampedKeepsTheRange)
{
    const std::vector<std::pair<int, int>> cases = {{-5, 0}, {0, 0}, {40, 40}, {100, 100}, {120, 100}};
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(WeightSplit::clamped(input).percent(), expected) << input;
    }
}

TEST(WeightSplitTest, ConstructorRefusesOutOfRangeAndValuesCompareAsIntegers)
{
    // -1 and 101 are the first values beyond either end.
    EXPECT_THROW(WeightSplit(-1), ArgumentError);
    EXPECT_THROW(WeightSplit(101), ArgumentError);
    EXPECT_EQ(WeightSplit(50), WeightSplit::clamped(50));
    EXPECT_NE(WeightSplit(50), WeightSplit(60));
    EXPECT_EQ(qHash(WeightSplit(30)), ::qHash(30));
    std::unordered_set<WeightSplit> set{WeightSplit(30), WeightSplit(30), WeightSplit(70)};
    // The second 30 is dropped as a duplicate, leaving 30 and 70.
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace sorvantik
