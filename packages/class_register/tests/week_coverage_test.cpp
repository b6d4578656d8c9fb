/*
 * Checks how WeekCoverage turns class sizes and marks into a status for a class on a day. from()
 * takes both inputs, and statusFor() weighs the pupils recorded on the day against the class size.
 * The current day is passed in, so the results do not depend on the clock.
 */
#include "packages/class_register/grades/week_coverage.h"
#include "packages/class_register/tests/grade_test_support.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using namespace gradetest;

// Numbers the pupils from s0, so each mark counts: 12 pupils give s0 to s11.
QList<CoverageMark> marksOf(const QString& classId, CalendarDay on, int students)
{
    QList<CoverageMark> marks;
    for (int i = 0; i < students; ++i) {
        marks.append(CoverageMark{classId, on, QStringLiteral("s%1").arg(i)});
    }
    return marks;
}

TEST(WeekCoverageTest, StatusFollowsTheRecordedShareOfTheClass)
{
    const CalendarDay today = day(QStringLiteral("2024-10-02"));
    struct Case
    {
        const char* name;
        QHash<QString, int> sizes;
        QList<CoverageMark> marks;
        CalendarDay on;
        // Empty where no status applies: on a day after today, even with 25 of 25 recorded, and
        // for a class that has size 0 or no known size.
        std::optional<CoverageStatus> status;
    };
    const std::vector<Case> cases{
        {"nobody recorded", {{"c", 25}}, {}, today, CoverageStatus::open},
        {"12 of 25", {{"c", 25}}, marksOf("c", today, 12), today, CoverageStatus::started},
        {"25 of 25", {{"c", 25}}, marksOf("c", today, 25), today, CoverageStatus::done},
        {"more than the class", {{"c", 2}}, marksOf("c", today, 3), today, CoverageStatus::done},
        {"a day after today", {{"c", 25}}, marksOf("c", today.next(), 25), today.next(), std::nullopt},
        {"an earlier day", {{"c", 25}}, marksOf("c", today.previous(), 1), today.previous(), CoverageStatus::started},
        {"a class of size 0", {{"c", 0}}, {}, today, std::nullopt},
        {"an unknown class", {{"other", 3}}, {}, today, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WeekCoverage::from(c.sizes, c.marks).statusFor("c", c.on, today), c.status) << c.name;
    }
}

TEST(WeekCoverageTest, AStudentCountsOncePerDay)
{
    const CalendarDay on = day(QStringLiteral("2024-10-01"));
    // The repeated s1 counts once, which with s2 makes 2 for the first day. The next day and class
    // "d" are counted apart.
    const WeekCoverage coverage = WeekCoverage::from(
        {{"c", 3}}, {{"c", on, "s1"}, {"c", on, "s1"}, {"c", on, "s2"}, {"c", on.next(), "s1"}, {"d", on, "s1"}});
    EXPECT_EQ(coverage.recordedCount("c", on), 2);
    EXPECT_EQ(coverage.recordedCount("c", on.next()), 1);
    // Marks count even for a class without a size, whose classSize is then 0.
    EXPECT_EQ(coverage.recordedCount("d", on), 1);
    EXPECT_EQ(coverage.recordedCount("c", on.addDays(5)), 0);
    EXPECT_EQ(coverage.classSize("d"), 0);
    EXPECT_EQ((ClassDay{"c", on}.toString()), "c@2024-10-01");
    // The same marks in another order and without the repeat, so equality must rest on the
    // distinct marks.
    const WeekCoverage reordered =
        WeekCoverage::from({{"c", 3}}, {{"d", on, "s1"}, {"c", on.next(), "s1"}, {"c", on, "s2"}, {"c", on, "s1"}});
    EXPECT_EQ(coverage, reordered);
}

}  // namespace
}  // namespace sorvantik
