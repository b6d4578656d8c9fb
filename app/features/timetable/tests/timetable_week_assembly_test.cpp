/*
 * Checks how the week provider turns classes, schedules, live lessons and the time grid into one
 * week, and how the current slot provider follows that week. The fixture backs these four inputs
 * with stream controllers, so each test decides when one delivers, fails or stays silent; school
 * year, holidays, year configuration and clock are given values. A listener appends the week's
 * states to a shared list, and the tests look at the newest entry after each step. Nothing waits
 * between a delivery and its check, so a delivery has to reach the listener at once.
 */
#include "app/features/timetable/current_slot_provider.h"
#include "app/features/timetable/live_lessons_provider.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "app/features/timetable/timetable_week_provider.h"

#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/time/time_providers.h"
#include "app/features/timetable/tests/timetable_week_fixtures.h"
#include "packages/core/app_error.h"
#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::weekDay;

// The Monday before the fixture's Wednesday; as the key of the provider families it limits their
// overrides to this one week.
const CalendarDay kMonday = weekDay("2024-01-08");

// The week's inputs as test sources: nothing is delivered until the test adds it.
class TimetableWeekAssemblyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Wednesday 10:05 falls into period 3 of the school day grid (09:50 to 10:35), the period
        // of the lesson that deliverAll() adds.
        clock->setLocal(QDateTime(QDate(2024, 1, 10), QTime(10, 5)));
        const SchoolYearConfigSet configs = test::germanYears();
        container = std::make_unique<Container>(std::vector<Override>{
            allClassesProvider.overrideWith([this](Ref&) { return classes.stream(); }),
            allSchedulesProvider(kMonday).overrideWith([this](Ref&) { return schedules.stream(); }),
            liveLessonsProvider(kMonday).overrideWith([this](Ref&) { return live.stream(); }),
            timegridProvider.overrideWith([this](Ref&) { return grid.stream(); }),
            activeYearProvider.overrideWithValue(QStringLiteral("23/24")),
            holidaysOfYearProvider(QStringLiteral("23/24"))
                .overrideWithValue(AsyncValue<Holidays>::data(test::holidaysOf(configs, "23/24"))),
            schoolYearConfigProvider.overrideWithValue(configs),
            clockProvider.overrideWithValue(clock),
        });
        // The callback holds its own share of the list, so the list lives at least as long as the
        // callback does.
        seen = std::make_shared<QList<AsyncValue<TimetableWeek>>>();
        subscriptions.push_back(container->listen(
            timetableWeekProvider(kMonday),
            [seen = seen](const AsyncValue<TimetableWeek>*, const AsyncValue<TimetableWeek>& next) {
                seen->append(next);
            },
            {}, true));
    }

    // Brings all four inputs to a value: one class, its weekly lesson on Wednesday in period 3,
    // two untimed imports and the eight-period grid.
    void deliverAll()
    {
        classes.add({c7b});
        schedules.add({test::weekSchedule("s", "c7b", weekDay("2024-01-10"), 3, 1)});
        live.add(LiveLessons{{}, {}, 2});
        grid.add(test::schoolDayGrid());
    }

    // Needs at least one recorded state. The reference points into the list, which the next state
    // can reallocate, so call this again after each delivery instead of keeping it.
    const AsyncValue<TimetableWeek>& latest() const { return seen->last(); }

    const SchoolClassEntity c7b = test::weekClass("c7b", "7b");
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    StreamController<QList<SchoolClassEntity>> classes;
    StreamController<QList<ScheduleEntity>> schedules;
    StreamController<LiveLessons> live;
    StreamController<TimegridUnitList> grid;
    std::unique_ptr<Container> container;
    std::shared_ptr<QList<AsyncValue<TimetableWeek>>> seen;
    // Declared last and therefore destroyed first: the listeners end before the container, and the
    // container before the stream controllers its overrides refer to.
    std::vector<Subscription> subscriptions;
};

TEST_F(TimetableWeekAssemblyTest, TheWeekLoadsUntilEveryInputHasDeliveredAndThenSharesOneGrid)
{
    EXPECT_TRUE(latest().isLoading());
    classes.add({c7b});
    schedules.add({});
    live.add(LiveLessons{});
    // Three of four inputs have delivered; the missing grid alone keeps the week loading, even
    // though the other lists are empty.
    EXPECT_TRUE(latest().isLoading());
    EXPECT_FALSE(latest().hasValue());

    schedules.add({test::weekSchedule("s", "c7b", weekDay("2024-01-10"), 3, 1)});
    live.add(LiveLessons{{}, {}, 2});
    grid.add(test::schoolDayGrid());
    ASSERT_TRUE(latest().hasValue());
    ASSERT_FALSE(latest().isLoading());
    const TimetableWeek& week = *latest().valueOrNull();
    EXPECT_EQ(week.monday, kMonday);
    EXPECT_FALSE(week.isRefreshing);
    EXPECT_EQ(week.untimedImportCount, 2);
    ASSERT_EQ(week.days.size(), 5);
    // Days count from 0, so index 2 is Wednesday, while periodsFor() and slotsFor() take the
    // weekday from 1.
    ASSERT_EQ(week.days.at(2).lessons.size(), 1);
    EXPECT_EQ(week.days.at(2).lessons.first().className, QStringLiteral("7b"));
    // Period 3 with duration 1 ends at 3 + 1 - 1 = 3. Monday has no lesson and stays at 0; the
    // week takes the highest day.
    EXPECT_EQ(week.periodsFor(3).occupiedThrough(), 3);
    EXPECT_EQ(week.periodsFor(1).occupiedThrough(), 0);
    EXPECT_EQ(week.weekPeriods.occupiedThrough(), 3);
    // One conversion of the grid for all five days.
    EXPECT_EQ(week.slotsFor(1).lessons().constData(), week.slotsFor(5).lessons().constData());
}

TEST_F(TimetableWeekAssemblyTest, TheFirstFailingInputInOrderWinsAndTheWeekRecoversWhenItDeliversAgain)
{
    deliverAll();
    ASSERT_TRUE(latest().hasValue());

    const auto schedulesFailed = std::make_exception_ptr(StateError(QStringLiteral("Stunden")));
    const auto classesFailed = std::make_exception_ptr(StateError(QStringLiteral("Klassen")));
    schedules.addError(schedulesFailed);
    EXPECT_EQ(latest().error(), schedulesFailed);
    // The classes fail after the schedules but come before them in the order, so their error
    // replaces the one shown.
    classes.addError(classesFailed);
    EXPECT_EQ(latest().error(), classesFailed);
    EXPECT_FALSE(latest().hasValue());

    classes.add({c7b});
    // The schedules' error was never resolved and shows again once the classes deliver.
    EXPECT_EQ(latest().error(), schedulesFailed);
    // An empty list is a delivery too: it ends the error and leaves Wednesday without lessons.
    schedules.add({});
    ASSERT_TRUE(latest().hasValue());
    EXPECT_FALSE(latest().hasError());
    EXPECT_TRUE(latest().valueOrNull()->days.at(2).lessons.isEmpty());
}

TEST_F(TimetableWeekAssemblyTest, AnInputReloadingWithItsEarlierValueKeepsTheWeekReadyAndMarksItRefreshing)
{
    deliverAll();
    ASSERT_TRUE(latest().hasValue());
    const qsizetype before = seen->size();

    // The source is built again, but the controller adds nothing until the test does, which holds
    // the reload open for the checks.
    container->invalidate(allClassesProvider);
    ASSERT_GT(seen->size(), before);
    ASSERT_TRUE(latest().hasValue());
    EXPECT_FALSE(latest().isLoading());
    EXPECT_TRUE(latest().valueOrNull()->isRefreshing);
    for (qsizetype i = before; i < seen->size(); ++i) {
        EXPECT_TRUE(seen->at(i).hasValue()) << "no loading state in between";
    }

    classes.add({c7b});
    EXPECT_FALSE(latest().valueOrNull()->isRefreshing);
    EXPECT_EQ(latest().valueOrNull()->days.at(2).lessons.size(), 1);
}

TEST_F(TimetableWeekAssemblyTest, TheCurrentSlotFollowsTodaysWeekAndWatchesNoWeekOnASaturday)
{
    // Starts with a value, so the loading check below can only pass if the listener has replaced
    // it.
    const auto slot = std::make_shared<AsyncValue<CurrentSlot>>(AsyncValue<CurrentSlot>::data(NoCurrentSlot{}));
    subscriptions.push_back(container->listen(
        currentSlotProvider,
        [slot](const AsyncValue<CurrentSlot>*, const AsyncValue<CurrentSlot>& next) { *slot = next; }, {}, true));
    EXPECT_TRUE(slot->isLoading());

    deliverAll();
    ASSERT_TRUE(slot->hasValue());
    const auto* lesson = std::get_if<CurrentLesson>(slot->valueOrNull());
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->lesson.className, QStringLiteral("7b"));

    // The slot has no grid of its own in this test; the error reaches it through the week.
    grid.addError(std::make_exception_ptr(StateError(QStringLiteral("Raster"))));
    EXPECT_TRUE(slot->hasError());
    // Ends the week's listener as well as the slot's before the clock moves.
    subscriptions.clear();

    // Saturday: nothing, without a week.
    clock->setLocal(QDateTime(QDate(2024, 1, 13), QTime(10, 5)));
    // A second container whose week throws: if the slot read the week on Saturday, the result
    // would be an error and not a value.
    Container saturday(std::vector<Override>{
        clockProvider.overrideWithValue(clock),
        timetableWeekProvider(kMonday).overrideWith(
            [](Ref&) -> AsyncValue<TimetableWeek> { throw StateError(QStringLiteral("keine Woche am Wochenende")); }),
    });
    const AsyncValue<CurrentSlot> weekend = saturday.read(currentSlotProvider);
    ASSERT_TRUE(weekend.hasValue());
    EXPECT_TRUE(std::holds_alternative<NoCurrentSlot>(*weekend.valueOrNull()));
    // Neither the Monday before this Saturday nor the one after it may have been created.
    EXPECT_FALSE(saturday.exists(timetableWeekProvider(kMonday)));
    EXPECT_FALSE(saturday.exists(timetableWeekProvider(weekDay("2024-01-15"))));
}

}  // namespace
}  // namespace sorvantik
