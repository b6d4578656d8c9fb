/*
 * Drives a sync engine from end to end against a scripted server, checking the requests it sends,
 * the statuses it emits, what it reports and what is left in the database. A test first prepares
 * the watermark, local rows and scripted answers; the engine is created by the first call that
 * needs it and then runs with a fixed time. Timers do not run out by themselves here: the tests
 * read their interval and fire them by hand. Requests are recorded in order, so an index into them
 * names one step of a round: first exchange, replay, full pull or final exchange.
 */
#include "app/core/services/sync/database/db_sync_notices.h"
#include "app/core/services/sync/tests/sync_adapter_fixture.h"
#include "app/core/services/sync/tests/sync_engine_fixture.h"
#include "packages/core/app_error.h"
#include "packages/observability/condition.h"
#include "packages/observability/tests/recording_reporter.h"
#include "packages/sync/clock/parsed_hlc.h"
#include "packages/sync/restore/restore_replay_requeued.h"
#include "packages/sync/pull/sync_epoch_unknown.h"
#include "packages/sync/sync_field_crypto.h"
#include "packages/sync/sync_transport_failure.h"
#include "tests/support/wait_until.h"

#include "app/core/services/sync/tests/sync_test_rows.h"

#include <gtest/gtest.h>

#include <QDate>

#include <deque>

using namespace sorvantik;
using namespace std::chrono_literals;

namespace {

using Json = SyncRecordJson;

// The one present moment for SQLite, the device and the scripted server, 08:00 UTC on 1 March
// 2026. Because all three agree, a clock counts as ahead only where a test builds it so.
const Instant kNow = Instant::utc(2026, 3, 1).plus(8h);

// Answers from a script, one per request, then the default page; keeps every request.
class ScriptedGateway final : public SyncGateway
{
public:
    using Answer = std::function<SyncPushOutcome(const Json&)>;

    // The request is stored before an answer is chosen, so a request whose answer throws is
    // counted too. An empty script is no error: such a request gets the default page.
    QCoro::Task<SyncPushOutcome> push(SyncRequest request) override
    {
        requests.push_back(request.envelope);
        if (script.empty()) {
            co_return page();
        }
        // Copied out before the pop, because pop_front destroys the element that a reference would
        // point to.
        const Answer answer = script.front();
        script.pop_front();
        co_return answer(request.envelope);
    }

    // An accepted page at the device's time with the given members.
    static SyncPushOutcome page(Json members = Json::object())
    {
        // Without overrides the page carries no next_cursor, so a full pull ends with it. Its
        // watermark e1:9 is what a device holds after a round whose last exchange ran past the
        // script.
        Json body = Json{{"server_timestamp", kNow.toIso().toStdString()}, {"watermark", "e1:9"}, {"epoch", "e1"}};
        for (const auto& [key, value] : members.items()) {
            // An override replaces or adds a key but cannot remove one: passing nullptr for epoch
            // sends a JSON null, not a missing member.
            body[key] = value;
        }
        return SyncAccepted{SyncResponse{body}};
    }
    void then(SyncPushOutcome outcome)
    {
        // The outcome is captured by value, since the answer is given long after the caller's
        // argument is gone.
        script.push_back([outcome](const Json&) { return outcome; });
    }
    void thenPage(Json members) { then(page(std::move(members))); }
    void thenUnreachable()
    {
        // The throw happens inside the push coroutine, so it surfaces where the engine awaits the
        // task, not here. The inner AppError carries the text that the tests look for among the
        // reports.
        script.push_back([](const Json&) -> SyncPushOutcome {
            throw SyncTransportFailure(std::make_exception_ptr(AppError(QStringLiteral("Verbindung abgelehnt"))));
        });
    }

    std::deque<Answer> script;
    std::vector<Json> requests;
};

// Clocks of another device, counted in seconds from 1 February 2026 and so a month before kNow. A
// larger number is a later clock: hlc(2) beats hlc(1).
QString hlc(int second)
{
    return formatHlc(Instant::utc(2026, 2, 1).plus(std::chrono::seconds(second)), 0, QStringLiteral("dev-b"));
}

// What the reporter received, by text: error messages, report names and condition names.
QStringList reportTexts(const test::RecordingReporter& reporter)
{
    QStringList texts;
    for (const auto& report : reporter.reports) {
        // An exception_ptr can only be inspected by rethrowing it. The handlers are tried from top
        // to bottom, so the general std::exception must stay below the two specific types or it
        // could take errors that belong to them.
        try {
            std::rethrow_exception(report.error);
        } catch (const AppError& error) {
            texts.append(error.message());
        } catch (const NamedReport& named) {
            texts.append(named.reportName());
        } catch (const std::exception& e) {
            texts.append(QString::fromUtf8(e.what()));
        } catch (...) {
            texts.append(QStringLiteral("?"));
        }
    }
    return texts;
}

// Holds one device and one gateway per test. The engine is left out of the setup on purpose: what
// a test writes before the first engine() or performSync() is already there when the engine
// starts.
class SyncOrchestratorTest : public test::SyncAdapterTest
{
protected:
    void SetUp() override
    {
        SyncAdapterTest::SetUp();
        // SQLite's time is set in milliseconds, hence the division of the microseconds by 1000. It
        // has to match the device's fixedNow below.
        setSqliteNowMs(kNow.epochMicros() / 1000);
        device = std::make_unique<test::SyncTestDevice>(db(), QStringLiteral("device-a"), encryption);
        device->fixedNow = kNow;
    }
    void TearDown() override
    {
        // A test that never touched engine() has none to dispose. One that disposed it itself gets
        // a second call here, so dispose() has to bear being repeated.
        if (device->engine) {
            device->engine->dispose();
        }
        device.reset();
        SyncAdapterTest::TearDown();
    }

    // A new device on a database of its own, for one case of a table.
    void restart(const QString& name)
    {
        // The old engine is stopped before its device is replaced, so that it does no more work
        // while the next case is prepared.
        if (device->engine) {
            device->engine->dispose();
        }
        auto& database = detachedDatabase(pathIn(name + QStringLiteral(".sqlite")));
        // The deleter does nothing because the pointer only borrows the database, which is owned
        // elsewhere and has to outlive the device.
        device = std::make_unique<test::SyncTestDevice>(std::shared_ptr<AppDatabase>(&database, [](AppDatabase*) {}),
                                                        QStringLiteral("device-a"), encryption);
        device->fixedNow = kNow;
        // A new gateway empties both the script and the recorded requests, so each case counts
        // from zero. The replacement must happen before engine() is called again, since that call
        // hands the gateway over.
        gateway = std::make_shared<ScriptedGateway>();
    }
    // Reads through the device's own database and therefore follows restart(). The query must
    // yield at least one row with an integer in its first column, as a COUNT does.
    qint64 count(const QString& sql)
    {
        const SqlRows rows = test::waitFor(device->database->select(sql));
        return std::get<qint64>(rows.first().at(0));
    }

    SyncOrchestrator& engine()
    {
        // Only a missing engine is started. A disposed one stays in place, so calls after
        // dispose() reach the same stopped engine and not a new one.
        if (!device->engine) {
            device->start(gateway);
        }
        return *device->engine;
    }
    void setWatermark(const char* mark)
    {
        test::waitFor(device->watermarks->setLastServerSync(QString::fromLatin1(mark)));
    }
    std::optional<QString> watermark() { return test::waitFor(device->watermarks->lastServerSync()); }
    void performSync() { test::waitFor(engine().performSync()); }
    // Goes through the device's database like a user's edit, so it leaves an outbox row and wakes
    // the observer. Rows built with wire() are fed in as server data instead.
    void localWrite(const char* table, const Json& row) { test::waitFor(device->database->run(upsertOf(table, row))); }
    qint64 outboxRows() { return count(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")); }
    // Rows as another device sent them: tier-2 fields encrypted, with field clocks.
    Json wire(const char* table, Json row, const QString& clock)
    {
        // The id is read first because the row is moved away in the next statement.
        const QString id = QString::fromStdString(row["id"].get<std::string>());
        Json sent = SyncFieldCrypto::encryptOutbound(QString::fromLatin1(table), std::move(row), *encryption, id);
        Json clocks = Json::object();
        // The clocks are keyed by the names in the encrypted record, for example encrypted_value.
        // The id and updated_at get none. They are collected in a separate object, so the record
        // is not changed while it is being iterated and field_clocks gets no clock of its own.
        for (const auto& item : sent.items()) {
            if (item.key() != "id" && item.key() != "updated_at") {
                clocks[item.key()] = clock.toStdString();
            }
        }
        sent["field_clocks"] = clocks;
        return sent;
    }
    QList<SyncStatus> statuses() const { return device->statuses; }
    // The statuses after the one at `from`.
    QList<SyncStatus> statusesFrom(qsizetype from) const { return device->statuses.mid(from); }

    // Shared by the device and wire(), so the device can decrypt what the tests send as another
    // device's rows. restart() keeps it, so this holds for each case of a table too.
    std::shared_ptr<const DataEncryptionService> encryption =
        std::make_shared<DataEncryptionService>(QByteArray(32, '\x42'));
    std::shared_ptr<ScriptedGateway> gateway = std::make_shared<ScriptedGateway>();
    // Declared last and thus destroyed first, before the gateway and the encryption it uses.
    std::unique_ptr<test::SyncTestDevice> device;
};

TEST_F(SyncOrchestratorTest, ABurstOfWritesIsOneRunFiftyMillisecondsAfterTheLast)
{
    setWatermark("e1:1");
    engine();
    for (int i = 0; i < 10; ++i) {
        localWrite("school_classes", test::syncClassRow(QStringLiteral("c%1").arg(i)));
    }
    // The observer hears of the writes asynchronously, so the test waits for the timer to start
    // before it looks at it.
    ASSERT_TRUE(test::waitUntil([&] { return device->debounce().running(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(device->debounce().interval, 50ms);
    EXPECT_TRUE(gateway->requests.empty()) << "nothing before the timer";

    // Firing stands in for the 50 ms running out and starts the single run; the exact status list
    // below would show a second one.
    device->debounce().fire();
    ASSERT_TRUE(test::waitUntil([&] { return statuses().endsWith(SyncStatus::synced); }));
    EXPECT_EQ(statuses(), (QList<SyncStatus>{SyncStatus::syncing, SyncStatus::synced}));
    // The clock first learns the server's time; the writes go in the second exchange.
    ASSERT_EQ(gateway->requests.size(), 2u);
    // No server time has been learned in this test, so the first exchange holds the ten writes
    // back and goes out empty. Tests that call learnServerTime beforehand see their writes in the
    // first request.
    EXPECT_EQ(gateway->requests[0]["mutations"].size(), 0u);
    EXPECT_EQ(gateway->requests[0]["watermark"], "e1:1");
    EXPECT_EQ(gateway->requests[1]["mutations"].size(), 10u);
    EXPECT_EQ(outboxRows(), 0);
    EXPECT_EQ(device->versions.size(), 2);
}

TEST_F(SyncOrchestratorTest, NothingDueEndsAPushRoundQuietlyAndAQueuedFullRunStillRuns)
{
    setWatermark("e1:1");
    localWrite("school_classes", test::syncClassRow(QStringLiteral("c1")));
    const QList<OutboxEntry> entries = test::waitFor(device->outbox->allEntries(nullptr));
    ASSERT_EQ(entries.size(), 1);
    const QString id = entries.first().id;
    // Three rejections put the row into quarantine, after which it is no longer due. This happens
    // before the engine exists, so it triggers nothing.
    for (int strike = 0; strike < 3; ++strike) {
        test::waitFor(device->outbox->applyRejections({{id, {id}}}, kNow, {{id, QStringLiteral("payload_schema")}}));
    }
    engine();
    // Written while the engine is observing, because this write is what starts the debounce timer.
    // Its row is quarantined next, leaving a pending push wish with nothing to push.
    localWrite("students", test::syncStudentRow(QStringLiteral("s1")));
    // The student is due; quarantine it too, so only quarantined rows remain.
    for (const OutboxEntry& entry : test::waitFor(device->outbox->allEntries(nullptr))) {
        // The class row already has its three strikes; only the student's row still needs them.
        if (entry.id != id) {
            for (int strike = 0; strike < 3; ++strike) {
                test::waitFor(device->outbox->applyRejections({{entry.id, {entry.id}}}, kNow,
                                                              {{entry.id, QStringLiteral("payload_schema")}}));
            }
        }
    }
    ASSERT_TRUE(test::waitUntil([&] { return device->debounce().running(); }));

    // The push wish finds nothing due and says nothing; a full sync asked for meanwhile waits for
    // the run and is carried out by it.
    device->debounce().fire();
    bool done = false;
    // The engine and the flag are parameters, not captures. The lambda object dies at the end of
    // this statement while the coroutine is still suspended, so captures would dangle. The
    // variable keeps the returned task alive until it is done.
    auto waiting = [](SyncOrchestrator& engine, bool& done) -> QCoro::Task<void> {
        co_await engine.performSync();
        done = true;
    }(engine(), done);
    // Still false, because the call has been suspended behind the push run and has not been
    // answered early.
    EXPECT_FALSE(done);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    // One round's status only: the push wish before it said nothing.
    EXPECT_EQ(gateway->requests.size(), 1u);
    // The quarantined rows stay in the outbox, so even a round that worked ends as
    // syncedWithErrors and not as synced.
    EXPECT_EQ(statuses(), (QList<SyncStatus>{SyncStatus::syncing, SyncStatus::syncedWithErrors}));
}

TEST_F(SyncOrchestratorTest, PerformSyncWaitsForARunningRunButNotBehindAClosedGate)
{
    setWatermark("e1:1");
    engine();
    localWrite("school_classes", test::syncClassRow(QStringLiteral("c1")));
    ASSERT_TRUE(test::waitUntil([&] { return device->debounce().running(); }));
    device->debounce().fire();
    // Called while the debounced run is under way: the call joins that run and returns when it
    // ends, which is why the checks below need no waiting.
    performSync();
    // It returned with the run: the class is pushed.
    EXPECT_TRUE(statuses().endsWith(SyncStatus::synced));
    EXPECT_EQ(outboxRows(), 0);
    const auto requests = gateway->requests.size();

    test::LogCapture capture;
    gateway->thenUnreachable();
    performSync();
    EXPECT_TRUE(statuses().endsWith(SyncStatus::error));
    ASSERT_TRUE(device->retry().running());
    // The wait lies in the upper half of its step. With the random value fixed at 0.5 that is the
    // middle of 1000 to 2000 ms, so 1500 ms.
    EXPECT_EQ(device->retry().interval, 1500ms) << "the first step's upper half, random 0.5";
    EXPECT_EQ(reportTexts(*capture.reporter), QStringList{QStringLiteral("Verbindung abgelehnt")});

    performSync();
    // The one added request is the failed one from before. While the retry timer is pending,
    // performSync() returns without sending, and without waiting for the timer.
    EXPECT_EQ(gateway->requests.size(), requests + 1) << "the gate is closed: nothing happens";

    // The retry itself opens the gate; the script is empty by now, so the default page ends the
    // round well.
    device->retry().fire();
    ASSERT_TRUE(test::waitUntil([&] { return statuses().endsWith(SyncStatus::synced); }));
    EXPECT_EQ(gateway->requests.size(), requests + 2);
}

TEST_F(SyncOrchestratorTest, A413HalvesTheBudgetToItsFloorAndThenGivesUp)
{
    setWatermark("e1:1");
    test::LogCapture capture;
    // Eight refusals bring the budget down to its floor and the ninth meets it there, where no
    // smaller page can be tried.
    for (int i = 0; i < 9; ++i) {
        gateway->then(SyncPayloadTooLarge{});
    }
    performSync();

    QList<qint64> budgets;
    for (const QString& line : test::LogCapture::lines()) {
        const qsizetype at = line.indexOf(QStringLiteral("Budget jetzt "));
        if (at >= 0) {
            // The search text is 13 characters long, so the number starts at at + 13 and ends at
            // the next blank.
            budgets.append(line.mid(at + 13).section(u' ', 0, 0).toLongLong());
        }
    }
    // Each value is half of the one before, until 84'375 would become 42'187 and is raised to the
    // floor of 65'536.
    EXPECT_EQ(budgets, (QList<qint64>{5'400'000, 2'700'000, 1'350'000, 675'000, 337'500, 168'750, 84'375, 65'536}));
    EXPECT_EQ(engine().budget(), 65'536);
    EXPECT_EQ(gateway->requests.size(), 9u) << "every shrink repeats the same page";
    EXPECT_EQ(reportTexts(*capture.reporter), QStringList{QStringLiteral("SyncCondition.pushBodyLimitBelowContract")});
    EXPECT_EQ(statuses(), (QList<SyncStatus>{SyncStatus::syncing, SyncStatus::error}));
    // Giving up ends this round only; a later one is still scheduled.
    EXPECT_TRUE(device->retry().running());
}

TEST_F(SyncOrchestratorTest, A429GateHoldsTheServersWaitAgainstReconnects)
{
    struct Case
    {
        // The wait the server asked for; nullopt stands for a 429 that named none.
        std::optional<std::chrono::seconds> retryAfter;
        std::chrono::milliseconds wait;
        // Whether a reconnect may start a run before the retry is due. Only a wait imposed by the
        // server holds it back; the engine's own backoff does not.
        bool reconnectRuns;
    };
    // The longer of the two waits wins. 60 s exceeds the own backoff of 1500 ms and is kept; with
    // no wait named, or with only 1 s, the 1500 ms apply and a reconnect may go ahead.
    const QList<Case> cases{{60s, 60'000ms, false}, {std::nullopt, 1'500ms, true}, {1s, 1'500ms, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait.count());
        restart(QStringLiteral("throttled-%1").arg(c.wait.count()));
        setWatermark("e1:1");
        gateway->then(SyncThrottled{c.retryAfter});
        performSync();
        ASSERT_TRUE(device->retry().running());
        EXPECT_EQ(device->retry().interval, c.wait);
        EXPECT_EQ(statuses(), QList<SyncStatus>{SyncStatus::syncing}) << "a scheduled retry is no error";

        device->connection.add(SyncConnectionStatus::connected);
        ASSERT_TRUE(device->debounce().running());
        device->debounce().fire();
        // The result is ignored because the next line checks the count. Where a run is expected
        // the wait ends as soon as it sends; where none is, 200 ms give a wrong request time to
        // show up.
        test::waitUntil([&] { return gateway->requests.size() == 2; }, c.reconnectRuns ? 3000 : 200);
        EXPECT_EQ(gateway->requests.size(), c.reconnectRuns ? 2u : 1u);
        if (!c.reconnectRuns) {
            // The server's wait being over, the retry is what gets through.
            device->retry().fire();
            ASSERT_TRUE(test::waitUntil([&] { return statuses().endsWith(SyncStatus::synced); }));
        }
    }
}

TEST_F(SyncOrchestratorTest, AfterFiveFailedRoundsNoRetryIsScheduled)
{
    setWatermark("e1:1");
    // One answer for the first run and one for each of the five retries.
    for (int i = 0; i < 6; ++i) {
        gateway->then(SyncThrottled{});
    }
    performSync();
    QList<std::chrono::milliseconds> waits;
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(device->retry().running()) << round;
        waits.append(device->retry().interval);
        device->retry().fire();
        // Round 0 fires the first retry and so produces the second request, hence round + 2.
        ASSERT_TRUE(test::waitUntil([&] { return gateway->requests.size() == size_t(round + 2); }));
    }
    // The wait doubles from one failure to the next. The sixth failure in a row schedules nothing
    // more, and only then does the status turn to error.
    EXPECT_EQ(waits, (QList<std::chrono::milliseconds>{1500ms, 3000ms, 6000ms, 12000ms, 24000ms}));
    EXPECT_FALSE(device->retry().running());
    EXPECT_TRUE(statuses().endsWith(SyncStatus::error));
}

TEST_F(SyncOrchestratorTest, A426StopsTheEngineForGood)
{
    setWatermark("e1:1");
    test::LogCapture capture;
    gateway->then(SyncFormatRejected{std::make_exception_ptr(AppError(QStringLiteral("426")))});
    performSync();
    EXPECT_EQ(statuses(), (QList<SyncStatus>{SyncStatus::syncing, SyncStatus::formatTooOld}));
    EXPECT_FALSE(device->retry().running());

    // Connection changes normally bring statuses of their own. After a 426 each of them repeats
    // formatTooOld, so the user keeps seeing the reason.
    device->connection.add(SyncConnectionStatus::disconnected);
    device->connection.add(SyncConnectionStatus::connecting);
    EXPECT_EQ(statuses().mid(2), (QList<SyncStatus>{SyncStatus::formatTooOld, SyncStatus::formatTooOld}));
    performSync();
    EXPECT_EQ(gateway->requests.size(), 1u);
}

TEST_F(SyncOrchestratorTest, ASessionRefusalStopsAndReportsError)
{
    setWatermark("e1:1");
    gateway->then(SyncSessionRejected{QStringLiteral("abgemeldet"), AuthFailureCode::sessionRevoked});
    performSync();
    // As with the 426, the stopped engine answers a connection change with its final status, here
    // error, and the later performSync() sends nothing.
    device->connection.add(SyncConnectionStatus::disconnected);
    EXPECT_EQ(statuses(), (QList<SyncStatus>{SyncStatus::syncing, SyncStatus::error, SyncStatus::error}));
    performSync();
    EXPECT_EQ(gateway->requests.size(), 1u);
    EXPECT_FALSE(device->retry().running());
}

TEST_F(SyncOrchestratorTest, RoundLimitsAndBrokenAnswersFailTheRoundWithTheirTexts)
{
    struct Case
    {
        const char* name;
        // A nullptr leaves the device without a watermark, so its round begins with a full pull.
        const char* watermark;
        std::function<void(ScriptedGateway&)> script;
        // Looked for among the reports, which may contain others besides it.
        const char* text;
    };
    const QList<Case> cases{
        {"horizon twice", "w1",
         [](ScriptedGateway& g) {
             // The first refusal is answered by a rebuild, whose full pull ends with w2. The
             // second one comes in the same round and exceeds the limit of 1.
             g.then(SyncRebuildRequired{});
             g.thenPage({{"watermark", "w2"}});
             g.then(SyncRebuildRequired{});
         },
         "Sync: Der Server verlangt den Neuaufbau öfter als 1 Mal in einer Runde."},
        {"heal three times", "w1",
         [](ScriptedGateway& g) {
             // One heal uses three answers: the refusal, the page for the replay and the page for
             // the full pull. After two complete heals the third refusal breaks the limit.
             for (const char* mark : {"w2", "w3"}) {
                 g.then(SyncRestoreRequired{});
                 g.thenPage({});
                 g.thenPage({{"watermark", mark}});
             }
             g.then(SyncRestoreRequired{});
         },
         "Sync: Der Server verlangt die Heilung öfter als 2 Mal in einer Runde."},
        {"no server time", "w1", [](ScriptedGateway& g) { g.then(SyncAccepted{SyncResponse{Json::object()}}); },
         "Sync: Die Antwort trug keine lesbare Server-Zeit."},
        {"restore on replay", "w1",
         [](ScriptedGateway& g) {
             // The first refusal starts the replay; the second is the answer to that replay
             // itself, so there is nothing left to try.
             g.then(SyncRestoreRequired{});
             g.then(SyncRestoreRequired{});
         },
         "Sync: 409 (Rückspielung) auf das Wiederspielen."},
        {"horizon without watermark", nullptr, [](ScriptedGateway& g) { g.then(SyncRebuildRequired{}); },
         "Sync: 409 (Horizont) auf eine Anfrage ohne Wasserzeichen."},
        {"pull without watermark", nullptr,
         [](ScriptedGateway& g) {
             // The null overrides the default watermark, and without a next_cursor this is the
             // last page, so the pull ends with nothing to store.
             g.thenPage({{"watermark", nullptr}});
         },
         "Sync: Der Voll-Pull endete ohne Wasserzeichen."},
        {"two epoch switches", nullptr,
         [](ScriptedGateway& g) {
             // Page two changes e1 to e2 and restarts the pull, which is allowed once. Page four
             // changes e2 to e3 during the second attempt and fails the round.
             g.thenPage({{"epoch", "e1"}, {"next_cursor", "c1"}});
             g.thenPage({{"epoch", "e2"}});
             g.thenPage({{"epoch", "e2"}, {"next_cursor", "c1"}});
             g.thenPage({{"epoch", "e3"}});
         },
         "Sync: Die Epoche wechselte öfter als 1 Mal mitten in einem Voll-Pull."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(QString::fromLatin1(c.name).replace(u' ', u'-'));
        if (c.watermark) {
            setWatermark(c.watermark);
        }
        c.script(*gateway);
        // Created anew for each case, so that a report from an earlier case cannot satisfy the
        // check.
        test::LogCapture capture;
        performSync();
        EXPECT_TRUE(reportTexts(*capture.reporter).contains(QString::fromUtf8(c.text)))
            << reportTexts(*capture.reporter).join(u'|').toStdString();
        EXPECT_TRUE(statuses().endsWith(SyncStatus::error));
        EXPECT_TRUE(device->retry().running());
    }
}

TEST_F(SyncOrchestratorTest, AFreshDevicePullsFirstAndAHorizonRebuildSaysRebuilding)
{
    // Fresh: a full pull without watermark, then the round's own exchange with the new one.
    test::LogCapture capture;
    gateway->thenPage(
        {{"watermark", "e1:5"}, {"school_classes", {wire("school_classes", test::syncClassRow("c1"), hlc(1))}}});
    performSync();
    ASSERT_EQ(gateway->requests.size(), 2u);
    EXPECT_TRUE(gateway->requests[0]["watermark"].is_null());
    EXPECT_EQ(gateway->requests[1]["watermark"], "e1:5");
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM school_classes")), 1);
    EXPECT_EQ(statuses(), (QList<SyncStatus>{SyncStatus::syncing, SyncStatus::synced}));
    // The pull stored e1:5; the round's own exchange was answered by the default page and moved it
    // on to e1:9.
    EXPECT_EQ(watermark(), QStringLiteral("e1:9"));

    // Horizon: the local row the server no longer knows is dropped; pages without epoch are
    // reported once.
    gateway->then(SyncRebuildRequired{});
    // This page names a next_cursor, so the pull goes on; the next one has none and ends it. Three
    // answers in total lack an epoch, yet only one report is expected.
    gateway->thenPage({{"watermark", "e2:1"}, {"epoch", nullptr}, {"next_cursor", "p2"}});
    gateway->thenPage({{"watermark", "e2:2"}, {"epoch", nullptr}, {"school_classes", Json::array()}});
    // Answers the exchange after the pull. A null watermark must not wipe the stored one, so e2:2
    // remains.
    gateway->thenPage({{"watermark", nullptr}, {"epoch", nullptr}});
    performSync();
    // The first two statuses belong to the run before.
    EXPECT_EQ(statusesFrom(2), (QList<SyncStatus>{SyncStatus::syncing, SyncStatus::rebuilding, SyncStatus::synced}));
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM school_classes")), 0);
    EXPECT_EQ(watermark(), QStringLiteral("e2:2"));
    EXPECT_EQ(reportTexts(*capture.reporter).count(QStringLiteral("SyncEpochUnknown")), 1);
}

TEST_F(SyncOrchestratorTest, AnEpochSwitchMidPullRestartsThePullOnce)
{
    gateway->thenPage({{"epoch", "e1"}, {"next_cursor", "c1"}});
    gateway->thenPage({{"epoch", "e1"}, {"next_cursor", "c2"}});
    // It has no next_cursor and would end the pull, but its epoch differs from that of the pages
    // before. The pull is therefore not finished with it but started again.
    gateway->thenPage({{"epoch", "e2"}});
    gateway->thenPage({{"epoch", "e2"}, {"watermark", "e2:4"}});
    performSync();
    ASSERT_EQ(gateway->requests.size(), 5u);
    // Cursor c2 belongs to the old epoch and must not be used again after the switch.
    EXPECT_EQ(gateway->requests[2]["cursor"], "c2");
    EXPECT_TRUE(gateway->requests[3]["cursor"].is_null()) << "the pull begins anew";
    EXPECT_EQ(gateway->requests[4]["watermark"], "e2:4");
    EXPECT_TRUE(statuses().endsWith(SyncStatus::synced));
}

TEST_F(SyncOrchestratorTest, AnEmptyDeviceReplaysOnceAndPullsInTheEpochTheReplayNamed)
{
    setWatermark("w1");
    // A grade this device saw deleted: replayed as a deletion.
    std::shared_ptr<DbSyncClocks> clocks = device->clocks;
    const std::map<RecordRef, QString> deletions{{RecordRef{QStringLiteral("g9"), QStringLiteral("grades")}, hlc(7)}};
    // Recording seen deletions requires an import scope, so it runs inside an import. Nothing
    // reaches the outbox: the replay has to find the deletion among the clocks.
    inImport([&](SyncImportScope& scope) -> QCoro::Task<void> {
        co_await clocks->recordSeenDeletions(scope, deletions, kNow);
    });
    gateway->then(SyncRestoreRequired{});
    gateway->thenPage({{"epoch", "e2"}});
    gateway->thenPage({{"epoch", "e2"}, {"watermark", "e2:1"}});
    performSync();

    ASSERT_EQ(gateway->requests.size(), 4u);
    const Json& replay = gateway->requests[1];
    EXPECT_EQ(replay["restore_replay"], true);
    // The replay still names the old watermark; the new one arrives only with the full pull.
    EXPECT_EQ(replay["watermark"], "w1");
    ASSERT_EQ(replay["mutations"].size(), 1u);
    EXPECT_EQ(replay["mutations"][0]["operation_type"], "DELETE");
    EXPECT_EQ(replay["mutations"][0]["record_id"], "g9");
    // The deletion goes out with the clock it was recorded with, not with a new one that would
    // make it look like a fresh change.
    EXPECT_EQ(replay["mutations"][0]["clock"], hlc(7).toStdString());
    EXPECT_EQ(replay["mutations"][0]["base"], Json::object());
    EXPECT_TRUE(gateway->requests[2]["watermark"].is_null()) << "the full pull";
    EXPECT_EQ(gateway->requests[3]["watermark"], "e2:1");
    EXPECT_TRUE(statuses().endsWith(SyncStatus::synced));
}

TEST_F(SyncOrchestratorTest, ThousandTwoHundredGradesReplayInPagesAndAnEpochChangeStartsOver)
{
    for (const bool restoredAgain : {false, true}) {
        SCOPED_TRACE(restoredAgain);
        restart(restoredAgain ? QStringLiteral("restored-again") : QStringLiteral("replayed"));
        Json grades = Json::array();
        // The number is padded to four digits, g0007 for 7, so that sorting the ids as text gives
        // their numeric order, which the check for sorted replay relies on.
        for (int i = 0; i < 1200; ++i) {
            // One grade per day: a student has one grade of a kind per day.
            Json grade = test::syncGradeRow(QStringLiteral("g%1").arg(i, 4, 10, QLatin1Char('0')));
            grade["date"] = QDate(2022, 1, 1).addDays(i).toString(Qt::ISODate).toStdString();
            grades.push_back(wire("grades", grade, hlc(3)));
        }
        setWatermark("w1");
        // Loads the rows as a server answer, so they keep their foreign clocks and are not open
        // work. Only the replay can send them.
        test::waitFor(
            buildDbSyncDataProcessor(device->database, encryption, test::SyncTestDevice::kBuild())
                ->processResponse(Json{{"school_classes", {wire("school_classes", test::syncClassRow("c1"), hlc(1))}},
                                       {"students", {wire("students", test::syncStudentRow("s1"), hlc(2))}},
                                       {"grades", grades}},
                                  kNow));
        ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grades")), 1200);

        gateway->then(SyncRestoreRequired{});
        // Answers the first replay page and sets the epoch that the following pages are compared
        // with.
        gateway->thenPage({{"epoch", "e2"}, {"rejected_mutations", Json::object()}});
        gateway->script.push_back([restoredAgain](const Json& body) {
            // The server refuses the first replayed grade of the second request.
            const std::string refused = body["mutations"][0]["id"].get<std::string>();
            // Built when the request arrives, since mutation ids are not known beforehand. In the
            // second case the page also names e3 where the first named e2, which sends the replay
            // back to its start.
            return ScriptedGateway::page(
                {{"epoch", restoredAgain ? "e3" : "e2"}, {"rejected_mutations", {{refused, "integrity_conflict"}}}});
        });
        for (int i = 0; i < 4; ++i) {
            // These name the epoch themselves because the default page says e1, which would look
            // like yet another switch.
            gateway->thenPage({{"epoch", restoredAgain ? "e3" : "e2"}});
        }
        gateway->thenPage({{"epoch", restoredAgain ? "e3" : "e2"}, {"watermark", "e:2"}});
        test::LogCapture capture;
        performSync();

        QStringList replayed;
        QList<size_t> sizes;
        int pushedAfter = 0;
        for (const Json& request : gateway->requests) {
            // Only replay requests carry this member. All others, the refused first exchange
            // included, count as ordinary pushes.
            if (!request.contains("restore_replay")) {
                pushedAfter += int(request["mutations"].size());
                continue;
            }
            sizes.append(request["mutations"].size());
            for (const Json& mutation : request["mutations"]) {
                if (mutation["table_name"] == "grades") {
                    replayed.append(QString::fromStdString(mutation["record_id"].get<std::string>()));
                    // In a replayed mutation, fields maps each field to its clock. hlc(3) shows
                    // that the grade keeps its original clock.
                    EXPECT_EQ(mutation["fields"]["encrypted_value"], hlc(3).toStdString());
                }
            }
        }
        if (!restoredAgain) {
            // 1200 grades, one class and one student make 1202 records, at 500 per request.
            EXPECT_EQ(sizes, (QList<size_t>{500, 500, 202}));
            EXPECT_EQ(replayed.size(), 1200);
            QStringList sorted = replayed;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(replayed, sorted);
            // The refused grade went back as open work, pushed by the round afterwards.
            EXPECT_EQ(pushedAfter, 1);
            EXPECT_EQ(outboxRows(), 0);
            EXPECT_TRUE(reportTexts(*capture.reporter).contains(QStringLiteral("RestoreReplayRequeued")));
        } else {
            // The first two requests belong to the abandoned attempt; the full set of 500, 500 and
            // 202 follows.
            EXPECT_EQ(sizes, (QList<size_t>{500, 500, 500, 500, 202}));
            // The first request holds the class, the student and 498 grades, the second 500
            // grades. That makes 998 grades, so index 998 is the first grade of the new start.
            EXPECT_EQ(replayed.mid(998).first(), QStringLiteral("g0000")) << "the replay began anew";
        }
        EXPECT_NE(watermark(), QStringLiteral("w1"));
        EXPECT_TRUE(statuses().endsWith(SyncStatus::synced));
    }
}

// The replay before the budget shrank sent the big class along; at the smallest budget it no longer
// fits one request: it goes back into the outbox as a fresh write and the rest replays.
TEST_F(SyncOrchestratorTest, ARecordTooLargeToReplayGoesBackToTheOutbox)
{
    setWatermark("w1");
    // Larger than the smallest budget of 65'536, so this record cannot fit even when sent alone.
    const std::string big(100'000, 'x');
    test::waitFor(buildDbSyncDataProcessor(device->database, encryption, test::SyncTestDevice::kBuild())
                      ->processResponse(Json{{"school_classes",
                                              {wire("school_classes", test::syncClassRow("c1"), hlc(1)),
                                               wire("school_classes", test::syncClassRow("c2", big.c_str()), hlc(1))}}},
                                        kNow));
    ASSERT_EQ(outboxRows(), 0);
    gateway->then(SyncRestoreRequired{});
    // Eight refusals are exactly what it takes to reach the floor, so the ninth attempt at the
    // replay is the first to be accepted.
    for (int i = 0; i < 8; ++i) {
        gateway->then(SyncPayloadTooLarge{});
    }
    test::LogCapture capture;
    performSync();

    ASSERT_GE(gateway->requests.size(), 10u);
    // Request 0 met the 409 and requests 1 to 8 were the replays refused as too large, so 9 is the
    // one that went through.
    const Json& replay = gateway->requests[9];
    ASSERT_EQ(replay["restore_replay"], true);
    ASSERT_EQ(replay["mutations"].size(), 1u);
    EXPECT_EQ(replay["mutations"][0]["record_id"], "c1");
    EXPECT_EQ(engine().budget(), 65'536);
    const QList<OutboxEntry> open = test::waitFor(device->outbox->allEntries(nullptr));
    ASSERT_EQ(open.size(), 1);
    // The large record is not lost: it waits in the outbox while the heal goes on without it.
    EXPECT_EQ(open.first().recordId, QStringLiteral("c2"));
    EXPECT_FALSE(open.first().changedFields.has_value()) << "the whole row";
    EXPECT_EQ(reportTexts(*capture.reporter).count(QStringLiteral("RestoreReplayRequeued")), 1);
    EXPECT_NE(watermark(), QStringLiteral("w1"));
}

// A heal cut off by a lost connection resumes with the batch that did not arrive, not from the
// first record.
TEST_F(SyncOrchestratorTest, AHealResumesWhereItStopped)
{
    Json grades = Json::array();
    for (int i = 0; i < 600; ++i) {
        Json grade = test::syncGradeRow(QStringLiteral("g%1").arg(i, 4, 10, QLatin1Char('0')));
        grade["date"] = QDate(2022, 1, 1).addDays(i).toString(Qt::ISODate).toStdString();
        grades.push_back(wire("grades", grade, hlc(3)));
    }
    setWatermark("w1");
    test::waitFor(
        buildDbSyncDataProcessor(device->database, encryption, test::SyncTestDevice::kBuild())
            ->processResponse(Json{{"school_classes", {wire("school_classes", test::syncClassRow("c1"), hlc(1))}},
                                   {"students", {wire("students", test::syncStudentRow("s1"), hlc(2))}},
                                   {"grades", grades}},
                              kNow));
    gateway->then(SyncRestoreRequired{});
    gateway->thenPage({{"epoch", "e2"}});
    // Cuts off the second batch. The first was answered and counts as arrived.
    gateway->thenUnreachable();
    performSync();
    EXPECT_TRUE(statuses().endsWith(SyncStatus::error));
    ASSERT_EQ(gateway->requests.size(), 3u);
    ASSERT_EQ(gateway->requests[2]["mutations"].size(), 102u);
    // Copied, not referenced: later requests are appended to the vector, which may move its
    // elements and leave a reference dangling.
    const Json firstLost = gateway->requests[2]["mutations"][0]["record_id"];
    // 602 records in all. The first batch held the class, the student and g0000 to g0497; the
    // remaining 102 start with g0498.
    EXPECT_EQ(firstLost, "g0498");

    // The retry meets the same refusal and goes on from there; then the full pull of the epoch.
    gateway->then(SyncRestoreRequired{});
    // Answers the resumed replay; the two pages after it serve the full pull and the round's own
    // exchange.
    gateway->thenPage({{"epoch", "e2"}});
    gateway->thenPage({{"epoch", "e2"}, {"watermark", "e2:3"}});
    gateway->thenPage({{"epoch", "e2"}, {"watermark", "e2:3"}});
    ASSERT_TRUE(device->retry().running());
    device->retry().fire();
    ASSERT_TRUE(test::waitUntil([&] { return statuses().endsWith(SyncStatus::synced); }));
    ASSERT_GE(gateway->requests.size(), 6u);
    // Request 3 was the retry's first exchange, met by the 409, so the resumed replay is number 4.
    const Json& resumed = gateway->requests[4];
    ASSERT_EQ(resumed["restore_replay"], true);
    ASSERT_EQ(resumed["mutations"].size(), 102u);
    EXPECT_EQ(resumed["mutations"][0]["record_id"], firstLost);
    EXPECT_TRUE(gateway->requests[5]["watermark"].is_null()) << "the full pull";
    EXPECT_EQ(watermark(), QStringLiteral("e2:3"));
}

// The first failure after an answer is reported, the next ones of the same outage only logged; an
// answer ends the outage. A clock beyond the ceiling is reported once for the engine's life.
TEST_F(SyncOrchestratorTest, AnOutageIsReportedOnceAndAClockBeyondTheCeilingOnce)
{
    setWatermark("e1:1");
    test::waitFor(device->clock->learnServerTime(kNow, kNow, kNow));
    test::LogCapture capture;
    gateway->thenUnreachable();
    gateway->thenUnreachable();
    performSync();
    device->retry().fire();
    ASSERT_TRUE(test::waitUntil([&] { return gateway->requests.size() == 2; }));
    // The request is recorded before its failure has been handled. Only when the timer runs again
    // is the round over and the next fire() meaningful.
    ASSERT_TRUE(test::waitUntil([&] { return device->retry().running(); }));
    EXPECT_EQ(reportTexts(*capture.reporter), QStringList{QStringLiteral("Verbindung abgelehnt")});
    // The second failure leaves a log line but no second report.
    EXPECT_EQ(test::LogCapture::lines().filter(QStringLiteral("Server weiter nicht erreichbar.")).size(), 1);
    // The script is empty, so this retry gets the default page. That answer ends the outage, and
    // the next failure is reported again.
    device->retry().fire();
    ASSERT_TRUE(test::waitUntil([&] { return statuses().endsWith(SyncStatus::synced); }));
    gateway->thenUnreachable();
    performSync();
    EXPECT_EQ(reportTexts(*capture.reporter),
              (QStringList{QStringLiteral("Verbindung abgelehnt"), QStringLiteral("Verbindung abgelehnt")}))
        << "a new outage";

    // A day ahead of the server's time: far beyond the tolerance, on two pages of two rounds.
    const QString ahead = formatHlc(kNow.plus(24h), 0, QStringLiteral("dev-b"));
    gateway->thenPage({{"school_classes", {wire("school_classes", test::syncClassRow("c1"), ahead)}}});
    ASSERT_TRUE(device->retry().running());
    // The failure before it closed the gate, so this round has to come from the retry;
    // performSync() would send nothing.
    device->retry().fire();
    ASSERT_TRUE(test::waitUntil([&] { return statuses().endsWith(SyncStatus::synced); }));
    gateway->thenPage({{"school_classes", {wire("school_classes", test::syncClassRow("c2"), ahead)}}});
    performSync();
    EXPECT_EQ(reportTexts(*capture.reporter).count(QStringLiteral("ClockCeilingBreach")), 1);
    // Both rows are stored all the same: a clock beyond the ceiling is reported but does not make
    // the device drop the record.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM school_classes")), 2);
}

TEST_F(SyncOrchestratorTest, RejectionsStrikeTheirRowsAndNoticesReachTheCallbackOnce)
{
    setWatermark("e1:1");
    // With the server's time already known, the writes go out in the first request, where the
    // scripted answer reads the id of its first mutation.
    test::waitFor(device->clock->learnServerTime(kNow, kNow, kNow));
    localWrite("school_classes", test::syncClassRow(QStringLiteral("c1")));
    localWrite("school_classes", test::syncClassRow(QStringLiteral("c2")));
    gateway->script.push_back([](const Json& body) {
        // One mutation refused; one id the body never carried. The inbox tells of a lost change.
        return ScriptedGateway::page(
            {{"rejected_mutations", {{body["mutations"][0]["id"].get<std::string>(), "payload_schema"}, {"zz", "x"}}},
             {"conflicts",
              {{{"seq", 4},
                {"table_name", "school_classes"},
                {"record_id", "c2"},
                {"unit", "encrypted_name"},
                {"lost_clock", hlc(1).toStdString()},
                {"winner_clock", hlc(2).toStdString()},
                {"kind", "field"}}}}});
    });
    performSync();
    // One rejection marks the row as failed and keeps it in the outbox. The other write was
    // accepted and is gone, and the unknown id zz changes nothing.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log WHERE status = 'failed'")), 1);
    EXPECT_EQ(outboxRows(), 1);
    EXPECT_TRUE(statuses().endsWith(SyncStatus::syncedWithErrors));
    EXPECT_TRUE(test::waitFor(engine().hasUnsyncedChanges()));
    ASSERT_EQ(device->notices.size(), 1);
    EXPECT_EQ(device->notices.first().at(SyncNoticeKind::replaced).size(), 1);
    // Only one change was lost on this device, so the text uses the singular.
    EXPECT_EQ(importNotice(device->notices.first()),
              QStringLiteral("1 Eintrag auf diesem Gerät wurde durch eine neuere Version ersetzt."));

    // The next round acknowledges the inbox and says nothing again.
    performSync();
    EXPECT_EQ(device->notices.size(), 1);
    // The acknowledgement names the seq of the conflict received in the round before, which tells
    // the server that it has arrived.
    EXPECT_EQ(gateway->requests.back()["conflict_ack"], 4);
}

TEST_F(SyncOrchestratorTest, PausedObserverAsksForNothingUntilResumed)
{
    setWatermark("e1:1");
    engine().pauseDbObserver();
    engine().pauseDbObserver();
    localWrite("school_classes", test::syncClassRow(QStringLiteral("c1")));
    // The condition cannot come true, so this simply lets 100 ms pass, time enough for the
    // observer to react if it were listening.
    test::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(device->debounce().running());
    engine().resumeDbObserver();
    localWrite("school_classes", test::syncClassRow(QStringLiteral("c2")));
    test::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(device->debounce().running()) << "pauses nest";
    engine().resumeDbObserver();
    // One resume more than there were pauses. It must not upset the count: the write after it is
    // expected to start the timer.
    engine().resumeDbObserver();
    localWrite("school_classes", test::syncClassRow(QStringLiteral("c3")));
    EXPECT_TRUE(test::waitUntil([&] { return device->debounce().running(); }));

    // After dispose nothing is asked or said.
    engine().dispose();
    // The write of c3 had started the timer. It is stopped here so that a running timer further
    // down could only come from something after dispose().
    device->debounce().stop();
    localWrite("school_classes", test::syncClassRow(QStringLiteral("c4")));
    device->syncSignals.add(std::monostate{});
    device->connection.add(SyncConnectionStatus::disconnected);
    test::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(device->debounce().running());
    // No timer was fired in this test, so no run took place, and the disconnect after dispose()
    // adds no status either.
    EXPECT_TRUE(statuses().isEmpty());
}

}  // namespace
