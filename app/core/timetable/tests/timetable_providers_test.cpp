/*
 * Checks the timetable's providers inside a session container: which objects are shared, how keys
 * are compared, and whether a write reaches those who are listening. Commands taken from the
 * container write to a real encrypted database, and listeners collect what the providers compute
 * from it afterwards. Today is fixed to Monday 6 October 2025, so results that depend on the date
 * stay the same.
 */
#include "app/core/timetable/data_providers.h"
#include "app/core/timetable/providers.h"

#include "app/core/database/app_database.h"
#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/providers/composition_ports.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/provider_kinds.h"
#include "packages/timetable/schedule_calculation_service.h"

#include "app/core/timetable/tests/timetable_test_ports.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

CalendarDay d(const char* iso)
{
    return CalendarDay::parse(QString::fromLatin1(iso));
}

// Without holidays, the most recent lesson day follows from the timetable and the fixed day alone.
class NoLessonDayHolidays final : public ILessonDayHolidays
{
public:
    QCoro::Task<QList<DaySpan>> holidaySpans(QString) override { co_return QList<DaySpan>{}; }
};

// A session container over the real database and key; the class, bounds and holiday ports are
// stand-ins.
class TimetableProvidersTest : public test::EncryptedDatabaseTest
{
protected:
    void SetUp() override
    {
        EncryptedDatabaseTest::SetUp();
        test::waitFor(db->insert(QStringLiteral(
            "INSERT INTO school_classes VALUES ('c1', 'n', NULL, '25/26', 50, 50, 50, 'e', 'p', NULL, NULL, 1)")));
        container = std::make_unique<Container>(std::vector<Override>{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            classInventoryProvider.overrideWithValue(std::make_shared<test::TimetableClassYear>()),
            schoolYearBoundsQueriesProvider.overrideWithValue(std::make_shared<test::TimetableCountryBounds>()),
            lessonDayHolidaysProvider.overrideWithValue(std::make_shared<NoLessonDayHolidays>()),
            todayProvider.overrideWithValue(d("2025-10-06")),
        });
    }
    // Takes things down in the reverse order of their use: the listeners hang on the container,
    // and the container holds the database and key that the base fixture ends last.
    void TearDown() override
    {
        subscriptions.clear();
        container.reset();
        EncryptedDatabaseTest::TearDown();
    }

    std::unique_ptr<Container> container;
    std::vector<Subscription> subscriptions;
};

TEST_F(TimetableProvidersTest, OneCommandsObjectPerSessionAndKeysComparedByValue)
{
    // Comparing the returned pointers shows that both reads give the same object.
    EXPECT_EQ(container->read(timetableCommandsProvider), container->read(timetableCommandsProvider));

    const auto key = [] {
        // A fresh list each time: equal slots, another object.
        return LessonSpanOptionsKey{
            QStringLiteral("c1"),
            1,
            QStringLiteral("moved"),
            1,
            3,
            DaySlots::of({TimegridUnitEntity{1, ClockTime::fromMinutes(480), ClockTime::fromMinutes(525), Instant()}}),
            DaySpan(d("2025-09-01"), d("2026-07-31"))};
    };
    // The addresses are compared: two equal keys must lead to one and the same provider, or a
    // caller that builds its key anew each time would get a new provider each time.
    EXPECT_EQ(&lessonSpanOptionsProvider(key()), &lessonSpanOptionsProvider(key()));
    LessonSpanOptionsKey other = key();
    // Only the slots differ from the first key, so this shows that they take part in the
    // comparison.
    other.slots = DaySlots::of({});
    EXPECT_NE(&lessonSpanOptionsProvider(key()), &lessonSpanOptionsProvider(other));
}

TEST_F(TimetableProvidersTest, AScheduleWriteRecomputesOpenOptions)
{
    LessonSpanOptionsKey key{
        QStringLiteral("c1"), 1, std::nullopt, 1, 2, DaySlots::of({}), DaySpan(d("2025-09-01"), d("2026-07-31"))};
    const auto& options = lessonSpanOptionsProvider(key);
    QList<QString> seen;
    subscriptions.push_back(container->listen(
        options,
        [&](const AsyncValue<LessonSpanOptions>*, const AsyncValue<LessonSpanOptions>& next) {
            // During a recompute the state can still carry the previous value. Counting only
            // settled values keeps the list at one entry per result.
            if (next.hasValue() && !next.isLoading()) {
                seen.append(next.requireValue().toString());
            }
        },
        {}, true));
    // The first result must be in before the lesson is added; otherwise the options might be
    // computed only once, with the lesson already there.
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));

    const auto commands = container->read(timetableCommandsProvider);
    const WriteOutcome<> added = test::waitFor(commands->addSchedule(
        QStringLiteral("c1"), 1, 4, 1, d("2025-09-08"), ScheduleRecurrence{1, RecurrenceEnd::schoolYearEnd, {}}));
    ASSERT_TRUE(std::holds_alternative<WriteOk<>>(added));
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 2; }));
    // The test invalidates nothing itself: the lesson added in period 4 reaches the open options
    // through the write alone.
    EXPECT_NE(seen.at(0), seen.at(1));

    // The moved lesson itself is left out of its own options: at its own place it has the
    // options of an empty day.
    const QList<ScheduleEntity> stored =
        test::waitFor(container->read(timetableQueriesProvider)->getSchedulesForClass(QStringLiteral("c1")));
    // The key below needs the id of the added lesson, so exactly one row has to be there.
    ASSERT_EQ(stored.size(), 1);
    key.excludingId = stored.first().id;
    key.period = 4;
    std::optional<LessonSpanOptions> moved;
    subscriptions.push_back(container->listen(
        lessonSpanOptionsProvider(key),
        [&](const AsyncValue<LessonSpanOptions>*, const AsyncValue<LessonSpanOptions>& next) {
            if (next.hasValue() && !next.isLoading()) {
                moved = next.requireValue();
            }
        },
        {}, true));
    ASSERT_TRUE(test::waitUntil([&] { return moved.has_value(); }));
    // The expected value is computed directly, with an empty list of lessons, for the same period,
    // slots and validity. If the lesson counted against itself, the two would differ.
    EXPECT_EQ(*moved, ScheduleCalculationService().spanOptions(1, {}, 1, 4, DaySlots::of({}), key.validity));
}

TEST_F(TimetableProvidersTest, TheLessonDayQueriesAreTheCapabilitysMember)
{
    // Monday 6 October 2025 with a Tuesday lesson: the Tuesday before.
    const auto commands = container->read(timetableCommandsProvider);
    // The series starts on Tuesday 2 September and runs weekly, so its fifth lesson falls on 30
    // September and the next only on 7 October, after the fixed day.
    ASSERT_TRUE(std::holds_alternative<WriteOk<>>(test::waitFor(commands->addSchedule(
        QStringLiteral("c1"), 2, 1, 1, d("2025-09-02"), ScheduleRecurrence{1, RecurrenceEnd::schoolYearEnd, {}}))));
    const auto lessonDays = container->read(lessonDayQueriesProvider);
    EXPECT_EQ(test::waitFor(lessonDays->getMostRecentValidLessonDate(QStringLiteral("c1"), std::nullopt)),
              d("2025-09-30"));

    QList<CalendarDay> days;
    subscriptions.push_back(container->listen(
        mostRecentValidLessonDateProvider(QStringLiteral("c1")),
        [&](const AsyncValue<CalendarDay>*, const AsyncValue<CalendarDay>& next) {
            if (next.hasValue() && !next.isLoading()) {
                days.append(next.requireValue());
            }
        },
        {}, true));
    ASSERT_TRUE(test::waitUntil([&] { return days.size() == 1; }));
    // The provider and the direct query above have to agree on the day.
    EXPECT_EQ(days.first(), d("2025-09-30"));
}

}  // namespace
}  // namespace sorvantik
