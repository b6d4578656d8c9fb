/*
 * Drives the timetable import from end to end and checks what it leaves in the stored lessons, the
 * week markers and the outbox count. SetUp logs in and reads the metadata that every fetch needs;
 * a test then gets an outcome from fetchRange and hands it to persistWindow. Client, gateway and
 * persist step share one manual clock, so a test moves time by setting it and can compare stored
 * times exactly.
 */
#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/webuntis/tests/web_untis_client_fixture.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/core/webuntis/untis_sync_state_repository_impl.h"
#include "app/core/webuntis/web_untis_gateway_impl.h"
#include "packages/webuntis/fetch_teacher_timetable_use_case.h"
#include "packages/webuntis/persist_untis_lessons_use_case.h"
#include "packages/webuntis/untis_sync_policy.h"

#include <gtest/gtest.h>

// A window from the stand-in into a real database: fetched through the real client and gateway,
// compared, written, cleaned of orphans and marked.
namespace sorvantik {
namespace {

using test::WebUntisClientTest;

CalendarDay day(int y, int m, int d)
{
    return CalendarDay::of(y, m, d);
}

class UntisImportFlowTest : public test::EncryptedDatabaseTest
{
protected:
    static void SetUpTestSuite() { WebUntisClientTest::SetUpTestSuite(); }
    static void TearDownTestSuite() { WebUntisClientTest::TearDownTestSuite(); }

    void SetUp() override
    {
        EncryptedDatabaseTest::SetUp();
        standIn().reset();
        client = std::make_shared<WebUntisService>(
            WebUntisAddress::of(QStringLiteral("webuntis.com"), standIn().origin()), clock,
            std::make_unique<test::ManualIdleTimer>(*clock), WebUntisService::Limits{});
        gateway = std::make_shared<WebUntisGatewayImpl>(client, encryption, clock);
        lessons = std::make_shared<UntisLessonRepositoryImpl>(db, encryption);
        state = std::make_shared<UntisSyncStateRepositoryImpl>(db);
        fetch = std::make_shared<FetchTeacherTimetableUseCase>(gateway);
        persist = std::make_shared<PersistUntisLessonsUseCase>(lessons, state, clock);
        test::waitFor(gateway->authenticate(kServer, kSchool, kUser, kPassword));
        metadata = test::waitFor(gateway->fetchMetadata(kServer, kSchool, std::nullopt));
    }
    void TearDown() override
    {
        client->dispose();
        EncryptedDatabaseTest::TearDown();
    }

    static test::WebUntisStandIn& standIn() { return WebUntisClientTest::standIn(); }

    UntisFetchOutcome fetchRange(CalendarDay first, CalendarDay last)
    {
        return test::waitFor(fetch->execute(kServer, kSchool, first, last, metadata));
    }

    // False means that nothing was written because alive denied the session. Stored lessons
    // missing from the outcome are deleted only from floor on.
    bool persistWindow(const UntisFetchOutcome& outcome, DaySpan window, CalendarDay floor, bool alive = true)
    {
        // Stamped with the clock's current time, which the tests later expect as the week marker,
        // so move the clock before this call.
        const UntisImportReceipt receipt{UntisSyncPolicy::weeksFullyCovered(window), clock->now(), true};
        return test::waitFor(persist->execute(outcome, window, floor, receipt, [alive] { return alive; }));
    }

    QStringList storedDates(DaySpan span)
    {
        QStringList dates;
        for (const UntisLessonEntity& lesson : test::waitFor(lessons->getLessonsInRange(span))) {
            dates.append(lesson.date.toIso());
        }
        return dates;
    }

    int timetableRequests()
    {
        int count = 0;
        for (const auto& entry : standIn().requests()) {
            const auto& body = entry["body"];
            count += body.is_object() && body.value("method", std::string()) == "getTimetable" ? 1 : 0;
        }
        return count;
    }

    static inline const QString kServer = WebUntisClientTest::kServer;
    static inline const QString kSchool = WebUntisClientTest::kSchool;
    static inline const QString kUser = WebUntisClientTest::kUser;
    static inline const QString kPassword = WebUntisClientTest::kPassword;

    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>(Instant::utc(2025, 9, 17));
    std::shared_ptr<WebUntisService> client;
    std::shared_ptr<WebUntisGatewayImpl> gateway;
    std::shared_ptr<UntisLessonRepositoryImpl> lessons;
    std::shared_ptr<UntisSyncStateRepositoryImpl> state;
    std::shared_ptr<FetchTeacherTimetableUseCase> fetch;
    std::shared_ptr<PersistUntisLessonsUseCase> persist;
    WebUntisMetadata metadata;
};

TEST_F(UntisImportFlowTest, AWindowIsWrittenOnceOrphansGoOnlyInTheFreshZoneAndAnUnchangedRefetchOnlyMarks)
{
    const DaySpan window(day(2025, 9, 8), day(2025, 9, 21));
    // Monday of the week in which the clock stands, the 17th being a Wednesday.
    const CalendarDay floor = day(2025, 9, 15);
    // Two stored lessons WebUntis does not return (any more): one before the floor, one after it.
    UntisLessonEntity gone;
    gone.id = QStringLiteral("gone-before-floor");
    gone.date = day(2025, 9, 9);
    UntisLessonEntity goneFresh = gone;
    goneFresh.id = QStringLiteral("gone-in-fresh-zone");
    goneFresh.date = day(2025, 9, 16);
    test::waitFor(lessons->syncLessonsTransact({gone, goneFresh}, {}));
    // A rejection is stored first, so that the import can be seen to clear it.
    test::waitFor(state->setRejection(UntisRejection::ofCode(-8509), clock->now()));

    const UntisFetchOutcome first = fetchRange(window.start(), window.end());
    ASSERT_TRUE(first.isComplete());
    // Keeps the loops below from passing on an empty answer.
    ASSERT_GT(first.lessons.size(), 10);
    const Instant firstAt = clock->now();
    EXPECT_TRUE(persistWindow(first, window, floor));

    const QList<UntisLessonEntity> stored = test::waitFor(lessons->getLessonsInRange(window));
    QStringList storedIds;
    for (const UntisLessonEntity& lesson : stored) {
        storedIds.append(lesson.id);
        if (lesson.id != u"gone-before-floor") {
            EXPECT_EQ(lesson.updatedAt, firstAt);
        }
    }
    EXPECT_TRUE(storedIds.contains(QStringLiteral("gone-before-floor")));
    EXPECT_FALSE(storedIds.contains(QStringLiteral("gone-in-fresh-zone")));
    for (const UntisLessonEntity& fetched : first.lessons) {
        EXPECT_TRUE(storedIds.contains(fetched.id)) << fetched.id.toStdString();
    }
    EXPECT_EQ(test::waitFor(state->getWeekMarkers({day(2025, 9, 8), day(2025, 9, 15)})),
              (QMap<CalendarDay, Instant>{{day(2025, 9, 8), firstAt}, {day(2025, 9, 15), firstAt}}));
    EXPECT_FALSE(test::waitFor(state->lastRejection()));

    // The same answer an hour later writes no row, yet marks the weeks again.
    const qint64 outbox = outboxCount();
    clock->set(firstAt.plus(std::chrono::hours(1)));
    EXPECT_TRUE(persistWindow(fetchRange(window.start(), window.end()), window, floor));
    // An equal count also shows that marking a week adds nothing to the outbox.
    EXPECT_EQ(outboxCount(), outbox);
    for (const UntisLessonEntity& lesson : test::waitFor(lessons->getLessonsInRange(window))) {
        // The old orphan was stored without an updatedAt and still has the default Instant; the
        // others keep the time of the first import, not the hour added since.
        EXPECT_EQ(lesson.updatedAt, lesson.id == u"gone-before-floor" ? Instant() : firstAt);
    }
    EXPECT_EQ(test::waitFor(state->getWeekMarkers({day(2025, 9, 8)})).value(day(2025, 9, 8)), clock->now());

    // A partial answer writes what it got but deletes nothing and marks nothing.
    UntisFetchOutcome partial = first;
    // The last lesson is stored from the first import but missing from this answer, just like an
    // orphan. As a day was skipped it must stay, so the number of rows is unchanged.
    partial.lessons.removeLast();
    partial.skippedDays = {day(2025, 9, 19)};
    clock->set(firstAt.plus(std::chrono::hours(2)));
    EXPECT_TRUE(persistWindow(partial, window, floor));
    EXPECT_EQ(test::waitFor(lessons->getLessonsInRange(window)).size(), stored.size());
    // The marker still holds the second import, at one hour, not the partial one at two.
    EXPECT_EQ(test::waitFor(state->getWeekMarkers({day(2025, 9, 8)})).value(day(2025, 9, 8)),
              firstAt.plus(std::chrono::hours(1)));
}

TEST_F(UntisImportFlowTest, AWindowFetchedAfterTheSessionEndedWritesNothing)
{
    const DaySpan window(day(2025, 9, 15), day(2025, 9, 21));
    const UntisFetchOutcome outcome = fetchRange(window.start(), window.end());
    ASSERT_FALSE(outcome.lessons.isEmpty());
    // The last argument makes the session check fail: the call returns false and leaves lessons,
    // markers and outbox untouched.
    EXPECT_FALSE(persistWindow(outcome, window, window.start(), false));
    EXPECT_TRUE(storedDates(window).isEmpty());
    EXPECT_TRUE(test::waitFor(state->getWeekMarkers({window.start()})).isEmpty());
    EXPECT_EQ(outboxCount(), 0);
}

TEST_F(UntisImportFlowTest, TheLastDayOfAWindowAcrossAYearBoundaryIsFetchedAndKept)
{
    // 24/25 ends on Thursday 31 July, 25/26 begins on Friday 1 August. Its Friday lessons are stored.
    const CalendarDay last = day(2025, 8, 1);
    // Fetched alone, the Friday lies within one school year. Its two stored lessons are what the
    // import below would delete as orphans if the range lost its last day.
    const UntisFetchOutcome friday = fetchRange(last, last);
    ASSERT_EQ(friday.lessons.size(), 2);
    test::waitFor(lessons->syncLessonsTransact(friday.lessons, {}));

    const int before = timetableRequests();
    const DaySpan range(day(2025, 7, 21), last);
    // The range runs from Monday 21 July to Friday 1 August. Its first week goes through in one
    // request; the second, from 28 July, crosses the year boundary and is asked for day by day,
    // which makes 1 + 2 + 5 = 8 requests.
    const UntisFetchOutcome outcome = fetchRange(range.start(), range.end());
    EXPECT_TRUE(outcome.isComplete());
    // The whole range, two weeks, then the refused second week's days from Monday to Friday.
    EXPECT_EQ(timetableRequests() - before, 1 + 2 + 5);
    QStringList fetchedDays;
    for (const UntisLessonEntity& lesson : outcome.lessons) {
        fetchedDays.append(lesson.date.toIso());
    }
    EXPECT_EQ(fetchedDays.count(QStringLiteral("2025-08-01")), 2);

    // The floor is the first day of the range, so the Friday is open to the deletion of orphans.
    EXPECT_TRUE(persistWindow(outcome, range, range.start()));
    EXPECT_EQ(storedDates(DaySpan(last, last)).size(), 2);
}

TEST_F(UntisImportFlowTest, AWindowAcrossTheGapBetweenTwoYearsCompletesAndIsNotFetchedAgain)
{
    // 25/26 ends on 31 July 2026, 26/27 begins on Monday 7 September 2026: the five weeks around
    // 9 September begin in the gap.
    clock->set(Instant::utc(2026, 9, 9));
    const CalendarDay today = clock->now().toLocalDay();
    const SchoolYearScope y2627{QStringLiteral("26/27"), day(2026, 8, 1), day(2027, 8, 1)};
    const QList<CalendarDay> candidates = UntisSyncPolicy::candidateWeeksFor(today, today);
    const QList<UntisFetchWindow> windows =
        UntisSyncPolicy::planFetchWindows(candidates, false, {}, clock->now(), y2627);
    ASSERT_EQ(windows.size(), 1);
    const DaySpan window = windows.first().span;
    // The week of 9 September begins on Monday the 7th; two weeks before it and two after it give
    // 24 August to 27 September, 35 days joined in one window.
    EXPECT_EQ(window, DaySpan(day(2026, 8, 24), day(2026, 9, 27)));

    const UntisFetchOutcome outcome = fetchRange(window.start(), window.end());
    EXPECT_TRUE(outcome.isComplete());
    EXPECT_TRUE(persistWindow(outcome, window, UntisSyncPolicy::freshZoneStart(today)));
    const QStringList dates = storedDates(window);
    ASSERT_FALSE(dates.isEmpty());
    // The weeks of 24 and 31 August hold no lessons, yet the outcome counts as complete.
    EXPECT_EQ(dates.first(), QStringLiteral("2026-09-07"));

    // Every week is marked: an hour later nothing is due, so no request goes out.
    const QMap<CalendarDay, Instant> markers = test::waitFor(state->getWeekMarkers(candidates));
    // The empty weeks need a marker too, or they would be due again an hour later. QMap returns
    // its keys in ascending order, so the candidates must be ascending as well.
    EXPECT_EQ(markers.keys(), candidates);
    EXPECT_TRUE(
        UntisSyncPolicy::planFetchWindows(candidates, false, markers, clock->now().plus(std::chrono::hours(1)), y2627)
            .isEmpty());
}

}  // namespace
}  // namespace sorvantik
