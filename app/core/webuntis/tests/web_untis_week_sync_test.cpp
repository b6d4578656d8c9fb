#include "app/core/webuntis/tests/web_untis_import_fixture.h"
#include "app/core/webuntis/untis_display_only_gateway.h"
#include "packages/observability/tests/recording_reporter.h"
#include "packages/webuntis/untis_gateway_exception.h"

#include <QTimer>

// The week synchronisation from trigger to stored rows and result, its WebUntis session with the
// observer pause, and the conclusion of every failure, against the stand-in and a real database.
namespace sorvantik {
namespace {

using test::WebUntisClientTest;
using Json = nlohmann::ordered_json;

// Takes the month counted from 1, so untisDay(2025, 9, 17) is 17 September 2025.
CalendarDay untisDay(int y, int m, int d)
{
    return CalendarDay::of(y, m, d);
}

Json rpcError(int code)
{
    // The error travels in the body of an HTTP 200 answer, as JSON-RPC does it, so these cases
    // exercise the mapping of the error code and not that of the HTTP status. Nested braces whose
    // entries are pairs starting with a string become JSON objects; dropping a pair of braces
    // changes the structure without a compile error.
    return {{"respond",
             {{"status", 200},
              {"body", {{"jsonrpc", "2.0"}, {"id", "1"}, {"error", {{"code", code}, {"message", "x"}}}}}}}};
}

class WebUntisWeekSyncTest : public test::WebUntisImportTest
{
protected:
    // Blocks until the synchronisation has ended, so it cannot serve for overlapping calls; those
    // tests call the service directly and hold on to the task.
    UntisSyncResult sync(bool force = false, std::optional<CalendarDay> target = std::nullopt)
    {
        return test::waitFor(service->syncTeacherTimetable(force, target));
    }
    std::optional<UntisRejection> storedRejection() { return test::waitFor(service->lastRejection()); }
};

// Covers the plain path twice: the first call has to log in and fetch, the second has to be
// answered from the marks the first one left.
TEST_F(WebUntisWeekSyncTest, TheWeeksAroundTodayAreImportedOnceThenFreshWithoutALogin)
{
    storeCredentials();
    const UntisSyncResult first = sync();
    // Streaming the index shows which alternative of the result arrived when the expectation
    // fails.
    ASSERT_TRUE(std::holds_alternative<UntisFetched>(first)) << first.index();
    EXPECT_GT(lessonRows(), 10);
    // The five weeks around today, in one window.
    EXPECT_EQ(markedWeeks(), (QStringList{"2025-09-01", "2025-09-08", "2025-09-15", "2025-09-22", "2025-09-29"}));
    EXPECT_EQ(requestsOf("getTimetable"), 1);
    // The metadata asked for the classes of the year the week lies in.
    for (const Json& call : WebUntisClientTest::calls()) {
        if (call["method"] == "getKlassen") {
            EXPECT_EQ(call["params"]["schoolyearId"], 11);
        }
    }
    // The person id went to the credentials it belongs to.
    EXPECT_EQ(test::waitFor(storage->getWebUntisData()).value(QStringLiteral("personId")), QStringLiteral("17"));
    // The session paused the observer and started one synchronisation before resuming it.
    EXPECT_EQ(pause->depth, 0);
    EXPECT_EQ(pause->syncs, 1);
    EXPECT_EQ(pause->syncDepths, QList<int>{1});

    // Empties the request log, so that the check for no requests below speaks of the second call
    // alone.
    standIn().reset();
    const Instant at = clock->now();
    // Moving the clock makes the two times distinguishable: the second result must report the time
    // of the first synchronisation, not the current time five minutes later.
    clock->set(at.plus(std::chrono::minutes(5)));
    const UntisSyncResult again = sync();
    // Must be a fatal assertion, since std::get on another alternative throws on the next line.
    ASSERT_TRUE(std::holds_alternative<UntisFresh>(again));
    EXPECT_EQ(std::get<UntisFresh>(again).syncedAt, std::optional(at));
    EXPECT_TRUE(standIn().requests().empty());  // no login
    EXPECT_EQ(pause->syncs, 1);
}

// The table drives one forced synchronisation per row. A code such as -8504 must end as a
// credentials refusal and be stored, while status 503 ends as a server error and is reported but
// not stored.
TEST_F(WebUntisWeekSyncTest, RefusalsAndOtherFailuresEndAsTheirResultAndOnlyMendableRefusalsAreStored)
{
    struct Case
    {
        const char* name;
        QString method;
        Json action;
        // True expects UntisRejected with the kind below; false expects UntisFailed, and the kind
        // is then not compared.
        bool rejected;
        UntisRejectionKind kind;
        // Whether a refusal can be read back afterwards. It is independent of the result: a date
        // that is not allowed is rejected, yet nothing is kept.
        bool stored;
    };
    // The last row answers with a lone opening brace, which is no complete JSON document, so it
    // fails in reading the answer and carries no refusal code; its kind is only a filler.
    const QList<Case> cases{
        {"wrong password", "authenticate", rpcError(-8504), true, UntisRejectionKind::credentials, true},
        {"no right", "getTimetable", rpcError(-8509), true, UntisRejectionKind::noRight, true},
        {"date not allowed", "getTimetable", rpcError(-7004), true, UntisRejectionKind::dateNotAllowed, false},
        {"server down",
         "getTimetable",
         {{"respond", {{"status", 503}, {"body_raw", "Wartung"}}}},
         true,
         UntisRejectionKind::serverError,
         false},
        {"no current school year", "getTimetable", rpcError(-8998), true, UntisRejectionKind::serverError, false},
        {"broken answer", "getTimetable", {{"respond", {{"status", 200}, {"body_raw", "{"}}}}, false, {}, false},
    };
    storeCredentials();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row stored. Otherwise the refusal kept by the "no right" row
        // could still be there when the next row expects none.
        test::waitFor(state->clearAll());
        standIn().reset();
        standIn().fault(c.method, c.action, 1, 10);
        build();
        // Taken anew in each pass, so the comparison at the end concerns only the synchronisations
        // this row started.
        const int syncsBefore = pause->syncs;
        // Forced, because the preceding row ended in a failure and an unforced call could be
        // skipped instead of reaching the fault.
        const UntisSyncResult result = sync(true);
        if (c.rejected) {
            ASSERT_TRUE(std::holds_alternative<UntisRejected>(result)) << result.index();
            EXPECT_EQ(std::get<UntisRejected>(result).rejection.kind, c.kind);
        } else {
            EXPECT_TRUE(std::holds_alternative<UntisFailed>(result)) << result.index();
        }
        EXPECT_EQ(storedRejection().has_value(), c.stored);
        EXPECT_TRUE(markedWeeks().isEmpty());
        EXPECT_EQ(pause->depth, 0);
        // A failed login starts no synchronisation; a body that returned would.
        EXPECT_EQ(pause->syncs, syncsBefore);
    }

    // A failed week is skipped for a minute unless forced; a forced call fetches and clears the
    // stored refusal.
    test::waitFor(state->setRejection(UntisRejection::ofCode(-8509), clock->now()));
    // Clears the log before the unforced call, whose empty request list proves that it was skipped
    // and not merely answered quickly.
    standIn().reset();
    const UntisSyncResult skipped = sync(false, untisDay(2025, 9, 17));
    ASSERT_TRUE(std::holds_alternative<UntisFresh>(skipped));
    // Fresh without a time means that the weeks were passed over although no successful
    // synchronisation is on record.
    EXPECT_EQ(std::get<UntisFresh>(skipped).syncedAt, std::nullopt);
    EXPECT_TRUE(standIn().requests().empty());
    EXPECT_TRUE(std::holds_alternative<UntisFetched>(sync(true, untisDay(2025, 9, 17))));
    EXPECT_FALSE(storedRejection());
    EXPECT_EQ(markedWeeks().size(), 5);
}

// Walks through the reasons for not asking WebUntis, one after another on the same fixture. Ending
// the session comes last because the test has no way back from it.
TEST_F(WebUntisWeekSyncTest, NothingIsAskedOfWebUntisWhenReadonlyUnconfiguredOrEndedAndEndedConclusionsStoreNothing)
{
    readonly = true;
    // Credentials are present here, so the read-only answer cannot be confused with a missing
    // connection.
    storeCredentials();
    EXPECT_TRUE(std::holds_alternative<UntisReadonly>(sync()));
    EXPECT_TRUE(std::holds_alternative<UntisReadonly>(test::waitFor(service->fetchTimegrid())));
    readonly = false;
    test::waitFor(storage->deleteWebUntisData());
    EXPECT_TRUE(std::holds_alternative<UntisNotConfigured>(sync()));
    EXPECT_TRUE(std::holds_alternative<UntisNotConfigured>(test::waitFor(service->fetchTimegrid())));
    EXPECT_TRUE(standIn().requests().empty());
    EXPECT_EQ(pause->depth, 0);
    EXPECT_EQ(pause->syncs, 0);

    // The cross-year refusal carries a code but is no refusal of the teacher's access.
    const UntisSyncResult crossYear = test::waitFor(service->concludeFailure(
        std::make_exception_ptr(UntisCrossYearException(QStringLiteral("not within a single school year"), -8507)),
        QStringLiteral("Abgleich")));
    EXPECT_TRUE(std::holds_alternative<UntisFailed>(crossYear));
    EXPECT_FALSE(storedRejection());

    // The database refuses writes (forced: the unconfigured call above marked the weeks failed): the
    // claimed weeks count as failed, the result is read-only.
    storeCredentials();
    // Unlike the readonly flag above, which makes the service decline without a request, this lets
    // the call start and has the database itself refuse the write.
    test::waitFor(db->setReadonly(true));
    const UntisSyncResult refusedWrite = sync(true);
    EXPECT_TRUE(std::holds_alternative<UntisReadonly>(refusedWrite)) << refusedWrite.index();
    test::waitFor(db->setReadonly(false));
    // Writing works again, yet the unforced call does not fetch: the weeks of the refused attempt
    // still count as recently failed.
    EXPECT_TRUE(std::holds_alternative<UntisFresh>(sync()));

    life->end();
    EXPECT_TRUE(std::holds_alternative<UntisSessionEnded>(sync()));
    // The same code -8504 is stored as a credentials refusal while the session lives. After its
    // end the conclusion must be UntisSessionEnded with nothing written.
    const UntisSyncResult ended = test::waitFor(service->concludeFailure(
        std::make_exception_ptr(UntisGatewayException(QStringLiteral("x"), -8504)), QStringLiteral("Abgleich")));
    EXPECT_TRUE(std::holds_alternative<UntisSessionEnded>(ended));
    EXPECT_FALSE(storedRejection());
}

// The delays hold requests open long enough for a second event to fall into them. Shortening them
// makes the three parts depend on the speed of the machine.
TEST_F(WebUntisWeekSyncTest, OverlappingCallsSkipClaimedWeeksAndASessionEndedDuringTheFetchWritesNothing)
{
    storeCredentials();
    standIn().fault(QStringLiteral("getTimetable"), {{"delay_ms", 300}});
    auto first = service->syncTeacherTimetable(false, std::nullopt);
    // Waits until the first call is inside its session. Starting the second one earlier would
    // leave open which of them claims the weeks.
    ASSERT_TRUE(test::waitUntil([this] { return pause->depth == 1; }));
    auto second = service->syncTeacherTimetable(false, std::nullopt);
    const UntisSyncResult secondResult = test::waitFor(std::move(second));
    ASSERT_TRUE(std::holds_alternative<UntisFresh>(secondResult));
    // There is no time yet to report, because the only synchronisation is still running.
    EXPECT_EQ(std::get<UntisFresh>(secondResult).syncedAt, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<UntisFetched>(test::waitFor(std::move(first))));
    EXPECT_EQ(pause->depth, 0);

    // Two sessions at once (the current week and another) pause in step.
    test::waitFor(state->clearAll());
    standIn().fault(QStringLiteral("getTimetable"), {{"delay_ms", 200}}, 1, 2);
    auto current = service->syncTeacherTimetable(true, std::nullopt);
    ASSERT_TRUE(test::waitUntil([this] { return pause->depth == 1; }));
    // 5 November lies outside the five weeks from 1 September to 5 October, so this call does not
    // meet weeks claimed by the first and opens a session of its own.
    auto later = service->syncTeacherTimetable(true, untisDay(2025, 11, 5));
    EXPECT_TRUE(std::holds_alternative<UntisFetched>(test::waitFor(std::move(later))));
    EXPECT_TRUE(std::holds_alternative<UntisFetched>(test::waitFor(std::move(current))));
    // A depth of 2 proves that the sessions really overlapped; the final 0 shows that each pause
    // was matched by a resume.
    EXPECT_EQ(pause->maxDepth, 2);
    EXPECT_EQ(pause->depth, 0);

    // The session ends while WebUntis answers: nothing of the window is stored.
    test::waitFor(lessons->clearLessonsInRange(DaySpan(untisDay(2000, 1, 1), untisDay(2100, 1, 1))));
    test::waitFor(state->clearAll());
    standIn().fault(QStringLiteral("getTimetable"), {{"delay_ms", 300}});
    // Fires 100 ms after it is set, while the timetable answer is held back for 300 ms, so the
    // session ends before the data can arrive.
    QTimer::singleShot(100, [this] { life->end(); });
    EXPECT_TRUE(std::holds_alternative<UntisSessionEnded>(sync(true)));
    EXPECT_EQ(lessonRows(), 0);
    EXPECT_TRUE(markedWeeks().isEmpty());
    EXPECT_EQ(pause->depth, 0);
}

// The login brings a person id that belongs to the credentials it was made with. If these were
// removed or replaced meanwhile, writing the id back would revive or mix them.
TEST_F(WebUntisWeekSyncTest, CredentialsChangedDuringTheLoginAreNeverOverwritten)
{
    struct Case
    {
        const char* name;
        // True removes the credentials during the login, false replaces them with a new password.
        bool clear;
    };
    for (const Case c : {Case{"removed", true}, Case{"changed", false}}) {
        SCOPED_TRACE(c.name);
        storeCredentials();
        standIn().reset();
        build();
        // Holds the login open so that the change below can overtake it.
        standIn().fault(QStringLiteral("authenticate"), {{"delay_ms", 300}});
        auto running = service->syncTeacherTimetable(true, std::nullopt);
        if (c.clear) {
            test::waitFor(service->clearCredentials());
        } else {
            test::waitFor(service->updateCredentials(QStringLiteral("neu"), WebUntisClientTest::kSchool,
                                                     WebUntisClientTest::kServer, WebUntisClientTest::kUser));
        }
        // Waits for the late write to have had its chance; the result itself is not judged, only
        // what is stored afterwards.
        test::waitFor(std::move(running));
        if (c.clear) {
            EXPECT_TRUE(keychain->items.isEmpty());
        } else {
            const auto stored = test::waitFor(storage->getWebUntisData());
            EXPECT_EQ(stored.value(QStringLiteral("password")), QStringLiteral("neu"));
            // The id obtained with the old password must not be attached to the new entry.
            EXPECT_EQ(stored.value(QStringLiteral("personId")), std::nullopt);
        }
    }
}

TEST_F(WebUntisWeekSyncTest, AHangPastTheDeadlineIsAWarningAndTheDisplayOnlySiteFails)
{
    storeCredentials();
    // Rebuilds the service with a deadline of 300 ms, so the hanging request ends the test
    // quickly.
    build(std::chrono::milliseconds(300));
    standIn().fault(QStringLiteral("getTimetable"), {{"hang", true}}, 1, 10);
    test::LogCapture capture;
    const UntisSyncResult hung = sync(true);
    EXPECT_TRUE(std::holds_alternative<UntisFailed>(hung)) << hung.index();
    // A timeout is logged as a warning only and must not reach the error reporter.
    EXPECT_TRUE(capture.reporter->reports.empty());
#ifndef NDEBUG
    EXPECT_TRUE(test::LogCapture::lines().contains(QStringLiteral("W [webuntis] WebUntis-Abgleich nicht möglich")))
        << test::LogCapture::lines().join(u'\n').toStdString();
#endif
    EXPECT_EQ(pause->depth, 0);

    // Credentials are still stored, so the call gets as far as the gateway, whose login throws.
    service = make(std::make_shared<UntisDisplayOnlyGateway>());
    EXPECT_TRUE(std::holds_alternative<UntisFailed>(sync(true)));
    test::waitFor(storage->deleteWebUntisData());
    // The missing credentials win over the gateway's failure: with the same gateway the result
    // changes from UntisFailed to UntisNotConfigured.
    EXPECT_TRUE(std::holds_alternative<UntisNotConfigured>(sync(true)));
}

TEST_F(WebUntisWeekSyncTest, TheTimegridAndTheSchoolYearDatesAreFetchedWithoutPauseOrStoredRefusal)
{
    storeCredentials();
    const UntisSyncResult fetched = test::waitFor(service->fetchTimegrid());
    EXPECT_TRUE(std::holds_alternative<UntisFetched>(fetched));
    EXPECT_EQ(grid->saves, 1);
    EXPECT_EQ(pause->maxDepth, 0);
    EXPECT_EQ(pause->syncs, 0);

    // The argument is the year in which the school year starts: 2025 gives 1 August 2025 to 31
    // July 2026.
    const auto dates = test::waitFor(service->fetchSchoolYearDates(2025));
    ASSERT_TRUE(dates);
    EXPECT_EQ(dates->span, DaySpan(untisDay(2025, 8, 1), untisDay(2026, 7, 31)));
    EXPECT_EQ(dates->schoolyearId, 11);
    EXPECT_FALSE(test::waitFor(service->fetchSchoolYearDates(2031)));
    // The week synchronisation stores this code as a refusal; here it only yields an empty result.
    standIn().fault(QStringLiteral("getSchoolyears"), rpcError(-8509));
    EXPECT_FALSE(test::waitFor(service->fetchSchoolYearDates(2025)));
    EXPECT_FALSE(storedRejection());
    test::waitFor(storage->deleteWebUntisData());
    EXPECT_FALSE(test::waitFor(service->fetchSchoolYearDates(2025)));
    EXPECT_EQ(pause->syncs, 0);
}

TEST_F(WebUntisWeekSyncTest, AWeekBetweenTwoSchoolYearsCompletesWithoutLessonsAndIsNotFetchedAgain)
{
    storeCredentials();
    // 2026/27 begins at the stand-in on 7 September; the week of 10 August lies in the gap.
    clock->set(Instant::utc(2026, 8, 12));
    // 19 August 2026 is a Wednesday, so its week is marked under Monday, 17 August. Only this one
    // week is marked, not five as around today.
    EXPECT_TRUE(std::holds_alternative<UntisFetched>(sync(false, untisDay(2026, 8, 19))));
    EXPECT_EQ(markedWeeks(), QStringList{"2026-08-17"});
    EXPECT_EQ(lessonRows(), 0);
    standIn().reset();
    // The week counts as done although it has no lessons; taking an empty week for a missing one
    // would fetch it again on each call.
    EXPECT_TRUE(std::holds_alternative<UntisFresh>(sync(false, untisDay(2026, 8, 19))));
    EXPECT_TRUE(standIn().requests().empty());
}

}  // namespace
}  // namespace sorvantik
