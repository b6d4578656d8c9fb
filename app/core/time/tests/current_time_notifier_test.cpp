/*
 * Checks the app clock against a clock the tests set by hand: first the bare computation of the
 * wait, then a container whose timers really run, then what is left after disposal. The manual
 * clock stands still between two calls of setLocal while the timers count real time. So a test
 * sets the new time before it lets events run, and the tick then reads that time.
 */
#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"

#include "tests/support/manual_clock.h"

#include <QElapsedTimer>

#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace sorvantik;
using namespace std::chrono_literals;

namespace {

QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

}  // namespace

TEST(CurrentTimeNotifierTest, FirstTickWaitsForTheNextFullMinute)
{
    // The wait is the rest of the minute: 60,000 - 42,300 = 17,700 ms. Exactly on a minute it is a
    // whole minute, never 0, so a tick does not follow at once on the one before.
    EXPECT_EQ(CurrentTimeNotifier::millisToNextMinute(QTime(10, 15, 42, 300)), 17'700);
    EXPECT_EQ(CurrentTimeNotifier::millisToNextMinute(QTime(10, 15, 0, 0)), 60'000);
    EXPECT_EQ(CurrentTimeNotifier::millisToNextMinute(QTime(23, 59, 59, 999)), 1);
}

// With the clock 100 ms before midnight, the first tick comes 100 ms later and reads the new
// minute; today changes with it; then the periodic ticks follow.
TEST(CurrentTimeNotifierTest, TicksAtTheMinuteAndMovesTodayAcrossMidnight)
{
    auto clock = std::make_shared<test::ManualClock>();
    clock->setLocal(local(2024, 9, 1, 23, 59, 59, 900));
    // The 50 ms replace the periodic interval alone; the first wait still comes from the clock.
    Container container({
        clockProvider.overrideWithValue(clock),
        currentTimeProvider.overrideWith([] { return std::make_shared<CurrentTimeNotifier>(50ms); }),
    });

    QElapsedTimer sinceBuild;
    sinceBuild.start();
    EXPECT_EQ(container.read(currentTimeProvider), local(2024, 9, 1, 23, 59, 59, 900));
    EXPECT_EQ(container.read(todayProvider), CalendarDay::of(2024, 9, 1));

    std::vector<CalendarDay> days;
    qint64 firstTickAfterMs = -1;
    auto subscription = container.listen(todayProvider, [&](const CalendarDay*, const CalendarDay& day) {
        days.push_back(day);
        firstTickAfterMs = sinceBuild.elapsed();
    });
    // No events have run since the build, so the first tick is still pending and will read
    // midnight.
    clock->setLocal(local(2024, 9, 2, 0, 0, 0, 0));

    ASSERT_TRUE(test::waitUntil([&] { return !days.empty(); }));
    // A first tick that used the 50 ms interval instead of the minute's rest would come too early
    // and fail here.
    EXPECT_GE(firstTickAfterMs, 95);
    EXPECT_EQ(days, std::vector<CalendarDay>{CalendarDay::of(2024, 9, 2)});
    EXPECT_EQ(container.read(currentTimeProvider), local(2024, 9, 2, 0, 0, 0, 0));
    EXPECT_EQ(container.read(currentInstantProvider), Instant::fromDateTime(local(2024, 9, 2, 0, 0, 0, 0)));

    clock->setLocal(local(2024, 9, 2, 0, 1, 0, 0));
    ASSERT_TRUE(test::waitUntil([&] { return container.read(currentTimeProvider) == local(2024, 9, 2, 0, 1, 0, 0); }));
    EXPECT_EQ(days.size(), 1u);  // the same day: today's listeners hear nothing
}

TEST(CurrentTimeNotifierTest, DisposalStopsTheTimers)
{
    auto clock = std::make_shared<test::ManualClock>();
    clock->setLocal(local(2024, 9, 1, 10, 0, 59, 990));
    std::shared_ptr<CurrentTimeNotifier> notifier;
    {
        Container container({
            clockProvider.overrideWithValue(clock),
            currentTimeProvider.overrideWith([] { return std::make_shared<CurrentTimeNotifier>(20ms); }),
        });
        notifier = container.notifier(currentTimeProvider);
    }
    // The first tick was due after 10 ms and the next ones every 20 ms, so a timer still alive
    // would pick up this new time well within the 100 ms.
    clock->setLocal(local(2024, 9, 1, 10, 1, 0, 0));
    test::runEventsFor(100);
    EXPECT_EQ(notifier->state(), local(2024, 9, 1, 10, 0, 59, 990));
}
