// The retention search and a purge of two school years out of five (8 classes of 30 pupils with 60
// grades each per year) through RetentionService, next to raw SQL deleting the same classes. The
// purge runs its dry-run form: the same path in one transaction, rolled back, so every iteration
// meets the same rows.
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/core/providers/adapters/class_inventory_adapter.h"
#include "app/core/providers/holidays/holiday_repository_impl.h"
#include "app/core/providers/adapters/retention_purge_adapter.h"
#include "app/core/retention/retention_service.h"
#include "app/core/school_year/school_year_repository_impl.h"
#include "app/core/settings/settings_repository_impl.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/features/classes/data/class_repository_impl.h"
#include "bench/support/peak_memory.h"
#include "bench/support/side_by_side.h"
#include "packages/core/school_year/school_year_label.h"
#include "packages/crypto/tests/test_key.h"
#include "packages/school_year/school_year_capability.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/wait_for.h"

#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

namespace sorvantik {
namespace {

using bench::peakKiB;
using bench::resetPeak;

// A fixed clock for the service and the searches below, so the set of years that count as old
// enough does not shift with the day the benchmark runs.
const Instant kNow = Instant::parseIso(QStringLiteral("2025-03-01T10:00:00Z"));
const CalendarDay kToday = CalendarDay::of(2025, 3, 1);

// Members are destroyed in reverse order once the destructor's body has run, so the service and
// repositories go first and the temporary folder goes last. Declared further down, `home` would
// delete its folder while objects working on the file in it still exist.
struct Setup
{
    QTemporaryDir home;
    DatabaseHealth health;
    ConnectionSlot slot;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(testKey());
    std::shared_ptr<ClassRepositoryImpl> classes;
    std::shared_ptr<SettingsRepositoryImpl> settings;
    std::shared_ptr<SchoolYearRepositoryImpl> schoolYears;
    std::shared_ptr<RetentionService> service;

    Setup()
    {
        // Set before the slot hands out its connection, so the database file lands in the
        // temporary folder and not among the user's own data.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        database = std::make_shared<AppDatabase>(slot.connection(), health);
        database->armWrites();
        classes = std::make_shared<ClassRepositoryImpl>(database, encryption);
        settings = std::make_shared<SettingsRepositoryImpl>(database, encryption);
        schoolYears = std::make_shared<SchoolYearRepositoryImpl>(database, encryption);
        sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("country"), QStringLiteral("DE")));
        sorvantik::test::waitFor(settings->saveSetting(QStringLiteral("retention_mode"), QStringLiteral("ask:3")));
        // Start years 2019 to 2023 give the labels 19/20 to 23/24. Counted from a school year's
        // end, 19/20 and 20/21 lie more than three years before March 2025; 21/22 ended in 2022
        // and does not.
        for (int start = 2019; start < 2024; ++start) {
            const QString year = SchoolYearLabel::labelFromStartYear(start);
            sorvantik::test::waitFor(
                schoolYears->upsert(year, SchoolYearConfig::defaultForStartYear(start, QStringLiteral("DE"))));
            for (int c = 0; c < 8; ++c) {
                sorvantik::test::waitFor(
                    classes->addClass(ClassDraft{QStringLiteral("Klasse %1").arg(c), QStringLiteral("Mathe"), year,
                                                 QStringLiteral("noten_1_6"), QStringLiteral("fuenf_stufen"), 120}));
            }
        }
        // Read back for the ids that the pupil rows refer to. 5 years of 8 classes make 40
        // classes, so 1,200 pupils and 72,000 grades follow.
        const auto all = sorvantik::test::waitFor(classes->getClasses());
        // The coroutine reaches `all` by reference, so the list must live until the transaction
        // has ended; the waitFor below holds the constructor until then.
        auto fill = [&](DbScope& scope) -> QCoro::Task<void> {
            QList<QList<SqlValue>> students;
            QList<QList<SqlValue>> grades;
            for (const SchoolClassEntity& schoolClass : all) {
                for (int p = 0; p < 30; ++p) {
                    // Made here and not by the database, so the grades can name their pupil before
                    // either row is stored.
                    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                    students.append(sqlArgs(id, schoolClass.id, QStringLiteral("f"), QStringLiteral("l")));
                    for (int g = 0; g < 60; ++g) {
                        // Sixty days in a row, from 2020-01-01 (g = 0) to 2020-02-29 (g = 59). The
                        // dates are the same for classes of later school years too.
                        grades.append(sqlArgs(QUuid::createUuid().toString(QUuid::WithoutBraces), id,
                                              CalendarDay::of(2020, 1, 1).addDays(g).toIso()));
                    }
                }
            }
            const SqlStatement student(StatementKind::insert,
                                       QStringLiteral("INSERT INTO students (id, class_id, encrypted_first_name, "
                                                      "encrypted_last_name, seat, updated_at) VALUES (?, ?, ?, ?, "
                                                      "NULL, 0)"));
            // Pupils go in before the grades that carry their ids.
            co_await scope.batchRows(student, students);
            // Without a column list, the eight values must match the table's columns in number and
            // order; a column added to `grades` makes this statement fail. The three placeholders
            // take grade id, pupil id and date, in the order of the sqlArgs call above.
            const SqlStatement grade(StatementKind::insert,
                                     QStringLiteral("INSERT INTO grades VALUES (?, ?, NULL, ?, 'de', 'v', NULL, 0)"));
            co_await scope.batchRows(grade, grades);
        };
        sorvantik::test::waitFor(database->transaction(fill));

        auto lessons = std::make_shared<UntisLessonRepositoryImpl>(database, encryption);
        auto adapter = std::make_shared<RetentionPurgeAdapter>(classes, lessons);
        auto bounds = buildSchoolYearCapability(std::make_shared<test::InMemoryLocalPrefsStore>(), schoolYears, nullptr,
                                                settings, [] { return kToday; })
                          .boundsQueries;
        // The parts are given by position. The one purge adapter is passed twice and fills two of
        // them.
        service = std::make_shared<RetentionService>(RetentionServiceParts{
            database, std::make_shared<ClassInventoryAdapter>(classes), adapter, adapter,
            std::make_shared<HolidayRepositoryImpl>(database, encryption, QStringLiteral("DE"), QStringLiteral("BY")),
            schoolYears, settings, bounds, [] { return kToday; }, [] { return kNow; }});
    }
    ~Setup()
    {
        // Waits until the database has closed before the slot forgets its connection and the
        // folder is removed.
        sorvantik::test::waitFor(database->close());
        slot.forget();
    }
};

void BM_FindEligible(benchmark::State& state)
{
    Setup setup;
    // Reset after the set-up, so the peak covers the search and not the building of the 72,000
    // grade rows.
    resetPeak();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sorvantik::test::waitFor(setup.service->findEligible(AskAfterYears{3}, kNow)));
    }
    state.counters["peak_kib"] = peakKiB();
}
BENCHMARK(BM_FindEligible)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PurgeTwoOfFive_ours(benchmark::State& state)
{
    Setup setup;
    // Searched once, outside the timed loop, so the purge alone is measured.
    const RetentionScope scope = sorvantik::test::waitFor(setup.service->findEligible(AskAfterYears{3}, kNow));
    resetPeak();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sorvantik::test::waitFor(setup.service->dryRunPurge(scope)));
    }
    state.counters["peak_kib"] = peakKiB();
}
BENCHMARK(BM_PurgeTwoOfFive_ours)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same classes deleted by one statement over a connection of its own, in a transaction rolled back.
void BM_PurgeTwoOfFive_raw(benchmark::State& state)
{
    Setup setup;
    sqlite3* raw = nullptr;
    // The path depends on the data folder chosen in Setup, so Setup must exist first; this then
    // opens the same file a second time.
    sqlite3_open(databaseFilePath().toUtf8().constData(), &raw);
    // SQLite keeps this setting per connection and ignores a change inside a transaction, hence
    // its place before BEGIN. Without enforcement, the DELETE would leave the rows that depend on
    // the classes.
    sqlite3_exec(raw, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    resetPeak();
    for (auto _ : state) {
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The labels for start years 2019 and 2020: 16 of the 40 classes.
        sqlite3_exec(raw, "DELETE FROM school_classes WHERE school_year IN ('19/20', '20/21')", nullptr, nullptr,
                     nullptr);
        // Counts the rows the DELETE itself removed; rows removed through foreign key actions are
        // not included.
        benchmark::DoNotOptimize(sqlite3_changes(raw));
        // Brings the classes back, so the next iteration has the same rows to delete.
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    state.counters["peak_kib"] = peakKiB();
    sqlite3_close_v2(raw);
}
BENCHMARK(BM_PurgeTwoOfFive_raw)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace sorvantik
