// The merged read of one school year's holidays (40 downloaded, 10 of the teacher's own with their
// names encrypted) through HolidayRepositoryImpl::getHolidays, beside the raw SELECTs of the same
// 50 rows on the same file with the 10 names decrypted.
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/core/providers/holidays/holiday_repository_impl.h"
#include "bench/support/raw_field_opener.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/tests/test_key.h"
#include "tests/support/wait_for.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

// Both counts also feed the row checks in the two benchmarks, 40 + 10 = 50, so changing one here
// changes the seeded data and the expected total together.
constexpr int kDownloaded = 40;
constexpr int kOwn = 10;
const QString kYear = QStringLiteral("25/26");

// The three placeholders are bound by position (country, region, school year), and the raw loop
// reads the four columns by index 0 to 3.
const char* const rawCacheSql = "SELECT start_date, end_date, name, holiday_type FROM holiday_cache_entries "
                                "WHERE country = ? AND region = ? AND school_year = ?";
// Column order matters to the raw loop: id is read from 0 because opening the encrypted name in 3
// needs it, and the other four are read as plain text.
const char* const rawOwnSql = "SELECT id, start_date, end_date, encrypted_name, source, updated_at FROM holidays "
                              "WHERE school_year = ? AND source = 'manual'";

const FieldId nameField(QStringLiteral("holidays.encrypted_name"));

// Members are destroyed in reverse order: the repository goes before the database it was built on,
// and the temporary folder goes last, once nothing declared after it remains.
struct Setup
{
    QTemporaryDir home;
    DatabaseHealth health;
    ConnectionSlot slot;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(testKey());
    std::shared_ptr<HolidayRepositoryImpl> repository;

    Setup()
    {
        // Has to come before slot.connection(), because the data folder, and with it the database
        // file, is found through this variable.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        database = std::make_shared<AppDatabase>(slot.connection(), health);
        database->armWrites();
        repository =
            std::make_shared<HolidayRepositoryImpl>(database, encryption, QStringLiteral("DE"), QStringLiteral("NI"));
        // Spans a week apart from 1 August, so no own row meets a downloaded one.
        const CalendarDay first = CalendarDay::of(2025, 8, 1);
        QList<HolidayFetchResult> downloaded;
        for (int i = 0; i < kDownloaded; ++i) {
            // Downloaded spans cover days 0 to 2 of each week counted from 1 August: i = 0 gives 1
            // to 3 August 2025, i = 39 gives 1 to 3 May 2026. Every third one is a public holiday,
            // 14 of the 40.
            const CalendarDay start = first.addDays(7 * i);
            downloaded.append(HolidayFetchResult{QStringLiteral("Ferien %1").arg(i), start, start.addDays(2),
                                                 i % 3 == 0 ? HolidayType::publicHoliday : HolidayType::school});
        }
        sorvantik::test::waitFor(
            repository->replaceCache(QStringLiteral("DE"), QStringLiteral("NI"), kYear, downloaded));
        for (int i = 0; i < kOwn; ++i) {
            // Day 4 of the same weekly pattern falls in the gap after a downloaded span: 5 August
            // for i = 0, 7 October for i = 9.
            const CalendarDay day = first.addDays(7 * i + 4);
            sorvantik::test::waitFor(
                repository->addHoliday(QStringLiteral("Eigener Tag %1").arg(i), DaySpan(day, day), kYear));
        }
    }
    ~Setup()
    {
        // The close is waited for before the slot is forgotten and before the folder is removed by
        // its member's destructor.
        sorvantik::test::waitFor(database->close());
        slot.forget();
    }
};

void BM_YearOfHolidays_raw(benchmark::State& state)
{
    Setup setup;
    bench::RawFieldOpener opener(testKey());
    sqlite3* raw = nullptr;
    // A second connection to the file Setup has just filled; the path is asked for only now, after
    // Setup has pointed the data folder at its temporary directory.
    sqlite3_open(databaseFilePath().toUtf8().constData(), &raw);
    sqlite3_stmt* cache = nullptr;
    sqlite3_stmt* own = nullptr;
    sqlite3_prepare_v2(raw, rawCacheSql, -1, &cache, nullptr);
    sqlite3_prepare_v2(raw, rawOwnSql, -1, &own, nullptr);
    for (auto _ : state) {
        int rows = 0;
        // Binding is repeated each round so its cost is counted. The literals live as long as the
        // program, so SQLITE_STATIC lets SQLite use them without a copy.
        sqlite3_bind_text(cache, 1, "DE", -1, SQLITE_STATIC);
        sqlite3_bind_text(cache, 2, "NI", -1, SQLITE_STATIC);
        sqlite3_bind_text(cache, 3, "25/26", -1, SQLITE_STATIC);
        while (sqlite3_step(cache) == SQLITE_ROW) {
            for (int c = 0; c < 4; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(cache, c));
            }
            ++rows;
        }
        // A stepped statement has to be reset before it accepts new bindings in the next round.
        sqlite3_reset(cache);
        sqlite3_bind_text(own, 1, "25/26", -1, SQLITE_STATIC);
        while (sqlite3_step(own) == SQLITE_ROW) {
            const QString id = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(own, 0)));
            benchmark::DoNotOptimize(opener.open(own, 3, id, nameField));
            for (int c : {1, 2, 4, 5}) {
                benchmark::DoNotOptimize(sqlite3_column_text(own, c));
            }
            ++rows;
        }
        sqlite3_reset(own);
        if (rows != kDownloaded + kOwn) {
            state.SkipWithError("wrong row count");
        }
    }
    // sqlite3_close refuses a connection that still has unfinalized statements, so both go first.
    // All this happens before Setup's destructor closes the database and removes its folder.
    sqlite3_finalize(cache);
    sqlite3_finalize(own);
    sqlite3_close(raw);
}

void BM_YearOfHolidays_ours(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        // The timing covers the whole asynchronous call up to its finished list. As no own day
        // meets a downloaded span, the merge has to return all 50 entries.
        const QList<HolidayEntity> holidays = sorvantik::test::waitFor(setup.repository->getHolidays(kYear));
        if (holidays.size() != kDownloaded + kOwn) {
            state.SkipWithError("wrong row count");
        }
        benchmark::DoNotOptimize(holidays);
    }
}

BENCHMARK(BM_YearOfHolidays_raw)->Name("YearOfHolidays/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_YearOfHolidays_ours)->Name("YearOfHolidays/ours")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik
