/*
 * Checks when paging through weeks leads to a synchronisation, using only the screen's model and
 * no QML. Each case puts the navigation on the same Monday, creates a new TimetableScreenModel,
 * plays its steps against a hand-stepped clock and compares the calls noted by the fake Untis
 * service.
 */
#include "app/features/timetable/presentation/tests/timetable_screen_fixture.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using namespace std::chrono_literals;
using test::NotingUntis;

class TimetableWeekSyncTest : public test::TimetableScreenTest
{
protected:
    void SetUp() override
    {
        TimetableScreenTest::SetUp();
        scope = std::make_unique<ProviderScope>();
        scope->setContainer(container.get());
        screen = std::make_unique<TimetableScreenModel>();
        screen->setScope(scope.get());
    }
    void TearDown() override
    {
        // The screen was given a raw pointer to the scope, and the scope one to the container, so
        // they are released in the reverse order of SetUp.
        screen.reset();
        scope.reset();
        TimetableScreenTest::TearDown();
    }

    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<TimetableScreenModel> screen;
};

TEST_F(TimetableWeekSyncTest, OnlyAWeekChangeTheScreenStillShowsAfterThePauseStartsASync)
{
    const CalendarDay monday = d("2025-10-06");
    // One step of the test: an act, then the stepped clock moves on.
    struct Step
    {
        // The act runs first and the clock moves afterwards, so `after` is the time that passes
        // before the next act.
        std::function<void()> act;
        std::chrono::milliseconds after;
    };
    const auto next = [this] { nav()->nextWeek(); };
    const auto wait = [] {};
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        QList<NotingUntis::Call> expected;
    };
    // In the second case the third change happens at 300 ms and the clock ends at 700, exactly 400
    // ms later; the one call is for the Monday 21 days on. In the last case the 500 ms after each
    // stop exceed the pause, so both weeks are synchronised.
    const std::vector<Case> cases = {
        {"the week shown at first", {{wait, 2000ms}}, {}},
        {"three next weeks within 400 ms",
         {{next, 150ms}, {next, 150ms}, {next, 399ms}, {wait, 1ms}},
         {{false, monday.addDays(21)}}},
        {"a change, then leaving within 400 ms", {{next, 200ms}, {[this] { screen.reset(); }, 2000ms}}, {}},
        {"another weekday", {{[this] { nav()->selectDay(3); }, 2000ms}}, {}},
        {"Friday to Monday by the day arrows",
         {{[this] { nav()->selectDay(5); }, 1000ms}, {[this] { nav()->nextDay(); }, 400ms}},
         {{false, monday.addDays(7)}}},
        {"back and forth: the week where the teacher stops",
         {{next, 100ms}, {[this] { nav()->previousWeek(); }, 500ms}, {next, 500ms}},
         {{false, monday}, {false, monday.addDays(7)}}},
    };
    for (const Case& c : cases) {
        nav()->goToWeekOf(monday);
        // A new screen for each case, since one case destroys it as its act. It is made after the
        // move to the start week, so that move is not a change it sees.
        screen = std::make_unique<TimetableScreenModel>();
        screen->setScope(scope.get());
        untis->calls.clear();
        for (const Step& step : c.steps) {
            step.act();
            timers.step(step.after);
        }
        // Lets the event loop run for 20 ms, so that late calls are noted too. Without it, the
        // cases that expect no call could pass too early.
        test::waitUntil([] { return false; }, 20);
        EXPECT_EQ(untis->calls, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace sorvantik
