/*
 * Runs real sync engines against a live test server and checks what ends up in their databases, in
 * the server's records and in the statuses and notices they report. A typical test writes rows
 * straight into one device's database, calls sync on each device in a chosen order and compares
 * the results. That order matters, because a device sees another's change only after the writer
 * has pushed it and the reader has then synced. Server behaviour such as faults, refusals,
 * restores, page sizes and clock offsets is steered through admin requests between the rounds.
 * Rounds run one at a time, each waited for before the next starts.
 */
#include "app/core/services/sync/api_sync_gateway.h"
#include "app/core/services/sync/database/db_sync_notices.h"
#include "app/core/services/sync/restore_seeder.h"
#include "app/core/services/sync/tests/sync_engine_fixture.h"
#include "app/core/services/sync/tests/sync_server_fixture.h"
#include "packages/observability/tests/recording_reporter.h"
#include "packages/sync/outbox/quarantine_notice.h"
#include "packages/sync/pull/sync_epoch_unknown.h"
#include "tests/support/wait_until.h"

#include "app/core/services/sync/tests/sync_test_rows.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

using Json = SyncRecordJson;

// The first two characters matter to the crash test, which builds row ids from them: this device
// gives "c-0a", and the renewed identity used there gives "c-00", so the two passes never share a
// row.
const QString kDeviceA = QStringLiteral("0a0a0a0a-1b1b-4c2c-8d3d-4e4e4e4e4e4e");
const QString kDeviceB = QStringLiteral("0b0b0b0b-1c1c-4d2d-8e3e-4f4f4f4f4f4f");

// The real gateway; once the server has answered a request that carried changes, `answered` runs
// before the engine hears of it.
class AnsweringGateway final : public SyncGateway
{
public:
    AnsweringGateway(std::shared_ptr<SyncGateway> real, std::function<void()> answered)
        : m_real(std::move(real))
        , m_answered(std::move(answered))
    {
    }

    // The members are copied into locals because these live in the coroutine frame. Whatever
    // `answered` tears down, the code after the co_await no longer reaches through `this`. The
    // outcome is returned only after the hook has run, so an engine disposed by the hook gets its
    // answer when it is already closed.
    QCoro::Task<SyncPushOutcome> push(SyncRequest request) override
    {
        const std::shared_ptr<SyncGateway> real = m_real;
        const std::function<void()> answered = m_answered;
        // Read before the request is moved into the real gateway; afterwards the envelope could no
        // longer be relied on. A request without mutations, such as a plain pull, passes through
        // without running the hook.
        const bool changes = !request.envelope["mutations"].empty();
        SyncPushOutcome outcome = co_await real->push(std::move(request));
        if (changes) {
            answered();
        }
        co_return outcome;
    }

private:
    std::shared_ptr<SyncGateway> m_real;
    std::function<void()> m_answered;
};

// Two devices of one teacher, each with its own database, its own session and its own engine,
// against the account server of the harness on an ephemeral port.
class SyncEngineEndToEndTest : public test::SyncServerTest
{
protected:
    void SetUp() override
    {
        SyncServerTest::SetUp();
        clientA.signIn(test::kTeacherEmail, test::kTeacherPassword, kDeviceA);
        clientB.signIn(test::kTeacherEmail, test::kTeacherPassword, kDeviceB);
        // detachedDatabase hands out a reference, so the shared_ptr gets a deleter that does
        // nothing: it fits the type the device expects without taking ownership. The database must
        // therefore outlive B's device.
        databaseB =
            std::shared_ptr<AppDatabase>(&detachedDatabase(pathIn(QStringLiteral("b.sqlite"))), [](AppDatabase*) {});
        a = std::make_unique<test::SyncTestDevice>(db(), kDeviceA, encryption);
        b = std::make_unique<test::SyncTestDevice>(databaseB, kDeviceB, encryption);
        a->startOn(clientA.client);
        b->startOn(clientB.client);
    }
    void TearDown() override
    {
        // Engines are disposed before their devices go, because their callbacks write into lists
        // that live in the device. A test that replaces `a` has to leave a started device behind,
        // since this line dereferences its engine.
        a->engine->dispose();
        b->engine->dispose();
        a.reset();
        b.reset();
        SyncAdapterTest::TearDown();
    }

    // Blocks until the whole round has ended, so the statuses, notices and rows can be checked
    // right after the call. The round's outcome is not returned: tests read it from the device's
    // lists.
    static void sync(test::SyncTestDevice& device) { test::waitFor(device.engine->performSync()); }
    static void write(test::SyncTestDevice& device, const char* table, const Json& row)
    {
        test::waitFor(device.database->run(upsertOf(QString::fromLatin1(table), row)));
    }
    static void sql(test::SyncTestDevice& device, const QString& statement)
    {
        test::waitFor(device.database->execute(statement));
    }
    // Sorted by id, so a test can compare the result with a literal list whatever order the rows
    // arrived in.
    static QStringList ids(test::SyncTestDevice& device, const QString& table)
    {
        QStringList found;
        for (const SqlRow& row :
             test::waitFor(device.database->select(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table)))) {
            found.append(std::get<QString>(row.at(0)));
        }
        return found;
    }
    // Gives the first column of the first row, or a null string when nothing matched. std::get
    // throws unless the value is held as a QString, which is why callers wrap numbers and counts
    // in CAST(... AS TEXT).
    static QString text(test::SyncTestDevice& device, const QString& sqlText)
    {
        const SqlRows rows = test::waitFor(device.database->select(sqlText));
        return rows.isEmpty() ? QString() : std::get<QString>(rows.first().at(0));
    }
    // Lists either the live records or, with `deleted` set, the deleted ones, never both in one
    // call. The list is sorted here, so it compares directly with what `ids` returns for a device.
    QStringList serverIds(const char* table, bool deleted = false) const
    {
        QStringList found;
        for (const Json& record : server().adminOk(
                 "GET", syncPath("records") + QStringLiteral("?table=%1&deleted=%2").arg(table).arg(deleted ? 1 : 0))) {
            found.append(QString::fromStdString(record["record_id"].get<std::string>()));
        }
        found.sort();
        return found;
    }

    // The bodies of the sync requests the server saw, in order; the log is cleared for the next look.
    static QList<Json> syncRequests()
    {
        QList<Json> bodies;
        for (const Json& entry : server().adminOk("GET", QStringLiteral("/admin/requests?since=0"))) {
            if (entry["path"] == "/sync/") {
                bodies.append(entry["body"]);
            }
        }
        // Clearing after reading means each call reports only the requests made since the previous
        // one. Some tests call this just to throw away the requests of their setup.
        server().adminOk("DELETE", QStringLiteral("/admin/requests"));
        return bodies;
    }
    // A body without the restore_replay field counts as no replay, since value() falls back to
    // false.
    static qsizetype replays(const QList<Json>& bodies)
    {
        return std::count_if(bodies.cbegin(), bodies.cend(),
                             [](const Json& body) { return body.value("restore_replay", false); });
    }

    // Only an alias for the client of the base fixture, so that both devices read alike in the
    // tests; B's client is a second one on the same server.
    test::AccountClient& clientA = account;
    test::AccountClient clientB{server()};
    // One service for both devices and for every device a test builds later, so they all work with
    // the same 32-byte key.
    std::shared_ptr<const DataEncryptionService> encryption =
        std::make_shared<DataEncryptionService>(QByteArray(32, '\x42'));
    std::shared_ptr<AppDatabase> databaseB;
    std::unique_ptr<test::SyncTestDevice> a;
    std::unique_ptr<test::SyncTestDevice> b;
};

// Edits to the same row are merged field by field. A sets colour and name, B sets the weight and
// later the name, so the merged row takes colour 5 from A, and weight 60 and the name "enc:von-b"
// from B.
TEST_F(SyncEngineEndToEndTest, TwoDevicesConvergeAndTheLaterEditOfOneFieldWins)
{
    write(*a, "school_classes", test::syncClassRow(QStringLiteral("c1"), "enc:erste"));
    write(*a, "students", test::syncStudentRow(QStringLiteral("s1"), QStringLiteral("c1")));
    sync(*a);
    EXPECT_EQ(a->statuses.last(), SyncStatus::synced);
    sync(*b);
    EXPECT_EQ(ids(*b, QStringLiteral("students")), QStringList{QStringLiteral("s1")});

    // Different fields on both: both survive. The same field: the later clock wins, and the device
    // whose push loses is told. The server tells only a push that loses: the later edit goes first.
    sql(*a, QStringLiteral("UPDATE school_classes SET color_index = 5, encrypted_name = 'enc:von-a'"));
    sql(*b, QStringLiteral("UPDATE school_classes SET semester1_weight = 60"));
    // The predicate never holds, so this is a plain pause. It gives B's rename a later time than
    // A's; without the gap the two clocks could lie too close together for the test to say which
    // one wins.
    test::waitUntil([] { return false; }, 20);
    sql(*b, QStringLiteral("UPDATE school_classes SET encrypted_name = 'enc:von-b'"));
    // B goes first so that its later name is already on the server when A pushes the earlier one
    // and loses. A's round also brings it B's fields, and B's second round fetches the colour A
    // pushed in between.
    sync(*b);
    sync(*a);
    sync(*b);
    for (test::SyncTestDevice* device : {a.get(), b.get()}) {
        EXPECT_EQ(text(*device, QStringLiteral("SELECT encrypted_name FROM school_classes")),
                  QStringLiteral("enc:von-b"));
        EXPECT_EQ(text(*device, QStringLiteral("SELECT CAST(color_index AS TEXT) FROM school_classes")),
                  QStringLiteral("5"));
        EXPECT_EQ(text(*device, QStringLiteral("SELECT CAST(semester1_weight AS TEXT) FROM school_classes")),
                  QStringLiteral("60"));
    }
    ASSERT_FALSE(a->notices.isEmpty());
    EXPECT_EQ(importNotice(a->notices.last()),
              QStringLiteral("1 Eintrag auf diesem Gerät wurde durch eine neuere Version ersetzt."));
    EXPECT_TRUE(b->notices.isEmpty());

    // Deleting the class on one device takes its students everywhere.
    sql(*b, QStringLiteral("DELETE FROM students"));
    sql(*b, QStringLiteral("DELETE FROM school_classes"));
    sync(*b);
    sync(*a);
    EXPECT_TRUE(ids(*a, QStringLiteral("school_classes")).isEmpty());
    EXPECT_TRUE(ids(*a, QStringLiteral("students")).isEmpty());
    // The deleted class stays on the server as a deleted record, which is what lets other devices
    // learn of the deletion.
    EXPECT_EQ(serverIds("school_classes", true), QStringList{QStringLiteral("c1")});
}

// The app dies after the server took an edit, before the answer was applied: the edit is still open
// at the next start and goes out again, under the device's identity of then (a start may have
// renewed it). The server holds that very edit: nothing changed anywhere, nothing is told.
TEST_F(SyncEngineEndToEndTest, AnEditResentAfterACrashIsNoConflictAndNoNotice)
{
    // The same identity, and one renewed at the start (ordered below the old one).
    for (const QString& restartedAs : {kDeviceA, QStringLiteral("00000000-0000-4000-8000-00000000000a")}) {
        SCOPED_TRACE(restartedAs.toStdString());
        const QString id = QStringLiteral("c-") + restartedAs.left(2);
        write(*a, "school_classes", test::syncClassRow(id, "enc:erste"));
        sync(*a);
        sync(*b);
        sql(*a, QStringLiteral("UPDATE school_classes SET encrypted_name = 'enc:neu' WHERE id = '%1'").arg(id));
        // The engine is disposed before the assignment below destroys its device. The new device
        // opens the same database, so outbox and clocks carry over just as they would across a
        // restart of the app.
        a->engine->dispose();
        a = std::make_unique<test::SyncTestDevice>(db(), kDeviceA, encryption);
        // The hook captures the device itself rather than the fixture's `a`, which is reassigned
        // further down. The gateway holding the hook belongs to that same device's engine.
        test::SyncTestDevice* dying = a.get();
        a->start(std::make_shared<AnsweringGateway>(
            std::make_shared<ApiSyncGateway>(std::make_shared<SyncApi>(clientA.client)),
            [dying] { dying->engine->dispose(); }));
        sync(*a);
        // Guards the setup: an entry still in the outbox shows that the answer was not applied,
        // and B's check below shows that the server did take the edit. Only both together make the
        // crash case this test is about.
        ASSERT_GT(test::waitFor(a->outbox->allEntries(nullptr)).size(), 0) << "the answer was never applied";
        sync(*b);
        ASSERT_EQ(text(*b, QStringLiteral("SELECT encrypted_name FROM school_classes WHERE id = '%1'").arg(id)),
                  QStringLiteral("enc:neu"));

        test::AccountClient restarted{server()};
        restarted.signIn(test::kTeacherEmail, test::kTeacherPassword, restartedAs);
        // A fresh device starts with an empty notices list, so A's check below covers the rounds
        // since the restart, while B's list covers the whole test.
        a = std::make_unique<test::SyncTestDevice>(db(), restartedAs, encryption);
        a->startOn(restarted.client);
        sync(*a);
        sync(*a);
        EXPECT_TRUE(test::waitFor(a->outbox->allEntries(nullptr)).isEmpty());
        EXPECT_TRUE(a->notices.isEmpty());
        EXPECT_EQ(server().adminOk("GET", syncPath("conflicts")).size(), 0u);
        sync(*b);
        EXPECT_EQ(text(*b, QStringLiteral("SELECT encrypted_name FROM school_classes WHERE id = '%1'").arg(id)),
                  QStringLiteral("enc:neu"));
        EXPECT_TRUE(b->notices.isEmpty());
        // Puts back a device under kDeviceA on the fixture's client. The next pass writes through
        // it, and TearDown needs a started engine in `a`.
        a->engine->dispose();
        a = std::make_unique<test::SyncTestDevice>(db(), kDeviceA, encryption);
        a->startOn(clientA.client);
    }
}

TEST_F(SyncEngineEndToEndTest, AnExchangeThatFailsWholeSaysWhyAndRefusedChangesStayApart)
{
    write(*b, "school_classes", test::syncClassRow(QStringLiteral("c1")));
    // Forty names of about 2 KB make roughly 80 KB that A has yet to pull. That bulk is what makes
    // the pull need new database pages in the full-storage case further down.
    const std::string name = "enc:" + std::string(2000, 'n');
    for (int i = 0; i < 40; ++i) {
        write(*b, "school_classes", test::syncClassRow(QStringLiteral("k%1").arg(i), name.c_str()));
    }
    sync(*b);
    ASSERT_EQ(b->statuses.last(), SyncStatus::synced);
    write(*a, "school_classes", test::syncClassRow(QStringLiteral("c2")));

    // Each case a while after the last, past the wait a failed round sets.
    int hours = 0;
    // Runs one round under the given fault and returns only that round's failures, because the
    // list is cleared first. A null action leaves the server without faults. Device and server
    // clocks move together: the third call puts both three hours ahead, the server by 10,800,000
    // ms. Moving only one would leave them hours apart.
    const auto failedRound = [&](const Json& action) {
        server().adminOk("DELETE", QStringLiteral("/admin/faults"));
        if (!action.is_null()) {
            server().fault({{"path", "/sync/"}, {"times", -1}}, action);
        }
        ++hours;
        a->fixedNow = Instant::now().plus(std::chrono::hours(hours));
        server().adminOk("POST", QStringLiteral("/admin/clock"), {{"offset_ms", hours * 3'600'000}});
        a->failures.clear();
        sync(*a);
        return a->failures;
    };
    const struct
    {
        const char* name;
        Json action;
        SyncFailure expected;
    } cases[] = {
        {"connection dropped", {{"drop", true}}, SyncFailure::unreachable},
        {"500", {{"respond", {{"status", 500}, {"body_raw", "Datenbank weg"}}}}, SyncFailure::serverError},
        {"502 from a proxy",
         {{"respond", {{"status", 502}, {"body_raw", "<html>Bad Gateway</html>"}}}},
         SyncFailure::serverError},
        {"200 that is no JSON", {{"respond", {{"status", 200}, {"body_raw", "<html>"}}}}, SyncFailure::serverError},
    };
    // Exactly one failure is expected for each round, so a cause reported twice would fail here
    // just like a wrong one. B's rows stay unpulled through these cases, ready for the storage
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failedRound(c.action), QList<SyncFailure>{c.expected});
        EXPECT_EQ(a->statuses.last(), SyncStatus::error);
    }

    // The pull cannot be stored: the device's storage is full.
    const qint64 pages = test::waitFor(a->database->select(QStringLiteral("PRAGMA page_count")))
                             .first()
                             .integer(QStringLiteral("page_count"));
    // Capping the database at its present page count stops SQLite from growing the file, so
    // storing B's rows fails as it would on a full disk. The cap holds for this connection until
    // it is raised again, which must happen before the next write.
    sql(*a, QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    EXPECT_EQ(failedRound(Json()), QList<SyncFailure>{SyncFailure::storageFull});
    EXPECT_EQ(a->statuses.last(), SyncStatus::error);
    sql(*a, QStringLiteral("PRAGMA max_page_count = 1073741823"));

    // A change the server refuses is no failed exchange: the rest went through.
    server().adminOk("POST", syncPath("reject"),
                     {{"match", {{"table", "school_classes"}}}, {"code", "integrity_conflict"}, {"times", 1}});
    // The rule set above refuses one school_classes change, so the round ends as syncedWithErrors
    // with no failure reported.
    write(*a, "school_classes", test::syncClassRow(QStringLiteral("c3")));
    EXPECT_TRUE(failedRound(Json()).isEmpty());
    EXPECT_EQ(a->statuses.last(), SyncStatus::syncedWithErrors);
    // The refused row stays on the device: c1 and the 40 k-rows from B plus A's own c2 and c3 make
    // 43.
    EXPECT_EQ(ids(*a, QStringLiteral("school_classes")).size(), 43);
}

// Covers both directions: the body limit forces A to split its push, and the page size makes B
// collect 60 rows two at a time, over at least 30 pages.
TEST_F(SyncEngineEndToEndTest, PagesOfTwoAndASmallBodyLimitStillCarryEverything)
{
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"page_size", 2}, {"body_limit", 100'000}});
    // 60 rows of 2 KB: more than the limit in one request, fewer than it in two.
    const std::string name = "enc:" + std::string(2000, 'n');
    QStringList written;
    for (int i = 0; i < 60; ++i) {
        // Padded to three digits, c000 to c059, so that sorting as text gives the order of
        // writing. Unpadded, c10 would sort before c2 and the comparisons with `written` would
        // fail.
        const QString id = QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
        written.append(id);
        write(*a, "school_classes", test::syncClassRow(id, name.c_str()));
    }
    sync(*a);
    EXPECT_LT(a->engine->budget(), 100'000) << "413 answers shrank the budget";
    EXPECT_EQ(serverIds("school_classes"), written);
    sync(*b);
    EXPECT_EQ(ids(*b, QStringLiteral("school_classes")), written);
    EXPECT_EQ(b->statuses.last(), SyncStatus::synced);
}

TEST_F(SyncEngineEndToEndTest, AServerRestoreIsHealedByReplayAndAHorizonByARebuild)
{
    write(*a, "school_classes", test::syncClassRow(QStringLiteral("c1")));
    sync(*a);
    // Taken between the two writes, so the snapshot knows c1 but not c2. Restoring it later makes
    // the server forget c2 while both devices still hold it.
    const Json snapshot = server().adminOk("POST", syncPath("snapshot"));
    write(*a, "school_classes", test::syncClassRow(QStringLiteral("c2")));
    sync(*a);
    sync(*b);
    EXPECT_EQ(ids(*b, QStringLiteral("school_classes")), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));

    // The server loses c2; A still holds it and gives it back.
    server().adminOk("POST", syncPath("restore"), {{"snapshot_id", snapshot["id"]}});
    EXPECT_EQ(serverIds("school_classes"), QStringList{QStringLiteral("c1")});
    sync(*a);
    EXPECT_EQ(serverIds("school_classes"), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
    EXPECT_EQ(a->statuses.last(), SyncStatus::synced);

    // B heals too and is in the new epoch; a replay after the purge below would bring c2 back.
    sync(*b);
    EXPECT_EQ(b->statuses.last(), SyncStatus::synced);
    EXPECT_EQ(serverIds("school_classes"), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));

    // A deletion purged behind the horizon: B's watermark is too old; it rebuilds and drops c2.
    sql(*a, QStringLiteral("DELETE FROM school_classes WHERE id = 'c2'"));
    // A's deletion has to reach the server before the horizon moves past it, and B must not sync
    // in between, or it would learn of the deletion in the ordinary way and never need a rebuild.
    sync(*a);
    server().adminOk("POST", syncPath("horizon"), {{"seq", "now"}});
    sync(*b);
    // Looked for anywhere in the list, because rebuilding is a passing status and synced follows
    // it by the end of the round.
    EXPECT_TRUE(b->statuses.contains(SyncStatus::rebuilding));
    EXPECT_EQ(ids(*b, QStringLiteral("school_classes")), QStringList{QStringLiteral("c1")});
    EXPECT_EQ(b->statuses.last(), SyncStatus::synced);
}

TEST_F(SyncEngineEndToEndTest, RefusalsStopTheEngineAndForcedRejectsEndInQuarantineUntilRetried)
{
    QList<QuarantineNotice> notices;
    // Declared after `notices`, so it is destroyed before the list its callback appends to.
    const Subscription watching =
        a->engine->quarantineCauses().map(&QuarantineNotice::derive).listen([&](const QuarantineNotice& notice) {
            notices.append(notice);
        });
    server().adminOk("POST", syncPath("reject"),
                     {{"match", {{"table", "school_classes"}}}, {"code", "integrity_conflict"}, {"times", 3}});
    write(*a, "school_classes", test::syncClassRow(QStringLiteral("c1")));
    sync(*a);
    // Each strike waits before the row is due again: the device's clock moves past the waits.
    for (const int minutes : {6, 40}) {
        a->fixedNow = Instant::now().plus(std::chrono::minutes(minutes));
        server().adminOk("POST", QStringLiteral("/admin/clock"), {{"offset_ms", minutes * 60'000}});
        sync(*a);
    }
    EXPECT_EQ(a->statuses.last(), SyncStatus::syncedWithErrors);
    // The notice comes through a stream and may arrive after the round has returned, so it is
    // waited for. The empty check comes first because last() must not be called on an empty list.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !notices.isEmpty() && notices.last() == QuarantineNotice{QuarantineSyncFailed{1}}; }));
    EXPECT_TRUE(serverIds("school_classes").isEmpty());

    // The return value is the number of rows released, here the single c1. The refusals are spent
    // by now, so the next round gets it accepted and the notice falls back to none.
    EXPECT_EQ(test::waitFor(a->engine->retryAllQuarantined()), 1);
    sync(*a);
    EXPECT_EQ(serverIds("school_classes"), QStringList{QStringLiteral("c1")});
    EXPECT_TRUE(test::waitUntil([&] { return notices.last() == QuarantineNotice{QuarantineNone{}}; }));
    EXPECT_FALSE(test::waitFor(a->engine->hasUnsyncedChanges()));

    // 426 on B, 401 on A: both stop for good.
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"formats_accepted", {7}}});
    sync(*b);
    EXPECT_EQ(b->statuses.last(), SyncStatus::formatTooOld);
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"formats_accepted", {8}}});
    server().adminOk(
        "POST", QStringLiteral("/admin/accounts/%1/revoke").arg(accountId),
        {{"scope", "device"}, {"client_id", kDeviceA.toStdString()}, {"detail", "session_revoked_device"}});
    sync(*a);
    EXPECT_EQ(a->statuses.last(), SyncStatus::error);
    // The server accepts format 8 again by now, yet B still reports formatTooOld: the stop is not
    // lifted by a later round.
    sync(*b);
    EXPECT_EQ(b->statuses.last(), SyncStatus::formatTooOld);
}

TEST_F(SyncEngineEndToEndTest, ASeededRestoredCopyPushesItsRowsAndDeletesWhatItLacks)
{
    write(*a, "school_classes", test::syncClassRow(QStringLiteral("c1")));
    write(*a, "students", test::syncStudentRow(QStringLiteral("s1"), QStringLiteral("c1")));
    write(*a, "students", test::syncStudentRow(QStringLiteral("s2"), QStringLiteral("c1")));
    sync(*a);
    // The backup is taken while s2's deletion waits in the outbox: the copy knows s2's clocks but
    // not its row.
    sql(*a, QStringLiteral("DELETE FROM students WHERE id = 's2'"));
    // VACUUM INTO writes a consistent copy of the whole database to a new file, including the
    // outbox and the clocks, while A's own database stays as it is.
    const QString backup = pathIn(QStringLiteral("backup.sqlite"));
    sql(*a, QStringLiteral("VACUUM INTO '%1'").arg(backup));

    // Meanwhile B renames the class.
    sync(*b);
    sql(*b, QStringLiteral("UPDATE school_classes SET encrypted_name = 'enc:spaeter'"));
    sync(*b);

    // A restores the backup: seeded, the copy's state becomes the newest.
    AppDatabase& restored = detachedDatabase(backup);
    // The clock is read from the live database, not from the copy, because the live one may have
    // moved on since the backup. Seeding comes before the engine starts, so that the first push
    // already carries the seeded state. The three seeded entries are c1, s1 and the deletion of
    // s2.
    const DeviceClock live = test::waitFor(readDeviceClock(*db()));
    EXPECT_EQ(test::waitFor(RestoreSeeder().seed(restored, live)), 3);
    test::SyncTestDevice restoredDevice(std::shared_ptr<AppDatabase>(&restored, [](AppDatabase*) {}), kDeviceA,
                                        encryption);
    // Runs as device A on A's own session. TearDown knows only `a` and `b`, so this engine is
    // disposed here as soon as its round is done.
    restoredDevice.startOn(clientA.client);
    sync(restoredDevice);
    restoredDevice.engine->dispose();
    EXPECT_EQ(restoredDevice.statuses.last(), SyncStatus::synced);

    EXPECT_EQ(serverIds("students"), QStringList{QStringLiteral("s1")});
    EXPECT_EQ(serverIds("students", true), QStringList{QStringLiteral("s2")});
    sync(*b);
    EXPECT_EQ(ids(*b, QStringLiteral("students")), QStringList{QStringLiteral("s1")});
    // The copy still holds the class name from before B's rename, "enc:7a". Seeding gave it the
    // newer clock, so it replaces "enc:spaeter" on B too.
    EXPECT_EQ(text(*b, QStringLiteral("SELECT encrypted_name FROM school_classes")), QStringLiteral("enc:7a"));
}

TEST_F(SyncEngineEndToEndTest, AnOwedRecordTheServerDoesNotKnowIsAskedForOnceAndSettles)
{
    write(*a, "school_classes", test::syncClassRow(QStringLiteral("c1")));
    sync(*a);
    // A grade an older build could not read; the server never had it.
    sql(*a, QStringLiteral("INSERT INTO sync_import_debts VALUES ('grades', 'g-ghost', 'unrepresentable', "
                           "'unreadable', NULL, 'an-older-build')"));
    // Drops the requests of the setup round, so the count below sees only the round that settles
    // the debt.
    syncRequests();
    sync(*a);
    const QList<Json> asked = syncRequests();
    const auto refetches =
        std::count_if(asked.cbegin(), asked.cend(), [](const Json& body) { return body.contains("refetch"); });
    EXPECT_EQ(refetches, 1);
    for (const Json& body : asked) {
        if (body.contains("refetch")) {
            EXPECT_EQ(body["refetch"], (Json{{"grades", {"g-ghost"}}}));
        }
    }
    EXPECT_EQ(a->statuses.last(), SyncStatus::synced);
    // The debt is gone although the record never arrived: an answer without it settles the matter
    // too. Otherwise each later round would ask again, which the last loop rules out.
    EXPECT_EQ(text(*a, QStringLiteral("SELECT CAST(COUNT(*) AS TEXT) FROM sync_import_debts")), QStringLiteral("0"));
    sync(*a);
    for (const Json& body : syncRequests()) {
        EXPECT_FALSE(body.contains("refetch"));
    }
}

TEST_F(SyncEngineEndToEndTest, ANewEpochInTheMiddleOfAFullPullStartsItOverOnce)
{
    // Seven rows at two a page need four pages, so the second request falls in the middle of B's
    // first full pull.
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"page_size", 2}});
    QStringList written;
    for (int i = 0; i < 7; ++i) {
        written.append(QStringLiteral("c%1").arg(i));
        write(*a, "school_classes", test::syncClassRow(written.last()));
    }
    sync(*a);
    syncRequests();
    // B's second page finds the server in a new epoch.
    server().fault({{"path", "/sync/"}, {"client_id", kDeviceB.toStdString()}, {"nth", 2}},
                   {{"pre", {{"new_epoch", true}}}});
    sync(*b);
    const QList<Json> pulled = syncRequests();
    // An ASSERT, since the next lines index the first three requests: a null cursor starts the
    // pull, a string continues it, and null again together with a null watermark starts it over.
    ASSERT_GE(pulled.size(), 3);
    EXPECT_TRUE(pulled[0]["cursor"].is_null());
    EXPECT_TRUE(pulled[1]["cursor"].is_string());
    EXPECT_TRUE(pulled[2]["cursor"].is_null() && pulled[2]["watermark"].is_null()) << "the pull begins anew";
    // A new epoch does not by itself cause a replay: B had not finished its first pull, so
    // beginning again is enough.
    EXPECT_EQ(replays(pulled), 0);
    EXPECT_EQ(ids(*b, QStringLiteral("school_classes")), written);
    EXPECT_EQ(b->statuses.last(), SyncStatus::synced);

    // Its watermark is of the new epoch: the next round needs no heal.
    sync(*b);
    EXPECT_EQ(replays(syncRequests()), 0);
    EXPECT_EQ(b->statuses.last(), SyncStatus::synced);
}

TEST_F(SyncEngineEndToEndTest, AServerWithoutEpochsStillHealsAndSaysSoOnce)
{
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"send_epoch", false}});
    // Said on the first full pull already, and never again: not on either heal's pinned pull.
    test::LogCapture capture;
    write(*a, "school_classes", test::syncClassRow(QStringLiteral("c1")));
    sync(*a);
    const Json snapshot = server().adminOk("POST", syncPath("snapshot"));
    write(*a, "school_classes", test::syncClassRow(QStringLiteral("c2")));
    sync(*a);

    // Both passes restore the same snapshot, so the server loses c2 twice and A has to give it
    // back twice, without an epoch to tell it of the restore.
    for (int restore = 0; restore < 2; ++restore) {
        server().adminOk("POST", syncPath("restore"), {{"snapshot_id", snapshot["id"]}});
        sync(*a);
        EXPECT_EQ(a->statuses.last(), SyncStatus::synced);
        EXPECT_EQ(serverIds("school_classes"), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
    }
    const auto unknown = std::count_if(capture.reporter->reports.cbegin(), capture.reporter->reports.cend(),
                                       [](const test::RecordedReport& report) {
                                           // An exception_ptr can only be examined by rethrowing
                                           // it. Any other error is caught and left out of the
                                           // count, so unrelated reports do not disturb the check.
                                           try {
                                               std::rethrow_exception(report.error);
                                           } catch (const SyncEpochUnknown&) {
                                               return true;
                                           } catch (...) {
                                               return false;
                                           }
                                       });
    EXPECT_EQ(unknown, 1);
    server().adminOk("POST", QStringLiteral("/admin/config"), {{"send_epoch", true}});
}

}  // namespace
