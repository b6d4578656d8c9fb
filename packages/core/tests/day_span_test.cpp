/*
 * Checks spans of calendar days whose first and last day both belong to the span. Days are written
 * as ISO texts and turned into values by isoDay, and results are compared either as days or in the
 * text form "start..end". A span may be a single day but may not start after its end, which the
 * constructor refuses with an exception.
 */
#include "packages/core/app_error.h"
#include "packages/core/time/day_span.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

CalendarDay isoDay(const char* iso)
{
    return CalendarDay::parse(QString::fromLatin1(iso));
}

TEST(DaySpanTest, OneDaySpanContainsOnlyItsDay)
{
    const DaySpan one(isoDay("2024-08-01"), isoDay("2024-08-01"));
    EXPECT_TRUE(one.contains(isoDay("2024-08-01")));
    EXPECT_FALSE(one.contains(isoDay("2024-07-31")));
    EXPECT_FALSE(one.contains(isoDay("2024-08-02")));
    EXPECT_EQ(one.days().size(), 1);
}

TEST(DaySpanTest, Intersection)
{
    struct Case
    {
        const char *a1, *a2, *b1, *b2;
        std::optional<const char*> expected;
    };
    // Spans that meet on August 10 share that one day, because both ends are inclusive. Spans
    // ending on the 10th and starting on the 11th are adjacent but share nothing, in either order.
    const std::vector<Case> cases = {
        {"2024-08-01", "2024-08-10", "2024-08-10", "2024-08-20", "2024-08-10..2024-08-10"},
        {"2024-08-01", "2024-08-10", "2024-08-05", "2024-08-20", "2024-08-05..2024-08-10"},
        {"2024-08-01", "2024-08-31", "2024-08-05", "2024-08-06", "2024-08-05..2024-08-06"},
        {"2024-08-01", "2024-08-10", "2024-08-11", "2024-08-20", std::nullopt},
        {"2024-08-11", "2024-08-20", "2024-08-01", "2024-08-10", std::nullopt},
    };
    for (const auto& c : cases) {
        const DaySpan a(isoDay(c.a1), isoDay(c.a2));
        const DaySpan b(isoDay(c.b1), isoDay(c.b2));
        const auto both = a.intersection(b);
        ASSERT_EQ(both.has_value(), c.expected.has_value()) << c.a1 << " " << c.b1;
        if (both) {
            EXPECT_EQ(both->toString(), QString::fromLatin1(*c.expected));
            // The result must not depend on which span is asked.
            EXPECT_EQ(b.intersection(a), both);
        }
    }
}

TEST(DaySpanTest, ClampAndText)
{
    const DaySpan year(isoDay("2024-08-01"), isoDay("2025-07-31"));
    // A day outside moves to the nearer end, and a day inside stays as it is.
    EXPECT_EQ(year.clamp(isoDay("2024-07-01")), isoDay("2024-08-01"));
    EXPECT_EQ(year.clamp(isoDay("2025-08-01")), isoDay("2025-07-31"));
    EXPECT_EQ(year.clamp(isoDay("2024-12-24")), isoDay("2024-12-24"));
    EXPECT_EQ(year.toString(), QStringLiteral("2024-08-01..2025-07-31"));
    EXPECT_EQ(year, DaySpan(isoDay("2024-08-01"), isoDay("2025-07-31")));
}

TEST(DaySpanTest, RefusesAStartAfterTheEnd)
{
    try {
        DaySpan(isoDay("2024-08-02"), isoDay("2024-08-01"));
        FAIL() << "no exception";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Keine Tagesspanne: 2024-08-02 > 2024-08-01"));
    }
}

}  // namespace
}  // namespace sorvantik
