// A pulled page of 500 grades applied by the page processor (decryption on a worker, merge against
// the present rows and their clocks, one import with field clocks and debt settling) next to raw
// sqlite3 inserting the same decrypted rows with the same upsert text in one transaction. Both commit
// with the database's own settings (rollback journal, synchronous FULL), so on a busy disk the
// commit's flushes can outweigh the rows; process_cpu_us (every thread, the paused page building
// left out) compares the work itself.
#include "app/core/database/connection/native.h"
#include "app/core/services/sync/build_db_sync_data_processor.h"
#include "app/core/services/sync/sync_table_registry.h"
#include "bench/support/raw_sql_rows.h"
#include "bench/support/side_by_side.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/sync/parsed_hlc.h"
#include "packages/sync/sync_field_crypto.h"
#include "sync_bench_database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

using bench::benchGrade;
using bench::SyncBenchDatabase;

constexpr int kRows = 500;

// The pulled page's database, with the key the page is sealed with.
struct Setup : SyncBenchDatabase
{
    std::shared_ptr<const DataEncryptionService> encryption =
        std::make_shared<DataEncryptionService>(QByteArray(32, '\x42'));

    // The page as the server sends it: tier-2 fields encrypted, one clock per field.
    SyncRecordJson page(qint64 round) const
    {
        const QString clock =
            formatHlc(Instant::utc(2026, 1, 1).plus(std::chrono::seconds(round)), 0, QStringLiteral("other"));
        SyncRecordJson rows = SyncRecordJson::array();
        for (int i = 0; i < kRows; ++i) {
            SyncRecordJson row = SyncFieldCrypto::encryptOutbound(QStringLiteral("grades"), benchGrade(i, round),
                                                                  *encryption, QStringLiteral("g%1").arg(i));
            SyncRecordJson clocks = SyncRecordJson::object();
            for (const char* column : {"date", "encrypted_value", "grading_system_id", "student_id"}) {
                clocks[column] = clock.toStdString();
            }
            row["field_clocks"] = clocks;
            rows.push_back(std::move(row));
        }
        return SyncRecordJson{{"grades", rows}};
    }
};

void BM_PageOurs(benchmark::State& state)
{
    Setup setup;
    const auto processor = buildDbSyncDataProcessor(setup.database, setup.encryption, QString(40, u'0'));
    // The rows are present: every page merges.
    sorvantik::test::waitFor(processor->processResponse(setup.page(0), Instant::now()));
    qint64 round = 1;
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        state.PauseTiming();
        cpu.pause();
        const SyncRecordJson page = setup.page(round++);
        cpu.resume();
        state.ResumeTiming();
        const ImportReport report = sorvantik::test::waitFor(processor->processResponse(page, Instant::now()));
        benchmark::DoNotOptimize(report);
    }
    cpu.report(state);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PageOurs)->Name("GradePageOf500/ours")->UseRealTime()->MinTime(2.0);

void BM_PageRaw(benchmark::State& state)
{
    Setup setup;
    const auto& spec = kSyncTableSpecByName().at(QStringLiteral("grades"));
    const SqlStatement sample = spec.upsert(benchGrade(0, 0));
    bench::RawUpsert raw(databaseFilePath(), sample.sql);
    qint64 round = 0;
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        state.PauseTiming();
        cpu.pause();
        QList<QList<SqlValue>> rows;
        for (int i = 0; i < kRows; ++i) {
            rows.append(spec.upsert(benchGrade(i, round)).args);
        }
        ++round;
        cpu.resume();
        state.ResumeTiming();
        if (!raw.writeInOneTransaction(rows)) {
            state.SkipWithError("upsert failed");
        }
    }
    cpu.report(state);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PageRaw)->Name("GradePageOf500/raw")->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace sorvantik
