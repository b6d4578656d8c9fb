/*
 * Runs the week provider over a database, from a write down to the assembled week. Each test
 * listens to one Monday, collects the states that arrive and waits for a settled week before it
 * changes anything. One then adds a schedule through the timetable commands, the other clears and
 * rewrites imported lessons through the repository. Changes arrive asynchronously, so the checks
 * stand behind waits, and a last wait with a condition that never holds gives late updates time to
 * show up.
 */
#include "app/features/timetable/timetable_week_provider.h"

#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/timetable/providers.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/features/classes/data/tests/class_storage_fixture.h"
#include "packages/injection/provider_kinds.h"
#include "packages/timetable/lesson_recurrence.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Monday of the week that holds the fixture's today; the tests reach Tuesday and Friday by offset
// from it.
const CalendarDay kMonday = CalendarDay::of(2024, 1, 8);

// Gives the text of a stored exception for a test message. An exception_ptr can't be inspected
// directly, so it is thrown again and caught; it must not be null.
std::string failure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown";
    }
}

// A session container over the real database and key with the composition root's bindings; only
// the holidays are given. Today is Wednesday 10 January 2024 (school year 23/24).
class TimetableWeekDatabaseTest : public test::ClassStorageTest
{
protected:
    void SetUp() override
    {
        // The base goes first: the overrides below take db and encryption from it.
        ClassStorageTest::SetUp();
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<test::InMemoryLocalPrefsStore>()),
            todayProvider.overrideWithValue(CalendarDay::of(2024, 1, 10)),
            // The holidays' providers need the account server's session; the week reads none here.
            holidaysOfYearProvider(QStringLiteral("23/24"))
                .overrideWithValue(AsyncValue<Holidays>::data(
                    Holidays{SchoolYearConfigSet::forCountry(QStringLiteral("DE")).of(QStringLiteral("23/24")), {}})),
        };
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        container = std::make_unique<Container>(std::move(overrides));
    }
    void TearDown() override
    {
        // Listeners end before their container, and the container goes before the base tears down
        // what the overrides were given.
        subscriptions.clear();
        container.reset();
        ClassStorageTest::TearDown();
    }

    std::unique_ptr<Container> container;
    std::vector<Subscription> subscriptions;
};

TEST_F(TimetableWeekDatabaseTest, AScheduleWriteGivesOneNewWeekWithoutLoadingInBetween)
{
    const SchoolClassEntity stored = addClass(QStringLiteral("7b"), QStringLiteral("23/24"), QStringLiteral("Mathe"));
    QList<AsyncValue<TimetableWeek>> seen;
    subscriptions.push_back(container->listen(
        timetableWeekProvider(kMonday),
        [&](const AsyncValue<TimetableWeek>*, const AsyncValue<TimetableWeek>& next) { seen.append(next); }, {}, true));
    // The message tells a week that never left loading from one that failed, and gives the error's
    // text in the second case.
    ASSERT_TRUE(test::waitUntil([&] { return !seen.isEmpty() && seen.last().hasValue() && !seen.last().isLoading(); }))
        << (seen.isEmpty() || !seen.last().hasError() ? std::string("still loading") : failure(seen.last().error()));
    // A copy, because the list grows with later states and a pointer into it would not survive
    // that.
    const TimetableWeek before = *seen.last().valueOrNull();
    for (const TimetableDayData& day : before.days) {
        EXPECT_TRUE(day.lessons.isEmpty());
    }
    // The number of states before the write; exactly one more is expected after it.
    const qsizetype settled = seen.size();

    const auto commands = container->read(timetableCommandsProvider);
    // Weekday 2, period 3, two periods long: the lesson is looked up below as days.at(1) with
    // period 3 and periodCount 2.
    const WriteOutcome<> added = test::waitFor(
        commands->addSchedule(stored.id, 2, 3, 2, kMonday, ScheduleRecurrence{1, RecurrenceEnd::schoolYearEnd, {}}));
    ASSERT_TRUE(std::holds_alternative<WriteOk<>>(added));
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() > settled; }));
    // Anything else would come right behind the first change.
    test::waitUntil([] { return false; }, 300);

    ASSERT_EQ(seen.size(), settled + 1);
    const AsyncValue<TimetableWeek>& after = seen.last();
    ASSERT_TRUE(after.hasValue());
    EXPECT_FALSE(after.isLoading());
    const QList<TimetableLesson>& tuesday = after.valueOrNull()->days.at(1).lessons;
    ASSERT_EQ(tuesday.size(), 1);
    EXPECT_EQ(tuesday.first().className, QStringLiteral("7b"));
    EXPECT_EQ(tuesday.first().subject, QStringLiteral("Mathe"));
    EXPECT_EQ(tuesday.first().period, 3);
    EXPECT_EQ(tuesday.first().periodCount, 2);
    // A new schedule changes the lessons but leaves the slots of the days as they were.
    EXPECT_EQ(after.valueOrNull()->daySlots, before.daySlots);
}

// The reconnect of WebUntis first clears the imported lessons from today on, then its week
// synchronisation writes today's lessons again: the open week shows them again.
TEST_F(TimetableWeekDatabaseTest, ImportedLessonsClearedAndWrittenAgainAreShownAgain)
{
    // Four days after Monday the 8th is Friday the 12th, index 4 in the week's days.
    const CalendarDay friday = kMonday.addDays(4);
    UntisLessonRepositoryImpl lessons(db, encryption);
    QList<UntisLessonEntity> fridays;
    for (int period = 1; period <= 2; ++period) {
        // Takes the times from the slots of an empty grid, since this test stores no grid; the
        // imported times then line up with periods 1 and 2.
        const LessonSlot slot = *DaySlots::of({}).slotFor(period);
        UntisLessonEntity lesson;
        lesson.id = QStringLiteral("untis-friday-%1").arg(period);
        lesson.date = friday;
        lesson.timeSpan = ClockSpan::tryOf(slot.start, slot.end);
        lesson.className = QStringLiteral("7A");
        lesson.subjectName = QStringLiteral("D");
        lesson.updatedAt = Instant::utc(2024, 1, 8);
        fridays.append(lesson);
    }
    test::waitFor(lessons.syncLessonsTransact(fridays, {}));
    QList<AsyncValue<TimetableWeek>> seen;
    subscriptions.push_back(container->listen(
        timetableWeekProvider(kMonday),
        [&](const AsyncValue<TimetableWeek>*, const AsyncValue<TimetableWeek>& next) { seen.append(next); }, {}, true));
    // Returns -1 while there is no settled week, so that waiting is not mistaken for a Friday with
    // 0 lessons.
    const auto fridayLessons = [&] {
        const TimetableWeek* week = seen.isEmpty() ? nullptr : seen.last().valueOrNull();
        return week == nullptr || seen.last().isLoading() ? -1 : int(week->days.at(4).lessons.size());
    };
    // Two lessons were written but one tile is expected: same class, same subject and adjoining
    // periods are joined.
    ASSERT_TRUE(test::waitUntil([&] { return fridayLessons() == 1; })) << fridayLessons();

    // The clear is issued first and the write follows before either is waited for, so the week
    // sees both changes close together.
    auto clearing = lessons.clearLessonsInRange(DaySpan(friday, AppConstants::maxDbDate()));
    for (UntisLessonEntity& lesson : fridays) {
        // The second write carries a later stamp than the first, the 12th instead of the 8th.
        lesson.updatedAt = Instant::utc(2024, 1, 12);
    }
    auto writing = lessons.syncLessonsTransact(fridays, {});
    test::waitFor(std::move(clearing));
    test::waitFor(std::move(writing));
    // The condition never holds, so this uses up the whole limit and the check sees the state
    // after any late update.
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(fridayLessons(), 1) << "one tile of two periods";
}

}  // namespace
}  // namespace sorvantik
