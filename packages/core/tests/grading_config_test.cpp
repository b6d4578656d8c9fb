/*
 * Checks when two grading configurations count as equal: two scales and three weight splits must
 * match. Scales match by id, so separate objects with different labels can still be the same
 * scale.
 */
#include "packages/core/grading/grading_config.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/grading/numeric_grading_system.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(GradingConfigTest, EqualByScaleIdsAndSplits)
{
    // A scale object of its own with a registry id counts as that scale.
    const auto ownNoten = std::make_shared<NumericGradingSystem>(
        GradingSystemInfo{QStringLiteral("noten_1_6"), QStringLiteral("anders")},
        NumericScale{.minValue = 1, .maxValue = 6, .bestValue = 1, .worstValue = 6});
    const GradingSystemPtr noten = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    const GradingSystemPtr symbols = GradingSystemRegistry::fromId(QStringLiteral("fuenf_stufen"));

    const GradingConfig config{noten, symbols, WeightSplit(40), WeightSplit(60), WeightSplit(50)};
    const GradingConfig same{ownNoten, symbols, WeightSplit(40), WeightSplit(60), WeightSplit(50)};
    EXPECT_EQ(config, same);
    // Equal configurations must hash alike, so the hash may not depend on the address or label of
    // a scale object.
    EXPECT_EQ(qHash(config), qHash(same));

    // Each entry departs from config in a single field, in the order of the fields, so a field
    // left out of the comparison makes exactly one entry fail.
    const GradingConfig others[] = {
        {symbols, symbols, WeightSplit(40), WeightSplit(60), WeightSplit(50)},
        {noten, noten, WeightSplit(40), WeightSplit(60), WeightSplit(50)},
        {noten, symbols, WeightSplit(41), WeightSplit(60), WeightSplit(50)},
        {noten, symbols, WeightSplit(40), WeightSplit(40), WeightSplit(50)},
        {noten, symbols, WeightSplit(40), WeightSplit(60), WeightSplit(60)},
    };
    for (const GradingConfig& other : others) {
        EXPECT_NE(config, other);
    }
}

}  // namespace
}  // namespace sorvantik
