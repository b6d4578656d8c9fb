/*
 * Checks which week and weekday the timetable opens on, how navigation moves them, and what is
 * displayed while a week is being computed. A container with a fixed clock replaces the viewed
 * year and two weeks by states the test sets by hand, so a change of year or a finished
 * computation can be triggered at a chosen moment. Navigation picks the requested week, and the
 * display combines it with that week's value and the last one that was ready. The order of the
 * steps in these tests matters, because each expectation builds on the state left by the one
 * before.
 */
#include "app/features/timetable/timetable_core_providers.h"
#include "app/features/timetable/timetable_week_display_provider.h"
#include "app/features/timetable/timetable_week_provider.h"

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

using LabelState = test::WeekTestState<QString>;
using WeekState = test::WeekTestState<AsyncValue<TimetableWeek>>;

// The active year is overridden to watch this state, so calling set on it acts like the user
// switching the year.
const NotifierProvider<LabelState> viewedLabel(QStringLiteral("navTestViewedLabel"),
                                               [] { return std::make_shared<LabelState>(QStringLiteral("23/24")); });
// Starts as loading, so the display has nothing to show until a test supplies a value.
const NotifierProvider<WeekState> firstWeek(QStringLiteral("navTestFirstWeek"), [] {
    return std::make_shared<WeekState>(AsyncValue<TimetableWeek>::loading());
});
const NotifierProvider<WeekState> secondWeek(QStringLiteral("navTestSecondWeek"), [] {
    return std::make_shared<WeekState>(AsyncValue<TimetableWeek>::loading());
});

const CalendarDay kFirst = weekDay("2024-01-08");
const CalendarDay kSecond = weekDay("2024-01-15");

// A session's timetable state over a fixed clock; the viewed year and the weeks of 8 and 15 January
// are the test's own.
std::unique_ptr<Container> navContainer(const QDateTime& now)
{
    auto clock = std::make_shared<test::ManualClock>();
    clock->setLocal(now);
    // Just the weeks of 8 and 15 January are replaced. A test that watches the display has to stay
    // within those two, or the real computation of a week would run.
    return std::make_unique<Container>(std::vector<Override>{
        clockProvider.overrideWithValue(clock),
        activeYearProvider.overrideWith([](Ref& ref) { return ref.watch(viewedLabel); }),
        schoolYearConfigProvider.overrideWithValue(test::germanYears()),
        timetableWeekProvider(kFirst).overrideWith([](Ref& ref) { return ref.watch(firstWeek); }),
        timetableWeekProvider(kSecond).overrideWith([](Ref& ref) { return ref.watch(secondWeek); }),
    });
}

QDateTime at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(9, 0));
}

TEST(TimetableNav, TheFirstWeekIsTodaysOrOnAWeekendTheNext)
{
    struct Case
    {
        const char* name;
        QDateTime now;
        TimetableNavState expected;
    };
    // The selected day counts from 1 for Monday to 5 for Friday. Saturday the 13th gives the same
    // result as Monday the 15th, since the weekend already opens the coming week.
    const QList<Case> cases{
        {"Wednesday 10 January", at(2024, 1, 10), {kFirst, 3}},
        {"Saturday 13 January", at(2024, 1, 13), {kSecond, 1}},
        {"Sunday 14 January", at(2024, 1, 14), {kSecond, 1}},
        {"Monday 15 January", at(2024, 1, 15), {kSecond, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto container = navContainer(c.now);
        EXPECT_EQ(container->read(timetableNavProvider), c.expected);
    }
}

TEST(TimetableNav, StepsCrossIntoTheNeighbouringWeeksAndKeepTheWeekday)
{
    const auto container = navContainer(at(2024, 1, 12));  // Friday
    const auto nav = container->notifier(timetableNavProvider);
    EXPECT_EQ(nav->state(), (TimetableNavState{kFirst, 5}));

    // From Friday the next day is Monday of the following week, and the step back returns to
    // Friday, so the weekend is skipped both ways.
    nav->nextDay();
    EXPECT_EQ(container->read(timetableNavProvider), (TimetableNavState{kSecond, 1}));
    nav->previousDay();
    EXPECT_EQ(nav->state(), (TimetableNavState{kFirst, 5}));
    nav->selectDay(3);
    nav->nextWeek();
    EXPECT_EQ(nav->state(), (TimetableNavState{kSecond, 3}));
    // Two steps back from 15 January lead over the 8th to the 1st, and Wednesday stays selected.
    nav->previousWeek();
    nav->previousWeek();
    EXPECT_EQ(nav->state(), (TimetableNavState{weekDay("2024-01-01"), 3}));
    nav->previousDay();
    EXPECT_EQ(nav->state().selectedDay, 2);

    // Any day goes to its own week, a weekend with Monday selected.
    nav->goToWeekOf(weekDay("2024-03-21"));
    EXPECT_EQ(nav->state(), (TimetableNavState{weekDay("2024-03-18"), 4}));
    // Sunday 24 March stays in the week of the 18th. This differs from the opening week, where a
    // weekend moves on to the next one.
    nav->goToWeekOf(weekDay("2024-03-24"));
    EXPECT_EQ(nav->state(), (TimetableNavState{weekDay("2024-03-18"), 1}));
}

TEST(TimetableNav, AChangeOfTheViewedYearOpensItsAnchorWeekButItsFirstValueDoesNot)
{
    // Wednesday 12 June 2024, in 23/24.
    const auto container = navContainer(at(2024, 6, 12));
    const auto nav = container->notifier(timetableNavProvider);
    const auto label = container->notifier(viewedLabel);
    EXPECT_EQ(nav->state(), (TimetableNavState{weekDay("2024-06-10"), 3}));
    // Leaves today's week before the year changes, so the later return to 10 June shows that the
    // anchor was worked out again and the position of 17 June was not restored.
    nav->nextWeek();

    // 24/25 begins on Thursday 1 August.
    label->set(QStringLiteral("24/25"));
    // The Monday still lies in July, in the old year; the first day of the new year is the fourth
    // of that week.
    EXPECT_EQ(nav->state(), (TimetableNavState{weekDay("2024-07-29"), 4}));
    // Back to the year of today: today's week.
    label->set(QStringLiteral("23/24"));
    EXPECT_EQ(nav->state(), (TimetableNavState{weekDay("2024-06-10"), 3}));
    // 26/27 begins on a Saturday: its week, Monday selected.
    label->set(QStringLiteral("26/27"));
    EXPECT_EQ(nav->state(), (TimetableNavState{weekDay("2026-07-27"), 1}));
}

TEST(TimetableNav, TheDisplayKeepsTheLastReadyWeekWhileAnotherIsComputed)
{
    const auto container = navContainer(at(2024, 1, 10));
    std::vector<Subscription> keep;
    QList<TimetableWeekDisplay> shown;
    // The listener is also called once on registration, which is why one display is already
    // recorded before anything changes.
    keep.push_back(container->listen(
        timetableWeekDisplayProvider,
        [&](const TimetableWeekDisplay*, const TimetableWeekDisplay& next) { shown.append(next); }, {}, true));
    const auto first = container->notifier(firstWeek);
    const auto second = container->notifier(secondWeek);
    const auto nav = container->notifier(timetableNavProvider);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(std::holds_alternative<WeekPending>(shown.last()));

    const TimetableWeek ready = test::quietWeek(kFirst);
    first->set(AsyncValue<TimetableWeek>::data(ready));
    EXPECT_EQ(shown.last(), TimetableWeekDisplay(WeekReady{ready}));

    // Another weekday of the same week changes nothing.
    nav->selectDay(1);
    // Still the pending and the ready display: the selected day is not part of what is shown, so
    // watchers are not called again.
    EXPECT_EQ(shown.size(), 2);

    nav->nextWeek();
    // The pointer leads into the last list element, and a later append may move the elements. It
    // has to be fetched again after each change.
    const auto* stale = std::get_if<WeekStale>(&shown.last());
    ASSERT_NE(stale, nullptr);
    EXPECT_EQ(stale->week, ready);
    EXPECT_EQ(stale->requestedMonday, kSecond);
    EXPECT_TRUE(stale->isForeign());

    // Exception pointers compare by the object they refer to, so the same one is kept for the
    // check; a second StateError with equal text would not match.
    const auto failure = std::make_exception_ptr(StateError(QStringLiteral("Woche")));
    second->set(AsyncValue<TimetableWeek>::error(failure));
    const auto* failed = std::get_if<WeekFailed>(&shown.last());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->error, failure);

    // The same week computed again: stale, not foreign; then ready.
    second->set(AsyncValue<TimetableWeek>::loading());
    // The failure did not discard the remembered week, so loading again brings back the week of 8
    // January while 15 January is requested.
    stale = std::get_if<WeekStale>(&shown.last());
    ASSERT_NE(stale, nullptr);
    EXPECT_TRUE(stale->isForeign());  // still the first week on screen
    const TimetableWeek next = test::quietWeek(kSecond);
    second->set(AsyncValue<TimetableWeek>::data(next));
    EXPECT_EQ(shown.last(), TimetableWeekDisplay(WeekReady{next}));
    // The week of 15 January has now been ready itself, so computing it again shows its own old
    // content and is not foreign.
    second->set(AsyncValue<TimetableWeek>::loading());
    stale = std::get_if<WeekStale>(&shown.last());
    ASSERT_NE(stale, nullptr);
    EXPECT_FALSE(stale->isForeign());

    // Without watchers the last ready week goes: the next display starts pending.
    keep.clear();
    // Clearing the list drops the sole subscription, and the display goes with it. The next read
    // starts anew, with navigation still on the second week, which is loading.
    EXPECT_FALSE(container->exists(timetableWeekDisplayProvider));
    EXPECT_TRUE(std::holds_alternative<WeekPending>(container->read(timetableWeekDisplayProvider)));
}

TEST(TimetableNav, ARetryComputesTheShownWeekAgain)
{
    const auto container = navContainer(at(2024, 1, 10));
    int builds = 0;
    // A separate container whose week provider counts its runs. The counter is declared before the
    // container, so the reference captured below stays valid as long as the container lives.
    Container counting(std::vector<Override>{
        clockProvider.overrideWithValue(std::make_shared<test::ManualClock>(Instant::fromDateTime(at(2024, 1, 10)))),
        activeYearProvider.overrideWithValue(QStringLiteral("23/24")),
        timetableWeekProvider(kFirst).overrideWith([&builds](Ref&) {
            ++builds;
            return AsyncValue<TimetableWeek>::error(std::make_exception_ptr(StateError(QStringLiteral("Woche"))));
        }),
    });
    std::vector<Subscription> keep;
    // The subscription keeps the display alive; the first run of the week comes from it.
    keep.push_back(
        counting.listen(timetableWeekDisplayProvider, [](const TimetableWeekDisplay*, const TimetableWeekDisplay&) {}));
    ASSERT_EQ(builds, 1);
    // The retry has to reach the week's own computation. Refreshing just the display would leave
    // the counter at 1 and show the same error again.
    counting.notifier(timetableWeekDisplayProvider)->retry();
    EXPECT_EQ(builds, 2);
}

TEST(TimetableNav, TheLaterPeriodsSwitchTogglesAndLivesWithTheSession)
{
    Container container;
    const auto expanded = container.notifier(timetableExpandedProvider);
    EXPECT_FALSE(container.read(timetableExpandedProvider));
    // The call returns the new value, not the one before it.
    EXPECT_TRUE(expanded->toggle());
    // Nothing subscribes in this test, yet the switch is still on when read again, so it does not
    // depend on watchers as the display does.
    EXPECT_TRUE(container.read(timetableExpandedProvider));
    EXPECT_FALSE(expanded->toggle());
    EXPECT_FALSE(container.read(timetableExpandedProvider));
}

}  // namespace
}  // namespace sorvantik
