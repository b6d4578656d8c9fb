#pragma once

#include "app/core/database/connection/sqlite_session.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/services/sync/database/db_sync_write_scope.h"
#include "app/core/services/sync/sync_table_registry.h"
#include "tests/support/wait_for.h"

#include <QCoroTask>

#include <atomic>
#include <functional>

namespace sorvantik::test {

// The main database of a real schema-17 file (foreign keys on) as the adapters hold it, with a
// SQLite clock the test sets: julianday() on this connection, which the clock statements and the
// capture triggers read, answers the time of setSqliteNowMs().
class SyncAdapterTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        AppDatabase& main = mainDatabase();
        m_database = std::shared_ptr<AppDatabase>(&main, [](AppDatabase*) {});
        sorvantik::test::waitFor(main.ensureOpen());
    }

    const std::shared_ptr<AppDatabase>& db() const { return m_database; }

    // From now on julianday() on the connection answers this time, in milliseconds since 1970.
    void setSqliteNowMs(qint64 ms)
    {
        m_julianDay->store(double(ms) / 86400000.0 + 2440587.5);
        if (m_clockInstalled) {
            return;
        }
        m_clockInstalled = true;
        // Named before the wait: a lambda with copied captures must not be made inside a co_await.
        auto install = [](std::shared_ptr<DbConnection> connection,
                          std::function<void(SqliteSession&)> replace) -> QCoro::Task<void> {
            co_await connection->call(std::move(replace), 0);
        };
        std::function<void(SqliteSession&)> replace = [day = m_julianDay](SqliteSession& session) {
            using Source = std::shared_ptr<std::atomic<double>>;
            sqlite3_create_function_v2(
                session.handle(), "julianday", 1, SQLITE_UTF8, new Source(day),
                [](sqlite3_context* context, int, sqlite3_value**) {
                    sqlite3_result_double(context, (*static_cast<Source*>(sqlite3_user_data(context)))->load());
                },
                nullptr, nullptr, [](void* source) { delete static_cast<Source*>(source); });
        };
        sorvantik::test::waitFor(install(openConnection(), std::move(replace)));
    }

    // Runs the step as an import (one write, capture off), as the processor does.
    void inImport(std::function<QCoro::Task<void>(SyncImportScope&)> step)
    {
        DbSyncWriteScope scope(m_database);
        sorvantik::test::waitFor(scope.runImport(std::move(step), {}));
    }

    // A sync record written as a local change, or (capture off) as a pulled row.
    static SqlStatement upsertOf(const QString& table, const SyncRecordJson& record)
    {
        return kSyncTableSpecByName().at(table).upsert(record);
    }

    qint64 integer(const QString& sql)
    {
        const SqlRows rows = sorvantik::test::waitFor(m_database->select(sql));
        return rows.isEmpty() || isNull(rows.first().at(0)) ? -1 : std::get<qint64>(rows.first().at(0));
    }
    QStringList texts(const QString& sql)
    {
        QStringList values;
        for (const SqlRow& row : sorvantik::test::waitFor(m_database->select(sql))) {
            values.append(isNull(row.at(0)) ? QStringLiteral("<null>") : std::get<QString>(row.at(0)));
        }
        return values;
    }

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<std::atomic<double>> m_julianDay = std::make_shared<std::atomic<double>>(2440587.5);
    bool m_clockInstalled = false;
};

}  // namespace sorvantik::test
