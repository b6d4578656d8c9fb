#include "app/root/root_shutdown.h"

#include "app/core/database/connection/db_connection.h"
#include "packages/injection/provider.h"
#include "tests/support/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

QCoro::Task<void> createTable(std::shared_ptr<DbConnection> connection)
{
    auto created = connection->run(SqlStatement(StatementKind::custom, QStringLiteral("CREATE TABLE t (x)")), 0);
    co_await created;
}

TEST(RootShutdownTest, DisposesTheRootAndClosesTheConnectionBeforeItReturns)
{
    QTemporaryDir folder;
    auto connection = DbConnection::forFile(folder.filePath(QStringLiteral("quit.sqlite")));
    test::waitFor(connection->ensureOpen({}));
    bool disposed = false;
    const Provider<int> owner(QStringLiteral("owner"), [&](Ref& ref) {
        ref.onDispose([&] { disposed = true; });
        return 1;
    });
    Container root;
    root.read(owner);
    // Still queued when the main loop has stopped.
    auto writing = createTable(connection);

    shutDownRoot(root, connection);

    EXPECT_TRUE(disposed);
    EXPECT_TRUE(root.isDisposed());
    EXPECT_EQ(connection->state(), DbConnection::State::closed);
    // What was queued ran before the close.
    EXPECT_NO_THROW(test::waitFor(std::move(writing)));
}

}  // namespace
}  // namespace sorvantik
