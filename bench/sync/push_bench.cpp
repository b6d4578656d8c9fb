// 10,000 local grade edits pushed end to end: captured into the outbox by one local transaction (not
// timed), then one sync round of the device's engine against the account server on loopback (payload
// pages with field encryption, the server's store, acknowledgements settling the outbox); next to raw
// sqlite3 inserting the same rows with the same upsert text in one transaction.
#include "app/core/database/connection/native.h"
#include "app/core/services/sync/api_sync_gateway.h"
#include "app/core/services/sync/tests/sync_engine_fixture.h"
#include "bench/support/raw_sql_rows.h"
#include "bench/support/side_by_side.h"
#include "sync_bench_database.h"
#include "tests/support/account_client.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

using bench::benchGrade;
using bench::SyncBenchDatabase;

constexpr int kRows = 10'000;

QList<QList<SqlValue>> gradeRows(qint64 round)
{
    const auto& spec = kSyncTableSpecByName().at(QStringLiteral("grades"));
    QList<QList<SqlValue>> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        rows.append(spec.upsert(benchGrade(i, round)).args);
    }
    return rows;
}

qint64 outboxRows(AppDatabase& database)
{
    const SqlRows rows = test::waitFor(database.select(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")));
    return std::get<qint64>(rows.first().at(0));
}

void BM_PushOurs(benchmark::State& state)
{
    SyncBenchDatabase setup(SyncBenchDatabase::Parents::local);
    test::AccountServer server;
    test::AccountClient account(server);
    account.addAccount(test::kTeacherEmail, test::kTeacherPassword);
    const QString clientId = QStringLiteral("0a0a0a0a-1b1b-4c2c-8d3d-4e4e4e4e4e4e");
    account.signIn(test::kTeacherEmail, test::kTeacherPassword, clientId);
    test::SyncTestDevice device(setup.database, clientId,
                                std::make_shared<DataEncryptionService>(QByteArray(32, '\x42')));
    device.start(std::make_shared<ApiSyncGateway>(std::make_shared<SyncApi>(account.client)));
    // The first round pulls the (empty) account, sets the watermark and pushes the class and pupil.
    test::waitFor(device.engine->performSync());
    const SqlStatement sample = kSyncTableSpecByName().at(QStringLiteral("grades")).upsert(benchGrade(0, 0));
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<QList<SqlValue>> rows = gradeRows(round++);
        test::waitFor(setup.database->transaction(
            [&](DbScope& scope) -> QCoro::Task<void> { co_await scope.batchRows(sample, std::move(rows)); }));
        if (outboxRows(*setup.database) != kRows) {
            state.SkipWithError("the edits did not reach the outbox");
            break;
        }
        state.ResumeTiming();
        test::waitFor(device.engine->performSync());
        state.PauseTiming();
        if (outboxRows(*setup.database) != 0) {
            state.SkipWithError("rows left in the outbox");
            break;
        }
        state.ResumeTiming();
    }
    device.engine->dispose();
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PushOurs)->Name("PushOf10k/ours")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PushRaw(benchmark::State& state)
{
    SyncBenchDatabase setup;
    const SqlStatement sample = kSyncTableSpecByName().at(QStringLiteral("grades")).upsert(benchGrade(0, 0));
    bench::RawUpsert raw(databaseFilePath(), sample.sql);
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<QList<SqlValue>> rows = gradeRows(round++);
        state.ResumeTiming();
        if (!raw.writeInOneTransaction(rows)) {
            state.SkipWithError("upsert failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PushRaw)->Name("PushOf10k/raw")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace sorvantik
