/*
 * Starts database calls first, keeps their tasks, then disturbs them: the connection or database
 * object goes away, or a write holds everyone else up. QCoro tasks run as soon as they are made,
 * so the calls are under way before test::waitFor collects their result or error. The last test
 * turns to test::waitFor itself and lets a wait give up before its task ends.
 */
#include "app/core/database/watch/stuck_wait_watch.h"
#include "app/core/database/tests/database_fixture.h"
#include "packages/observability/tests/recording_reporter.h"

#include <QCoroTimer>

#include <chrono>

using namespace sorvantik;
using namespace std::chrono_literals;

namespace {

class ConnectionLifetimeTest : public test::DatabaseTest
{
};

// Touches nothing of the connection after its statement: the connection may be gone by then.
QCoro::Task<qint64> countRows(DbConnection& connection, quint64 scope)
{
    auto counted =
        connection.run(SqlStatement(StatementKind::select, QStringLiteral("SELECT COUNT(*) AS n FROM notes")), scope);
    const StatementResult result = co_await counted;
    // COUNT(*) yields one row even for an empty table, so first() has a row to read.
    co_return result.rows.first().integer(QStringLiteral("n"));
}

// Puts the outcome into one string, so a single comparison tells the AppError message, another
// exception ("other: ...") and no exception at all apart.
std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AppError& error) {
        return error.message().toStdString();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "no error";
}

}  // namespace

TEST_F(ConnectionLifetimeTest, ConnectionDestroyedWithJobsInFlightFailsEveryCaller)
{
    auto connection = DbConnection::forFile(pathIn(QStringLiteral("lifetime.sqlite")));
    test::waitFor(connection->ensureOpen({}));
    const quint64 writer = connection->newScope();
    auto create =
        connection->run(SqlStatement(StatementKind::custom, QStringLiteral("CREATE TABLE notes (id INTEGER)")), 0);
    auto begin = connection->run(SqlStatement(StatementKind::custom, QStringLiteral("BEGIN")), writer);
    auto prepare = [&]() -> QCoro::Task<void> {
        co_await create;
        co_await begin;
    };
    test::waitFor(prepare());

    // Three callers queue behind the open transaction of another write.
    std::vector<QCoro::Task<qint64>> callers;
    for (int i = 0; i < 3; ++i) {
        // A new scope for each caller, so none counts as part of the transaction begun under
        // `writer`.
        callers.push_back(countRows(*connection, connection->newScope()));
    }
    connection.reset();

    for (auto& caller : callers) {
        // A caller left hanging runs into the 5000 ms limit; that std::runtime_error reads "other:
        // ..." and fails the comparison.
        EXPECT_EQ(messageOf([&] { test::waitFor(std::move(caller), 5000); }),
                  "Die Datenbankverbindung ist geschlossen.");
    }
}

TEST_F(ConnectionLifetimeTest, DatabaseObjectGoingWhileItOpensFailsTheCallerAndKeepsTheConnectionUntilThen)
{
    auto database = AppDatabase::detached(pathIn(QStringLiteral("opening.sqlite")));
    auto reading = database->select(QStringLiteral("SELECT 1"));
    // Nothing waits between the call and this reset, so the event loop had no turn in which to
    // deliver a result to the caller.
    database.reset();
    EXPECT_THROW(test::waitFor(std::move(reading), 5000), AppError);
}

TEST_F(ConnectionLifetimeTest, WaitsBehindARunningWriteThatLastTooLongSayWhereTheyCameFrom)
{
    if (!StuckWaitWatch::enabled) {
        GTEST_SKIP() << "debug builds only";
    }
    test::LogCapture capture;
    StuckWaitWatch::setDelay(30ms);
    AppDatabase& db = mainDatabase();
    test::waitFor(db.execute(QStringLiteral("CREATE TABLE notes (text TEXT)")));
    auto slow = [](DbScope& scope) -> QCoro::Task<void> {
        co_await scope.insert(QStringLiteral("INSERT INTO notes VALUES ('a')"));
        co_await QCoro::sleepFor(300ms);
    };
    auto nothing = [](DbScope&) -> QCoro::Task<void> { co_return; };
    auto running = db.transaction(slow);
    // Lets the write take hold first. It sleeps 300 ms, so both calls sent after these 20 ms wait
    // about 280 ms, far beyond the 30 ms delay set above.
    test::waitFor(QCoro::sleepFor(20ms));
    // Both sent on the database object while the write runs: the statement waits on the worker, the
    // write in the queue. Had the write awaited them, they would never end.
    auto outside = db.select(QStringLiteral("SELECT COUNT(*) AS n FROM notes"));
    auto queued = db.write(nothing);
    test::waitFor(std::move(running));
    test::waitFor(std::move(outside));
    test::waitFor(std::move(queued));
    test::waitFor(QCoro::sleepFor(20ms));
    StuckWaitWatch::setDelay(0ms);

    QStringList waits;
    for (const QString& line : test::LogCapture::lines()) {
        if (line.contains(QStringLiteral("hinter einem laufenden Schreibvorgang"))) {
            EXPECT_TRUE(line.contains(QStringLiteral("Aufgerufen von:\n  "))) << line.toStdString();
            waits.append(line.section(QStringLiteral(" wartet"), 0, 0));
        }
    }
    // The order of the two reports is not fixed, hence the sort. Comparing the whole list also
    // fails on a repeated or third report.
    waits.sort();
    EXPECT_EQ(waits, (QStringList{"W [db] Ein Datenbankbefehl", "W [db] Ein Schreibvorgang"}));
}

TEST(WaitForTest, ATaskThatEndsAfterTheTimeOutFindsItsStateStillThere)
{
    auto late = []() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(40ms);
        co_return 7;
    };
    // Gives up after 5 ms with about 35 ms of the task's sleep to go; the 120 ms wait below covers
    // that rest.
    EXPECT_THROW(test::waitFor(late(), 5), std::runtime_error);
    // The late task finishes inside this wait and writes its result into the earlier wait's state.
    test::waitFor(QCoro::sleepFor(120ms));
    EXPECT_EQ(test::waitFor(late()), 7);
}
