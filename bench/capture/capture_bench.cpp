// Writes to a synchronised table with change capture on (each change ticks the clock row and appends
// an outbox entry) and off (is_syncing set, as during an import), side by side in one run, and the
// bulk path next to raw sqlite3 on the same file with the same triggers.
#include "tests/support/wait_for.h"
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "bench/support/side_by_side.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>

namespace sorvantik {
namespace {

// The seeded pupils get the ids p0 to p499. The same number is the size of each transaction below,
// so one transaction updates every seeded pupil exactly once.
constexpr int kPupils = 500;

const QString kInsertPupil =
    QStringLiteral("INSERT INTO students (id, class_id, encrypted_first_name, encrypted_last_name, seat, updated_at) "
                   "VALUES (?, 'c1', 'enc:f', 'enc:l', NULL, 0)");
const QString kMovePupil = QStringLiteral("UPDATE students SET seat = ? WHERE id = ?");

// The main database in a fresh data folder, armed, with one class of kPupils pupils, and capture
// switched on or off for every later write (without runWithoutOutbox's flag switching per write).
struct Setup
{
    // Members are destroyed in reverse order: the database goes before the slot and the health
    // object it was built from, and the folder is removed last.
    QTemporaryDir home;
    DatabaseHealth health;
    // The bench's own shared connection, as the root container holds it.
    ConnectionSlot slot;
    std::unique_ptr<AppDatabase> database;

    explicit Setup(bool capture)
    {
        // The data folder is looked up through this variable, so it has to be set before the
        // database is created. It is process-wide, and each new Setup points it at its own folder.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        database = std::make_unique<AppDatabase>(slot.connection(), health);
        database->armWrites();
        // This must stay a named local: a coroutine lambda keeps its captures in the closure
        // object, not in the coroutine frame, so the closure has to outlive the wait below.
        auto fill = [&](DbScope& scope) -> QCoro::Task<void> {
            auto added = scope.insert(QStringLiteral(
                "INSERT INTO school_classes (id, encrypted_name, school_year, semester1_oral_weight, "
                "semester2_oral_weight, semester1_weight, exam_grading_system, participation_system, updated_at) "
                "VALUES ('c1', 'enc:n', '24/25', 50, 50, 50, 'enc:e', 'enc:p', 0)"));
            co_await added;
            for (int i = 0; i < kPupils; ++i) {
                auto pupil = scope.insert(kInsertPupil, QStringLiteral("p%1").arg(i));
                co_await pupil;
            }
        };
        // Seeding goes round the outbox, so the 501 seed rows (one class, 500 pupils) leave no
        // entries behind that would make the measured run start with a filled outbox.
        sorvantik::test::waitFor(database->runWithoutOutbox(fill));
        // This comes after the seeding because runWithoutOutbox switches the flag around its own
        // work. The flag is the inverse of capture: true stores 0, false stores 1.
        sorvantik::test::waitFor(
            database->update(QStringLiteral("UPDATE sync_context SET is_syncing = ?"), capture ? 0 : 1));
    }
    ~Setup()
    {
        sorvantik::test::waitFor(database->close());
        slot.forget();
    }
};

using Statement = std::function<SqlStatement(qint64 n)>;

// One statement per write, each committed on its own, as the repositories write.
void perWrite(benchmark::State& state, bool capture, const Statement& statement)
{
    // Built outside the timed loop, so opening and seeding don't count. The benchmark library may
    // call this function several times with growing iteration counts, and each call gets a fresh
    // database and starts n at 0 again.
    Setup setup(capture);
    qint64 n = 0;
    auto run = [&]() -> QCoro::Task<void> {
        // The loop sits inside the coroutine so that one waitFor spans the whole run; a waitFor
        // per write would add its own cost to each measured write.
        for (auto _ : state) {
            auto one = [&](DbScope& scope) -> QCoro::Task<void> {
                auto done = scope.run(statement(++n));
                co_await done;
            };
            auto written = setup.database->write(one);
            co_await written;
        }
    };
    sorvantik::test::waitFor(run());
    state.SetItemsProcessed(state.iterations());
}

void BM_InsertPerWrite(benchmark::State& state, bool capture)
{
    // The ids n1, n2 and so on can't collide with the seeded p0 to p499. The table grows by one
    // row per write as the run goes on.
    perWrite(state, capture, [](qint64 n) {
        return SqlStatement(StatementKind::insert, kInsertPupil, {QStringLiteral("n%1").arg(n)});
    });
}
// Wall time is what counts: the statements run on the connection's worker, whose time the
// library's default main-thread CPU figure would leave out.
BENCHMARK_CAPTURE(BM_InsertPerWrite, capture_off, false)
    ->Name("InsertPerWrite/capture_off")
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_InsertPerWrite, capture_on, true)->Name("InsertPerWrite/capture_on")->UseRealTime()->MinTime(2.0);

void BM_UpdatePerWrite(benchmark::State& state, bool capture)
{
    perWrite(state, capture, [](qint64 n) {
        // The seat text differs for each n while the pupils repeat: n = 501 writes enc:501 to p1,
        // which got enc:1 at n = 1. So each update is a real change of the row.
        return SqlStatement(StatementKind::update, kMovePupil,
                            {QStringLiteral("enc:%1").arg(n), QStringLiteral("p%1").arg(n % kPupils)});
    });
}
BENCHMARK_CAPTURE(BM_UpdatePerWrite, capture_off, false)
    ->Name("UpdatePerWrite/capture_off")
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_UpdatePerWrite, capture_on, true)->Name("UpdatePerWrite/capture_on")->UseRealTime()->MinTime(2.0);

QString seatOf(qint64 n)
{
    return QStringLiteral("enc:%1").arg(n);
}

QString pupilOf(int i)
{
    return QStringLiteral("p%1").arg(i);
}

// kPupils single-row updates in one transaction, each awaited on its own: the round trips show.
void BM_UpdatesAwaited(benchmark::State& state, bool capture)
{
    Setup setup(capture);
    qint64 n = 0;
    auto run = [&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            auto batch = [&](DbScope& scope) -> QCoro::Task<void> {
                for (int i = 0; i < kPupils; ++i) {
                    // n runs on across transactions while i starts again, so p0 gets enc:1 in the
                    // first transaction and enc:501 in the second.
                    auto changed = scope.update(kMovePupil, seatOf(++n), pupilOf(i));
                    co_await changed;
                }
            };
            auto written = setup.database->transaction(batch);
            co_await written;
        }
    };
    sorvantik::test::waitFor(run());
    // An iteration is a whole transaction; multiplying by kPupils turns the rate into updates per
    // second, comparable with the per-write benchmarks.
    state.SetItemsProcessed(state.iterations() * kPupils);
}
BENCHMARK_CAPTURE(BM_UpdatesAwaited, capture_off, false)
    ->Name("UpdatesInOneTransactionAwaited/ours/capture_off")
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_UpdatesAwaited, capture_on, true)
    ->Name("UpdatesInOneTransactionAwaited/ours/capture_on")
    ->UseRealTime()
    ->MinTime(2.0);

// The same kPupils updates through the bulk path: one prepared statement over every row, one trip to
// the worker.
void BM_UpdatesInOneTransaction(benchmark::State& state, bool capture)
{
    Setup setup(capture);
    qint64 n = 0;
    auto run = [&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            QList<QList<SqlValue>> rows;
            rows.reserve(kPupils);
            for (int i = 0; i < kPupils; ++i) {
                rows.append(sqlArgs(seatOf(++n), pupilOf(i)));
            }
            auto batch = [&](DbScope& scope) -> QCoro::Task<void> {
                // The move gives away the list of this iteration, so batch serves one transaction
                // and rows is built anew for the next.
                auto done = scope.batchRows(SqlStatement(StatementKind::update, kMovePupil), std::move(rows));
                co_await done;
            };
            auto written = setup.database->transaction(batch);
            co_await written;
        }
    };
    sorvantik::test::waitFor(run());
    state.SetItemsProcessed(state.iterations() * kPupils);
}
BENCHMARK_CAPTURE(BM_UpdatesInOneTransaction, capture_off, false)
    ->Name("UpdatesInOneTransaction/ours/capture_off")
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_UpdatesInOneTransaction, capture_on, true)
    ->Name("UpdatesInOneTransaction/ours/capture_on")
    ->UseRealTime()
    ->MinTime(2.0);

// The same as a batch of kPupils statements.
void BM_UpdatesAsBatch(benchmark::State& state, bool capture)
{
    Setup setup(capture);
    qint64 n = 0;
    auto run = [&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            QList<SqlStatement> statements;
            statements.reserve(kPupils);
            for (int i = 0; i < kPupils; ++i) {
                // Here each entry carries its own SQL text and arguments, whereas batchRows gets
                // the text once and only the arguments 500 times.
                statements.append(SqlStatement(StatementKind::update, kMovePupil, sqlArgs(seatOf(++n), pupilOf(i))));
            }
            auto batch = [&](DbScope& scope) -> QCoro::Task<void> {
                auto done = scope.batch(std::move(statements));
                co_await done;
            };
            auto written = setup.database->transaction(batch);
            co_await written;
        }
    };
    sorvantik::test::waitFor(run());
    state.SetItemsProcessed(state.iterations() * kPupils);
}
BENCHMARK_CAPTURE(BM_UpdatesAsBatch, capture_off, false)
    ->Name("UpdatesAsBatch/ours/capture_off")
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_UpdatesAsBatch, capture_on, true)
    ->Name("UpdatesAsBatch/ours/capture_on")
    ->UseRealTime()
    ->MinTime(2.0);

// Raw sqlite3 on the same file, schema and triggers: BEGIN, kPupils prepared updates with the same
// texts bound, COMMIT.
void BM_UpdatesInOneTransactionRaw(benchmark::State& state, bool capture)
{
    // The app's own connection stays open beside the raw one. Setup has already stored the
    // is_syncing flag in the database, so the triggers fired by the raw connection read the same
    // setting.
    Setup setup(capture);
    sqlite3* db = nullptr;
    sqlite3_open_v2(databaseFilePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Foreign key enforcement is a per-connection setting in SQLite, so the app's connection can't
    // turn it on for this one.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, kMovePupil.toUtf8().constData(), -1, &update, nullptr);
    qint64 n = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kPupils; ++i) {
            const QString seat = seatOf(++n);
            const QString pupil = pupilOf(i);
            // The length is in bytes, two per UTF-16 unit: enc:501 has 7 units, so 14 bytes.
            // SQLITE_TRANSIENT makes SQLite copy the text, since seat and pupil die at the end of
            // each pass.
            sqlite3_bind_text16(update, 1, seat.utf16(), int(seat.size() * 2), SQLITE_TRANSIENT);
            sqlite3_bind_text16(update, 2, pupil.utf16(), int(pupil.size() * 2), SQLITE_TRANSIENT);
            if (sqlite3_step(update) != SQLITE_DONE) {
                state.SkipWithError("update failed");
            }
            // SQLite refuses to bind new values to a statement that has been stepped and not
            // reset, so the next pass needs this.
            sqlite3_reset(update);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            state.SkipWithError("commit failed");
        }
    }
    // The statement goes before its connection, and both go before setup's destructor closes the
    // database and the folder is removed.
    sqlite3_finalize(update);
    sqlite3_close_v2(db);
    state.SetItemsProcessed(state.iterations() * kPupils);
}
BENCHMARK_CAPTURE(BM_UpdatesInOneTransactionRaw, capture_off, false)
    ->Name("UpdatesInOneTransaction/raw/capture_off")
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_UpdatesInOneTransactionRaw, capture_on, true)
    ->Name("UpdatesInOneTransaction/raw/capture_on")
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace sorvantik
