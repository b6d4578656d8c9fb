/*
 * Checks the readonly flag of the database against the synchronised tables. Each test starts from
 * a database that was filled with one sample row per table and then set readonly. Ordinary
 * transactions must be refused for inserts, updates and deletes, whereas runWithoutOutbox and
 * runPrivileged get through and leave the flag set. The mutation log tells these two apart: work
 * without the outbox leaves no entry in it, privileged work does. The last test follows a refusal
 * up through Commands, where it becomes a result value.
 */
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/tables/tests/synced_table_dispatch.h"
#include "packages/core/async/commands.h"
#include "packages/core/readonly_mode_exception.h"

#include <functional>

using namespace sorvantik;
using test::SyncSample;

namespace {

class ReadonlyGateTest : public test::DatabaseTest
{
protected:
    // Every sample row, written while the database was still writable.
    AppDatabase& readonlyDatabaseWithSamples()
    {
        // The order matters: the samples must be in before the flag is set. Writing them without
        // the outbox keeps the mutation log empty, so later counts of it see only what the test
        // did.
        AppDatabase& db = mainDatabase();
        auto seed = [](DbScope& scope) { return test::insertSamples(scope); };
        test::waitFor(db.runWithoutOutbox(seed));
        test::waitFor(db.setReadonly(true));
        return db;
    }

    // The SQL has to name its result n and return at least one row.
    qint64 count(AppDatabase& db, const QString& sql)
    {
        return test::waitFor(db.select(sql)).first().integer(QStringLiteral("n"));
    }
};

// app_settings is keyed by its key column, the other tables by id.
QString keyColumn(const QString& table)
{
    return table == QLatin1String("app_settings") ? QStringLiteral("key") : QStringLiteral("id");
}

// The three edits of one synchronised table: a new row, an update and a delete of the sample row.
QList<std::function<QCoro::Task<void>(const SqlExecutor&)>> editsOf(const SyncSample& sample)
{
    // The edits copy these values, because they run after this function has returned. The
    // coroutines among them read the copies from the lambda object, so the returned list must live
    // until each task is done.
    const QString table = QString::fromLatin1(sample.table);
    const QString key = test::keyOf(sample);
    return {
        [=](const SqlExecutor& executor) {
            // A changed key, such as "s1-neu" for "s1", avoids a clash with the sample row, so the
            // gate is the one thing that can refuse the insert.
            return test::insertRecord(executor, table, test::withKey(sample, key + QStringLiteral("-neu")));
        },
        [=](const SqlExecutor& executor) -> QCoro::Task<void> {
            auto updated = executor.update(QString::fromLatin1(sample.update), key);
            co_await updated;
        },
        [=](const SqlExecutor& executor) -> QCoro::Task<void> {
            auto removed =
                executor.remove(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn(table)), key);
            co_await removed;
        },
    };
}

}  // namespace

TEST_F(ReadonlyGateTest, EveryEditOfEverySynchronisedTableIsRefusedWhileReadonly)
{
    AppDatabase& db = readonlyDatabaseWithSamples();
    for (const SyncSample& sample : test::syncSamples()) {
        const auto edits = editsOf(sample);
        for (int i = 0; i < edits.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("%1, edit %2").arg(QLatin1String(sample.table)).arg(i).toStdString());
            auto action = [&](DbScope& scope) { return edits.at(i)(scope); };
            // Each edit gets a transaction of its own, so one refusal can't hide the next.
            EXPECT_THROW(test::waitFor(db.transaction(action)), ReadonlyModeException);
        }
    }
    // Nothing changed: every sample row is still there as it was, and nothing was captured.
    for (const SyncSample& sample : test::syncSamples()) {
        const QString table = QString::fromLatin1(sample.table);
        const SqlRows rows = test::waitFor(db.select(QStringLiteral("SELECT * FROM %1").arg(table)));
        ASSERT_EQ(rows.size(), 1) << sample.table;
        // Turns the table name known at run time into its type, so that the stored row can be
        // mapped and written as JSON in the same form as the sample.
        test::withSyncedTable(table, [&]<typename Table>() {
            EXPECT_EQ(SyncRecord<Table>::toSyncJson(Table::map(rows.first())).dump(),
                      test::parseRecord(sample.record).dump());
        });
    }
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) AS n FROM sync_mutations_log")), 0);
}

TEST_F(ReadonlyGateTest, AnImportWithoutOutboxMakesEveryEditAndLeavesTheFlagSet)
{
    AppDatabase& db = readonlyDatabaseWithSamples();
    QList<qint64> changes;
    // Captures by reference and is a coroutine, so the lambda is kept in a variable that lives
    // until waitFor returns.
    auto import = [&](DbScope& scope) -> QCoro::Task<void> {
        for (const SyncSample& sample : test::syncSamples()) {
            auto updated = scope.update(QString::fromLatin1(sample.update), test::keyOf(sample));
            changes.append(co_await updated);
        }
        // Children first, so no row goes by a cascade.
        for (auto it = test::syncSamples().crbegin(); it != test::syncSamples().crend(); ++it) {
            // Walks the samples backwards, as they are listed parents first. Had a cascade already
            // taken a child row, its own delete would report 0 changes.
            const QString table = QString::fromLatin1(it->table);
            auto removed = scope.remove(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn(table)),
                                        test::keyOf(*it));
            changes.append(co_await removed);
        }
        // Puts the samples back, which covers inserts and lets the counts below expect one row per
        // table.
        auto inserted = test::insertSamples(scope);
        co_await inserted;
    };
    test::waitFor(db.runWithoutOutbox(import));

    // One update and one delete for each of 17 tables give 34 entries, and each must have changed
    // exactly one row.
    EXPECT_EQ(changes, QList<qint64>(2 * 17, 1));
    for (const SyncSample& sample : test::syncSamples()) {
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(sample.table))), 1)
            << sample.table;
    }
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) AS n FROM sync_mutations_log")), 0);
    EXPECT_TRUE(test::waitFor(db.isReadonly()));
}

TEST_F(ReadonlyGateTest, TablesOutsideTheContractStayWritableAndPrivilegedWorkPasses)
{
    AppDatabase& db = readonlyDatabaseWithSamples();
    test::waitFor(db.insert(QStringLiteral("INSERT INTO local_prefs (key, value) VALUES ('a', 'b')")));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) AS n FROM local_prefs")), 1);

    // The retention purge's way: a privileged delete of synchronised rows, captured like any change.
    auto purge = [](DbScope& scope) -> QCoro::Task<void> {
        auto removed = scope.remove(QStringLiteral("DELETE FROM school_years"));
        co_await removed;
    };
    test::waitFor(db.runPrivileged(purge));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) AS n FROM school_years")), 0);
    // Seeding logged nothing, so the single entry comes from the purge: privileged work passes the
    // gate but is still captured.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) AS n FROM sync_mutations_log WHERE table_name = 'school_years' "
                                       "AND operation_type = 'DELETE'")),
              1);
    EXPECT_TRUE(test::waitFor(db.isReadonly()));
}

TEST_F(ReadonlyGateTest, ACommandThatHitsTheGateEndsReadonlyAndTheNextRunIsNotBusy)
{
    AppDatabase& db = readonlyDatabaseWithSamples();
    Commands commands;
    // Run twice unchanged, first against the readonly database and then against the writable one,
    // so only the flag can make the difference.
    auto edit = [&]() -> QCoro::Task<int> {
        auto action = [](DbScope& scope) -> QCoro::Task<void> {
            auto updated = scope.update(QStringLiteral("UPDATE students SET seat = NULL"));
            co_await updated;
        };
        auto written = db.transaction(action);
        co_await written;
        co_return 1;
    };
    const auto refused = test::waitFor(commands.run(edit));
    // Commands turns the exception into a WriteReadonly value, so waitFor doesn't throw here.
    EXPECT_TRUE(std::holds_alternative<WriteReadonly>(refused));

    test::waitFor(db.setReadonly(false));
    const auto written = test::waitFor(commands.run(edit));
    // WriteOk also shows that the refused run released its hold on commands; otherwise this one
    // would have been reported busy.
    ASSERT_TRUE(std::holds_alternative<WriteOk<int>>(written));
}
