/*
 * Checks which days become columns of the grade matrix, from a class's own lessons, imported
 * lessons, recorded days and holidays. Each case feeds the lists to one calculation for the same
 * school year and compares the resulting days, including their order. The school year bounds every
 * source. Holidays remove own and imported lessons, but not a day on which something was recorded.
 */
#include "app/features/grades/presentation/tests/day_lists.h"
#include "app/features/grades/presentation/matrix_date_calculator.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::day;
using test::days;

// A lesson on that weekday from `from` to `to`, every `interval` weeks.
ScheduleEntity lesson(int weekday, const char* from, const char* to, int interval = 1)
{
    ScheduleEntity schedule;
    // The id comes from the start day alone, so two lessons starting on the same day would share
    // it.
    schedule.id = QStringLiteral("s") + QString::fromLatin1(from);
    schedule.classId = QStringLiteral("c1");
    // Weekdays count from Monday as 1.
    schedule.dayOfWeek = weekday;
    // Both ends belong to the span: a lesson from 2024-09-02 to 2024-09-02 still takes place once.
    schedule.validity = DaySpan(day(from), day(to));
    schedule.intervalWeeks = interval;
    return schedule;
}

HolidayEntity holiday(const char* from, const char* to)
{
    return HolidayEntity{QString::fromLatin1(from),
                         QStringLiteral("Ferien"),
                         DaySpan(day(from), day(to)),
                         QStringLiteral("24/25"),
                         HolidaySource::manual,
                         std::nullopt,
                         Instant()};
}

TEST(MatrixDateCalculatorTest, OwnImportedAndRecordedDaysInsideTheYearWithoutHolidaysUnlessRecorded)
{
    struct Case
    {
        const char* name;
        QList<ScheduleEntity> schedules;
        QList<HolidayEntity> holidays;
        // Recorded days, which holidays do not hide; imported ones below are hidden like own
        // lessons.
        QList<CalendarDay> extra;
        QList<CalendarDay> imported;
        QList<CalendarDay> expected;
    };
    // In the fortnightly case the steps are 2, 16 and 30 September, then 14 and 28 October. The
    // 16th falls into the holiday and is dropped but still counts as a step; restarting after the
    // holiday would move the next lesson to the 23rd.
    const Case cases[] = {
        {"a holiday week hides the recurring Monday",
         {lesson(1, "2024-10-01", "2024-10-31")},
         {holiday("2024-10-14", "2024-10-18")},
         {},
         {},
         days({"2024-10-07", "2024-10-21", "2024-10-28"})},
        {"unless a grade or an absence was recorded on it",
         {lesson(1, "2024-10-01", "2024-10-31")},
         {holiday("2024-10-14", "2024-10-18")},
         days({"2024-10-14"}),
         {},
         days({"2024-10-07", "2024-10-14", "2024-10-21", "2024-10-28"})},
        {"an imported and an own lesson on one day give one column",
         {lesson(1, "2024-09-02", "2024-09-02")},
         {},
         {},
         days({"2024-09-02"}),
         days({"2024-09-02"})},
        {"a schedule valid from late in the year contributes from its start",
         {lesson(3, "2025-07-09", "2099-12-31")},
         {},
         {},
         {},
         days({"2025-07-09", "2025-07-16", "2025-07-23", "2025-07-30"})},
        {"a schedule valid entirely before the year contributes nothing",
         {lesson(1, "2023-09-01", "2024-07-31")},
         {},
         {},
         {},
         {}},
        {"recorded days before or after the year make no column", {}, {}, days({"2024-07-31", "2025-08-01"}), {}, {}},
        {"imported days outside the year or in the holidays are not taken",
         {},
         {holiday("2024-12-23", "2025-01-03")},
         {},
         days({"2024-07-31", "2024-12-23", "2024-12-20", "2025-08-01"}),
         days({"2024-12-20"})},
        {"a fortnightly lesson across a holiday keeps counting from its first day",
         {lesson(1, "2024-09-02", "2024-10-31", 2)},
         {holiday("2024-09-16", "2024-09-20")},
         {},
         {},
         days({"2024-09-02", "2024-09-30", "2024-10-14", "2024-10-28"})},
        {"a holiday over the year's last day, with a day recorded in it",
         {lesson(1, "2025-07-01", "2025-12-31")},
         {holiday("2025-07-28", "2025-08-15")},
         days({"2025-07-30"}),
         {},
         days({"2025-07-07", "2025-07-14", "2025-07-21", "2025-07-30"})},
        {"one day from three sources is one column",
         {lesson(2, "2024-11-05", "2024-11-05")},
         {},
         days({"2024-11-05", "2024-11-05"}),
         days({"2024-11-05"}),
         days({"2024-11-05"})},
        {"repeated recorded days come out once and in order",
         {},
         {},
         days({"2024-10-03", "2024-10-01", "2024-10-03"}),
         {},
         days({"2024-10-01", "2024-10-03"})},
    };
    // The cases use 2024-07-31 and 2025-08-01 as the nearest days outside. A schedule running
    // until 2099 ends with the last Wednesday inside, 2025-07-30.
    const DaySpan year(day("2024-08-01"), day("2025-07-31"));
    for (const Case& c : cases) {
        // The members are filled by position. The extra and imported lists have the same type, so
        // swapping them would compile and quietly exchange their holiday rules.
        MatrixDateInput input{c.schedules, c.holidays, c.extra, c.imported, year};
        EXPECT_EQ(MatrixDateCalculator::calculate(std::move(input)), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace sorvantik
