// Writes to a synchronised table with change capture on (each change ticks the clock row and appends
// an outbox entry) and off (is_syncing set, as during an import), side by side in one run.
#include "tests/support/wait_for.h"
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace sorvantik {
namespace {

constexpr int kPupils = 500;

const QString kInsertPupil =
    QStringLiteral("INSERT INTO students (id, class_id, encrypted_first_name, encrypted_last_name, seat, updated_at) "
                   "VALUES (?, 'c1', 'enc:f', 'enc:l', NULL, 0)");
const QString kMovePupil = QStringLiteral("UPDATE students SET seat = ? WHERE id = ?");

// The main database in a fresh data folder, armed, with one class of kPupils pupils, and capture
// switched on or off for every later write (without runWithoutOutbox's flag switching per write).
struct Setup
{
    QTemporaryDir home;
    DatabaseHealth health;
    // The bench's own shared connection, as the root container holds it.
    ConnectionSlot slot;
    std::unique_ptr<AppDatabase> database;

    explicit Setup(bool capture)
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        database = std::make_unique<AppDatabase>(slot.connection(), health);
        database->armWrites();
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
        sorvantik::test::waitFor(database->runWithoutOutbox(fill));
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
void perWrite(benchmark::State& state, const Statement& statement)
{
    Setup setup(state.range(0) != 0);
    qint64 n = 0;
    auto run = [&]() -> QCoro::Task<void> {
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
    state.SetLabel(state.range(0) ? "capture on" : "capture off");
}

void BM_InsertPerWrite(benchmark::State& state)
{
    perWrite(state, [](qint64 n) {
        return SqlStatement(StatementKind::insert, kInsertPupil, {QStringLiteral("n%1").arg(n)});
    });
}
BENCHMARK(BM_InsertPerWrite)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);

void BM_UpdatePerWrite(benchmark::State& state)
{
    perWrite(state, [](qint64 n) {
        return SqlStatement(StatementKind::update, kMovePupil,
                            {QStringLiteral("enc:%1").arg(n), QStringLiteral("p%1").arg(n % kPupils)});
    });
}
BENCHMARK(BM_UpdatePerWrite)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);

// kPupils single-row updates in one transaction: the commit no longer hides the triggers' cost.
void BM_UpdatesInOneTransaction(benchmark::State& state)
{
    Setup setup(state.range(0) != 0);
    qint64 n = 0;
    auto run = [&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            auto batch = [&](DbScope& scope) -> QCoro::Task<void> {
                for (int i = 0; i < kPupils; ++i) {
                    auto changed =
                        scope.update(kMovePupil, QStringLiteral("enc:%1").arg(++n), QStringLiteral("p%1").arg(i));
                    co_await changed;
                }
            };
            auto written = setup.database->transaction(batch);
            co_await written;
        }
    };
    sorvantik::test::waitFor(run());
    state.SetItemsProcessed(state.iterations() * kPupils);
    state.SetLabel(state.range(0) ? "capture on" : "capture off");
}
BENCHMARK(BM_UpdatesInOneTransaction)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace sorvantik
