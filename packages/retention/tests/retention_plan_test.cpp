/*
 * Checks which action the retention plan picks for a mode, a scope and a day, and how a stored day
 * silences the question. The decision cases pass every input in, today included, so the real clock
 * plays no part. The snooze case writes straight into an in-memory preference store, which pins
 * the key and the day format the reader expects.
 */
#include "packages/retention/retention_plan.h"
#include "packages/retention/retention_snooze.h"

#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

const CalendarDay kToday = CalendarDay::of(2025, 8, 20);

RetentionScope scopeOf(QStringList years, int classes)
{
    RetentionScope scope;
    scope.years = std::move(years);
    scope.classes = classes;
    return scope;
}

}  // namespace

TEST(RetentionPlanTest, DecidesInTheOrderOfItsTests)
{
    const RetentionScope scope = scopeOf({"19/20", "20/21"}, 2);
    const RetentionScope empty = scopeOf({"19/20"}, 0);
    const RetentionAnnouncement stored{kToday, "20/21", "auto:3"};

    // Never comes first: a notice due today and a filled scope still end in idle.
    EXPECT_EQ(RetentionPlan::decide(stored, NeverDelete{}, scope, kToday, false, kToday),
              RetentionAction{RetentionIdle{}});
    // A listed year is not enough. With zero counts there is nothing to delete, so nothing is
    // asked.
    EXPECT_EQ(RetentionPlan::decide({}, AskAfterYears{3}, empty, {}, false, kToday), RetentionAction{RetentionIdle{}});
    // The fifth argument silences the question, but not the automatic mode: the calls below pass
    // true as well and still remind or purge.
    EXPECT_EQ(RetentionPlan::decide({}, AskAfterYears{3}, scope, {}, true, kToday), RetentionAction{RetentionIdle{}});
    EXPECT_EQ(RetentionPlan::decide({}, AskAfterYears{3}, scope, {}, false, kToday),
              RetentionAction{RetentionAsk{scope}});

    // Automatic: due today, but the server was last seen yesterday: remind; seen today: purge.
    EXPECT_EQ(RetentionPlan::decide(stored, AutoAfterYears{3}, scope, kToday.previous(), true, kToday),
              RetentionAction(RetentionRemind{scope, stored}));
    EXPECT_EQ(RetentionPlan::decide(stored, AutoAfterYears{3}, scope, kToday, true, kToday),
              RetentionAction(RetentionPurge{scope}));
    // No day at all for the server counts like a stale one: the due purge waits and the reminder
    // stays.
    EXPECT_EQ(RetentionPlan::decide(stored, AutoAfterYears{3}, scope, {}, false, kToday),
              RetentionAction(RetentionRemind{scope, stored}));
    // Another period or another newest year: a new notice, due in 14 days.
    const RetentionAnnouncement fresh{kToday.addDays(14), "20/21", "auto:5"};
    // The stored notice was given under auto:3, so its due day does not carry over to auto:5; 20
    // August plus 14 days makes the new one 3 September.
    EXPECT_EQ(RetentionPlan::decide(stored, AutoAfterYears{5}, scope, kToday, false, kToday),
              RetentionAction(RetentionAnnounce{scope, fresh}));
    // Lessons alone fill a scope even without a school year; the notice then names an empty year.
    const RetentionScope lessonsOnly = [] {
        RetentionScope s;
        s.untisLessons = 4;
        return s;
    }();
    EXPECT_EQ(RetentionPlan::decide({}, AutoAfterYears{3}, lessonsOnly, {}, false, kToday),
              RetentionAction(RetentionAnnounce{lessonsOnly, {kToday.addDays(14), "", "auto:3"}}));
}

TEST(RetentionSnoozeTest, SnoozedOnlyBeforeTheStoredDay)
{
    auto store = std::make_shared<test::InMemoryLocalPrefsStore>();
    RetentionSnooze snooze(store);
    EXPECT_FALSE(test::waitFor(snooze.isSnoozed(kToday)));
    // The stored day is the first one on which the question may return: 21 August silences the
    // 20th, but no longer the 21st.
    store->values.insert("retention_snooze_until", "2025-08-21");
    EXPECT_TRUE(test::waitFor(snooze.isSnoozed(kToday)));
    EXPECT_FALSE(test::waitFor(snooze.isSnoozed(kToday.next())));
    // A text that is no day reads as not snoozed instead of failing.
    store->values.insert("retention_snooze_until", "morgen");
    EXPECT_FALSE(test::waitFor(snooze.isSnoozed(kToday)));
}
