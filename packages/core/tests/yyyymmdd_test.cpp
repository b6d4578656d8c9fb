/*
 * Checks the conversion between numbers such as 20250915 and CalendarDay in both directions.
 */
#include "packages/core/time/yyyymmdd.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(YyyymmddTest, OnlyRealDaysAndBack)
{
    // CalendarDay::of would carry 29 February 2025 over to 1 March, so the rows without a real day
    // expect nullopt.
    const std::pair<qint64, std::optional<CalendarDay>> cases[] = {
        {20250915, CalendarDay::of(2025, 9, 15)},
        {20240229, CalendarDay::of(2024, 2, 29)},
        {20250229, std::nullopt},
        {20250231, std::nullopt},
        {20251301, std::nullopt},
        {0, std::nullopt},
        {-20250915, std::nullopt},
        {120250915, std::nullopt},
    };
    for (const auto& [value, day] : cases) {
        EXPECT_EQ(dayOfYyyymmdd(value), day) << value;
        if (day) {
            EXPECT_EQ(yyyymmddOf(*day), value);
        }
    }
}

}  // namespace
}  // namespace sorvantik
