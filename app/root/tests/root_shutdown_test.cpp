/*
 * Calls shutDownRoot while database work is still pending and checks that this work ends before
 * the connection closes. Each test opens a real database file in a temporary folder through an
 * overridden connection slot, and holds its own shared pointer to the connection so that the state
 * can be read after the root is disposed.
 */
#include "app/root/root_shutdown.h"

#include "app/core/database/connection/db_connection.h"
#include "app/core/providers/core_providers.h"
#include "app/core/result/serial_writes.h"
#include "packages/injection/provider.h"
#include "tests/support/wait_for.h"

#include <QCoroTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The connection is taken by value, so the coroutine's frame keeps it alive while the statement is
// pending.
QCoro::Task<void> createTable(std::shared_ptr<DbConnection> connection)
{
    auto created = connection->run(SqlStatement(StatementKind::custom, QStringLiteral("CREATE TABLE t (x)")), 0);
    co_await created;
}

// A screen's write that takes a while before it reaches the database.
QCoro::Task<int> slowWrite(std::shared_ptr<DbConnection> connection, QString table, std::shared_ptr<QStringList> done)
{
    // The pause keeps the write away from the connection until shutdown has begun, so the
    // statement is not yet in the connection's own queue at that time.
    co_await QCoro::sleepFor(std::chrono::milliseconds(40));
    auto created = connection->run(
        SqlStatement(StatementKind::custom, QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (x)")), 0);
    co_await created;
    // Reached only after the statement succeeded, so a name in the list proves that its table was
    // created.
    done->append(table);
    co_return 1;
}

TEST(RootShutdownTest, WritesAClosedScreenLeftQueuedFinishBeforeTheDatabaseCloses)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("queued.sqlite"));
    auto slot = std::make_shared<ConnectionSlot>([path] { return path; });
    Container root({databaseConnectionProvider.overrideWithValue(slot)});
    const auto connection = root.read(databaseConnectionProvider)->connection();
    test::waitFor(connection->ensureOpen({}));
    const auto done = std::make_shared<QStringList>();
    auto writes = std::make_unique<SerialWrites>();
    std::function<QCoro::Task<int>()> first = [connection, done] {
        return slowWrite(connection, QStringLiteral("a"), done);
    };
    std::function<QCoro::Task<int>()> second = [connection, done] {
        return slowWrite(connection, QStringLiteral("b"), done);
    };
    auto firstQueued = writes->enqueue<int>(first, [] { return true; });
    auto secondQueued = writes->enqueue<int>(second, [] { return true; });
    // The screen is gone; its queue's writes are not.
    writes.reset();

    // The test does not run the event loop after queueing, so the timers of the slow writes can
    // only fire while this call itself waits for them.
    shutDownRoot(root);

    EXPECT_EQ(*done, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The count belongs to a process-wide instance, so a write left over here would also be seen
    // by later tests.
    EXPECT_EQ(PendingViewWrites::instance().count(), 0);
    EXPECT_EQ(connection->state(), DbConnection::State::closed);
}

TEST(RootShutdownTest, DisposesTheRootAndClosesTheSharedConnectionBeforeItReturns)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quit.sqlite"));
    auto slot = std::make_shared<ConnectionSlot>([path] { return path; });
    Container root({databaseConnectionProvider.overrideWithValue(slot)});
    const auto connection = root.read(databaseConnectionProvider)->connection();
    test::waitFor(connection->ensureOpen({}));
    // Still queued when the main loop has stopped.
    auto writing = createTable(connection);

    shutDownRoot(root);

    // Disposal is separate from destruction: root is still a live local object here and can be
    // asked for its state.
    EXPECT_TRUE(root.isDisposed());
    EXPECT_EQ(connection->state(), DbConnection::State::closed);
    // What was queued ran before the close.
    EXPECT_NO_THROW(test::waitFor(std::move(writing)));
}

}  // namespace
}  // namespace sorvantik
