// A pulled page of 500 grades applied by the page processor (decryption on a worker, merge against
// the present rows and their clocks, one import with field clocks and debt settling) next to raw
// sqlite3 storing what the page leaves behind: the same decrypted rows and their field clocks (one
// sync_field_clocks row per record, the text the import writes), each with the same upsert text, in
// one transaction. GradePageOf500RowsOnly/raw writes the rows alone, for comparison with older
// figures. All commit with the database's own settings (rollback journal, synchronous FULL), so on a
// busy disk the commit's flushes can outweigh the rows; process_cpu_us (every thread, the paused page
// building left out) compares the work itself.
#include "app/core/database/connection/native.h"
#include "app/core/database/tables/sync_field_clocks_table.h"
#include "app/core/database/upsert.h"
#include "app/core/services/sync/build_db_sync_data_processor.h"
#include "app/core/services/sync/sync_table_registry.h"
#include "bench/support/raw_sql_rows.h"
#include "bench/support/side_by_side.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/sync/clock/parsed_hlc.h"
#include "packages/sync/sync_field_crypto.h"
#include "sync_bench_database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>

namespace sorvantik {
namespace {

using bench::benchGrade;
using bench::SyncBenchDatabase;

constexpr int kRows = 500;

constexpr std::array<const char*, 4> kClockedColumns{"date", "encrypted_value", "grading_system_id", "student_id"};

QString pageClock(qint64 round)
{
    return formatHlc(Instant::utc(2026, 1, 1).plus(std::chrono::seconds(round)), 0, QStringLiteral("other"));
}

// The pulled page's database, with the key the page is sealed with.
struct Setup : SyncBenchDatabase
{
    std::shared_ptr<const DataEncryptionService> encryption =
        std::make_shared<DataEncryptionService>(QByteArray(32, '\x42'));

    // The page as the server sends it: tier-2 fields encrypted, one clock per field.
    SyncRecordJson page(qint64 round) const
    {
        const QString clock = pageClock(round);
        SyncRecordJson rows = SyncRecordJson::array();
        for (int i = 0; i < kRows; ++i) {
            SyncRecordJson row = SyncFieldCrypto::encryptOutbound(QStringLiteral("grades"), benchGrade(i, round),
                                                                  *encryption, QStringLiteral("g%1").arg(i));
            SyncRecordJson clocks = SyncRecordJson::object();
            for (const char* column : kClockedColumns) {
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
        SyncRecordJson page = setup.page(round++);
        cpu.resume();
        state.ResumeTiming();
        // Handed over whole, as the engine hands over each page it received.
        const ImportReport report =
            sorvantik::test::waitFor(processor->processResponse(std::move(page), Instant::now()));
        benchmark::DoNotOptimize(report);
    }
    cpu.report(state);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PageOurs)->Name("GradePageOf500/ours")->UseRealTime()->MinTime(2.0);

// The clocks row of grade i as the import stores it: {"column":"clock",…} in column order.
QList<SqlValue> clockRow(int i, qint64 round)
{
    const QString clock = pageClock(round);
    QString text = QStringLiteral("{");
    for (const char* column : kClockedColumns) {
        text += (text.size() > 1 ? QStringLiteral(",\"") : QStringLiteral("\"")) + QLatin1String(column)
                + QStringLiteral("\":\"") + clock + QStringLiteral("\"");
    }
    text += u'}';
    return {QStringLiteral("grades"), QStringLiteral("g%1").arg(i), text, nullptr};
}

void rawPage(benchmark::State& state, bool withClocks)
{
    Setup setup;
    const auto& spec = kSyncTableSpecByName().at(QStringLiteral("grades"));
    const SqlStatement sample = spec.upsert(benchGrade(0, 0));
    const SqlStatement clocks = upsertStatement<db::SyncFieldClocksTable>(db::SyncFieldClock{});
    bench::RawUpsert raw(databaseFilePath(), sample.sql, withClocks ? clocks.sql : QString());
    const auto pageRows = [&](qint64 round, QList<QList<SqlValue>>& rows, QList<QList<SqlValue>>& clockRows) {
        for (int i = 0; i < kRows; ++i) {
            rows.append(spec.upsert(benchGrade(i, round)).args);
            clockRows.append(clockRow(i, round));
        }
    };
    // The rows are present, as on our side: every page overwrites them.
    QList<QList<SqlValue>> first;
    QList<QList<SqlValue>> firstClocks;
    pageRows(0, first, firstClocks);
    raw.writeInOneTransaction(first, firstClocks);
    qint64 round = 1;
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        state.PauseTiming();
        cpu.pause();
        QList<QList<SqlValue>> rows;
        QList<QList<SqlValue>> clockRows;
        pageRows(round++, rows, clockRows);
        cpu.resume();
        state.ResumeTiming();
        if (!raw.writeInOneTransaction(rows, clockRows)) {
            state.SkipWithError("upsert failed");
        }
    }
    cpu.report(state);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PageRaw(benchmark::State& state)
{
    rawPage(state, true);
}
BENCHMARK(BM_PageRaw)->Name("GradePageOf500/raw")->UseRealTime()->MinTime(2.0);

void BM_PageRawRowsOnly(benchmark::State& state)
{
    rawPage(state, false);
}
BENCHMARK(BM_PageRawRowsOnly)->Name("GradePageOf500RowsOnly/raw")->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace sorvantik
