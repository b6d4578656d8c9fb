#include "app/root/root_shutdown.h"

#include "app/core/database/connection/db_connection.h"
#include "app/core/providers/core_providers.h"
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

    EXPECT_TRUE(root.isDisposed());
    EXPECT_EQ(connection->state(), DbConnection::State::closed);
    // What was queued ran before the close.
    EXPECT_NO_THROW(test::waitFor(std::move(writing)));
}

}  // namespace
}  // namespace sorvantik
