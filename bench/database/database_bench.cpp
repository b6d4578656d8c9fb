// Writes through AppDatabase::write and re-runs of a watched query, each next to raw sqlite3 on the
// same file doing the same work (prepared once, autocommit, rows read into the same row type).
#include "tests/support/wait_for.h"
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/db_connection.h"
#include "app/core/database/connection/native.h"
#include "app/core/database/tables/sync_mutations_log_table.h"
#include "app/core/database/upsert.h"
#include "app/core/database/watch/watch_guard.h"
#include "bench/support/side_by_side.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <coroutine>
#include <functional>
#include <utility>

namespace sorvantik {
namespace {

using db::SyncMutationsLogData;
using db::SyncMutationsLogTable;

constexpr int kWatchedRows = 50;

const char* const kInsert =
    "INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, "
    "capture_counter) VALUES (lower(hex(randomblob(16))), 'students', ?, 'INSERT', '*', ?, 0)";
const char* const kWatched = "SELECT * FROM sync_mutations_log ORDER BY rowid LIMIT 50";

// The main database in a fresh data folder, armed, with `rows` outbox entries.
struct Setup
{
    QTemporaryDir home;
    DatabaseHealth health;
    // The bench's own shared connection, as the root container holds it.
    ConnectionSlot slot;
    std::unique_ptr<AppDatabase> database;

    explicit Setup(int rows)
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        database = std::make_unique<AppDatabase>(slot.connection(), health);
        database->armWrites();
        auto fill = [&](DbScope& scope) -> QCoro::Task<void> {
            for (int i = 0; i < rows; ++i) {
                co_await scope.insert(QString::fromLatin1(kInsert), QStringLiteral("s%1").arg(i), qint64(i));
            }
        };
        sorvantik::test::waitFor(database->transaction(fill));
    }
    ~Setup()
    {
        sorvantik::test::waitFor(database->close());
        slot.forget();
    }
    QString path() const { return databaseFilePath(); }
};

struct Raw
{
    sqlite3* db = nullptr;
    // The same open mode as the connection's worker: no SQLite mutex around each call.
    explicit Raw(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    ~Raw() { sqlite3_close_v2(db); }
    sqlite3_stmt* prepare(const char* sql) const
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        return statement;
    }
};

void BM_WriteThroughQueue(benchmark::State& state)
{
    Setup setup(0);
    qint64 n = 0;
    auto run = [&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            auto one = [&](DbScope& scope) -> QCoro::Task<void> {
                co_await scope.insert(QString::fromLatin1(kInsert), QStringLiteral("s"), ++n);
            };
            co_await setup.database->write(one);
        }
    };
    sorvantik::test::waitFor(run());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteThroughQueue)->Name("WritePerStatement/ours")->UseRealTime()->MinTime(2.0);

void BM_WriteRawSqlite(benchmark::State& state)
{
    Setup setup(0);
    Raw raw(setup.path());
    sqlite3_stmt* insert = raw.prepare(kInsert);
    qint64 n = 0;
    for (auto _ : state) {
        sqlite3_bind_text(insert, 1, "s", -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, ++n);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            state.SkipWithError("insert failed");
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteRawSqlite)->Name("WritePerStatement/raw")->UseRealTime()->MinTime(2.0);

// The listener's side of a watched query: how many results arrived, and who waits for the next.
struct Deliveries
{
    int count = 0;
    std::coroutine_handle<> waiter;

    void arrived()
    {
        ++count;
        if (auto next = std::exchange(waiter, {})) {
            next.resume();
        }
    }
};

struct NextDelivery
{
    Deliveries& deliveries;
    int wanted;
    bool await_ready() const { return deliveries.count >= wanted; }
    void await_suspend(std::coroutine_handle<> handle) { deliveries.waiter = handle; }
    void await_resume() const {}
};

// One delivery of a watched query: a commit on its table makes it run again on the worker and hand
// the 50 mapped rows to the listener. The table's rows are built on the worker (watchTableGuarded);
// with `onMain`, the worker hands SqlRows over and a mapping function runs on the main thread
// (watchGuarded).
void watchedQueryRerun(benchmark::State& state, bool onMain)
{
    Setup setup(kWatchedRows);
    AppDatabase& database = *setup.database;
    const std::function<SyncMutationsLogData(const SqlRow&)> map = [](const SqlRow& row) {
        return SyncMutationsLogTable::map(row);
    };
    Deliveries deliveries;
    const auto watched = onMain ? watchGuarded(database, QString::fromLatin1(kWatched), {}, map)
                                : watchTableGuarded<SyncMutationsLogTable>(database, QString::fromLatin1(kWatched));
    const Subscription subscription = watched.listen([&](const QList<SyncMutationsLogData>& rows) {
        benchmark::DoNotOptimize(rows.size());
        deliveries.arrived();
    });
    const QSet<QString> touched{QStringLiteral("sync_mutations_log")};
    bench::ProcessCpu cpu;
    auto run = [&]() -> QCoro::Task<void> {
        NextDelivery first{deliveries, 1};
        co_await first;
        cpu.start();
        for (auto _ : state) {
            const int wanted = deliveries.count + 1;
            // What the connection announces after a commit on the table.
            Q_EMIT database.connection().tablesCommitted(touched);
            NextDelivery next{deliveries, wanted};
            co_await next;
        }
        cpu.report(state);
    };
    sorvantik::test::waitFor(run());
    state.SetItemsProcessed(state.iterations());
}

void BM_WatchedQueryRerun(benchmark::State& state)
{
    watchedQueryRerun(state, false);
}
BENCHMARK(BM_WatchedQueryRerun)->Name("WatchedQueryRerun/ours")->UseRealTime()->MinTime(2.0);

void BM_WatchedQueryRerunMappedOnMain(benchmark::State& state)
{
    watchedQueryRerun(state, true);
}
BENCHMARK(BM_WatchedQueryRerunMappedOnMain)->Name("WatchedQueryRerunMappedOnMain/ours")->UseRealTime()->MinTime(2.0);

// The fixed cost of one statement's trip to the worker and back.
void BM_RoundTrip(benchmark::State& state)
{
    Setup setup(0);
    bench::Medians medians;
    bench::ProcessCpu cpu;
    auto run = [&]() -> QCoro::Task<void> {
        cpu.start();
        for (auto _ : state) {
            medians.start();
            auto selected = setup.database->select(QStringLiteral("SELECT 1"));
            benchmark::DoNotOptimize(co_await selected);
            medians.stop();
        }
        cpu.report(state);
    };
    sorvantik::test::waitFor(run());
    medians.report(state);
}
BENCHMARK(BM_RoundTrip)->Name("RoundTripSelect1/ours")->UseRealTime()->MinTime(2.0);

// The statement itself on raw sqlite3, on the calling thread.
void BM_RoundTripRaw(benchmark::State& state)
{
    Setup setup(0);
    Raw raw(setup.path());
    sqlite3_stmt* select = raw.prepare("SELECT 1");
    bench::Medians medians;
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        medians.start();
        while (sqlite3_step(select) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(select, 0));
        }
        sqlite3_reset(select);
        medians.stop();
    }
    cpu.report(state);
    sqlite3_finalize(select);
    medians.report(state);
}
BENCHMARK(BM_RoundTripRaw)->Name("RoundTripSelect1/raw")->UseRealTime()->MinTime(2.0);

std::optional<QString> optionalText(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

QString text(sqlite3_stmt* statement, int column)
{
    return *optionalText(statement, column);
}

// The same query on the same file, read into the same rows by hand.
void BM_WatchedQueryRawSqlite(benchmark::State& state)
{
    Setup setup(kWatchedRows);
    Raw raw(setup.path());
    sqlite3_stmt* select = raw.prepare(kWatched);
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        QList<SyncMutationsLogData> rows;
        while (sqlite3_step(select) == SQLITE_ROW) {
            std::optional<Instant> retry;
            if (sqlite3_column_type(select, 10) != SQLITE_NULL) {
                retry = Instant::fromEpochMicros(sqlite3_column_int64(select, 10) * 1000000);
            }
            rows.append(SyncMutationsLogData{text(select, 0), text(select, 1), text(select, 2), text(select, 3),
                                             text(select, 4), sqlite3_column_int64(select, 5),
                                             sqlite3_column_int64(select, 6), optionalText(select, 7),
                                             EnumNameConverter<OutboxStatus>::fromSql(text(select, 8)),
                                             sqlite3_column_int64(select, 9), retry, optionalText(select, 11)});
        }
        sqlite3_reset(select);
        benchmark::DoNotOptimize(rows.size());
    }
    cpu.report(state);
    sqlite3_finalize(select);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WatchedQueryRawSqlite)->Name("WatchedQueryRerun/raw")->UseRealTime()->MinTime(2.0);
// The same raw figure once more, as the pair of the mapping on the main thread.
BENCHMARK(BM_WatchedQueryRawSqlite)->Name("WatchedQueryRerunMappedOnMain/raw")->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace sorvantik
