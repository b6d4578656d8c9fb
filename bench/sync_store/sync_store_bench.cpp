// A pulled page of 500 pupils written by the row store (one import, capture off, one statement over
// all rows) next to raw sqlite3 inserting the same rows with the same upsert text in one transaction
// on the same file, schema and triggers.
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/core/services/sync/database/db_sync_store.h"
#include "app/core/services/sync/database/db_sync_write_scope.h"
#include "app/core/services/sync/sync_table_registry.h"
#include "bench/support/raw_sql_rows.h"
#include "bench/support/side_by_side.h"
#include "tests/support/wait_for.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

constexpr int kRows = 500;

// The id depends only on i and the seat only on the round: pupil(7, 3) is "p7" with seat "enc:3".
// The first page therefore inserts, and each later one overwrites the same 500 rows with a changed
// value. class_id names the class that Setup writes.
SyncRecordJson pupil(int i, qint64 round)
{
    auto row = SyncRecordJson::parse(
        R"({"id":"","class_id":"c1","encrypted_first_name":"enc:f","encrypted_last_name":"enc:l","seat":null,"updated_at":"2024-03-01T12:00:00.000Z"})");
    row["id"] = QStringLiteral("p%1").arg(i).toStdString();
    row["seat"] = QStringLiteral("enc:%1").arg(round).toStdString();
    return row;
}

struct Setup
{
    QTemporaryDir home;
    DatabaseHealth health;
    ConnectionSlot slot;
    std::unique_ptr<AppDatabase> owned;
    // Shares the pointer without owning it: the deleter does nothing and `owned` frees the
    // database. Whatever holds a copy must be gone before Setup is, which is why the benchmarks
    // declare their Setup first.
    std::shared_ptr<AppDatabase> database;

    Setup()
    {
        // Set before the connection is taken, so that the database file lands in the temporary
        // folder.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        owned = std::make_unique<AppDatabase>(slot.connection(), health);
        owned->armWrites();
        database = std::shared_ptr<AppDatabase>(owned.get(), [](AppDatabase*) {});
        const SqlStatement parent =
            kSyncTableSpecByName()
                .at(QStringLiteral("school_classes"))
                .upsert(SyncRecordJson::parse(
                    R"({"id":"c1","encrypted_name":"enc:n","encrypted_subject":null,"school_year":"24/25","semester1_oral_weight":50,"semester2_oral_weight":50,"semester1_weight":50,"exam_grading_system":"enc:e","participation_system":"enc:p","encrypted_room_size":null,"color_index":0,"updated_at":"2024-03-01T12:00:00.000Z"})"));
        // The parent class is written without the outbox, so no local edit is left waiting before
        // the first page.
        sorvantik::test::waitFor(database->runWithoutOutbox([&](DbScope& scope) { return scope.run(parent); }));
    }
    ~Setup()
    {
        // Closing comes before the slot forgets its connection; the temporary folder, declared
        // first, is removed last.
        sorvantik::test::waitFor(owned->close());
        slot.forget();
    }
};

void BM_PageOurs(benchmark::State& state)
{
    Setup setup;
    auto store = std::make_shared<DbSyncStore>(setup.database);
    DbSyncWriteScope scope(setup.database);
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<SyncRecordJson> rows;
        for (int i = 0; i < kRows; ++i) {
            rows.append(pupil(i, round));
        }
        ++round;
        const RowsByTable page{{QStringLiteral("students"), rows}};
        state.ResumeTiming();
        // The closure holds references to the store, the page and the state. It is a named local
        // so that it outlives the coroutine, which waitFor runs to its end. A rejected row means
        // less was written than the figure claims, so the run is marked as failed.
        auto apply = [&](SyncImportScope& import) -> QCoro::Task<void> {
            const UpsertResult result = co_await store->upsertRows(import, page);
            if (!result.rejected.isEmpty()) {
                state.SkipWithError("rows rejected");
            }
        };
        sorvantik::test::waitFor(scope.runImport(apply, {}));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
// Measured by wall clock, so time spent waiting for the import counts as well.
BENCHMARK(BM_PageOurs)->Name("UpsertPageOf500/ours")->UseRealTime()->MinTime(2.0);

void BM_PageRaw(benchmark::State& state)
{
    Setup setup;
    // The same statement text the store binds: the whole-row upsert of the table.
    const SqlStatement sample = kSyncTableSpecByName().at(QStringLiteral("students")).upsert(pupil(0, 0));
    bench::RawUpsert raw(databaseFilePath(), sample.sql);
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<QList<SqlValue>> rows;
        for (int i = 0; i < kRows; ++i) {
            // Only the arguments are kept; the statement text was handed to RawUpsert once, from
            // the sample. Building them is left out of the timing, as it is for our side's page.
            rows.append(kSyncTableSpecByName().at(QStringLiteral("students")).upsert(pupil(i, round)).args);
        }
        ++round;
        state.ResumeTiming();
        if (!raw.writeInOneTransaction(rows)) {
            state.SkipWithError("upsert failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PageRaw)->Name("UpsertPageOf500/raw")->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace sorvantik
