// The merged read of one school year's holidays (40 downloaded, 10 of the teacher's own with their
// names encrypted) through HolidayRepositoryImpl::getHolidays, beside the same SELECT stepped raw on
// the same file with the 10 names decrypted.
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

constexpr int kDownloaded = 40;
constexpr int kOwn = 10;
const QString kYear = QStringLiteral("25/26");

// The repository's merged SELECT, word for word: the downloaded rows without those the teacher
// replaced or hid, and the teacher's own, in date order.
const char* const rawMergedSql =
    "SELECT 1 AS from_cache, c.start_date, c.end_date, c.name, c.holiday_type, NULL AS id, "
    "NULL AS encrypted_name, NULL AS source, NULL AS updated_at, EXISTS (SELECT 1 FROM holidays s WHERE "
    "s.source = 'suppressed' AND s.start_date = c.start_date AND s.end_date = c.end_date) AS suppressed "
    "FROM holiday_cache_entries c WHERE c.country = ?1 AND c.region = ?2 AND c.school_year = ?3 "
    "AND NOT EXISTS (SELECT 1 FROM holidays m WHERE m.source = 'manual' AND m.start_date = c.start_date "
    "AND m.end_date = c.end_date) AND NOT EXISTS (SELECT 1 FROM holidays s WHERE s.source = 'suppressed' "
    "AND s.start_date = c.start_date AND s.end_date = c.end_date) "
    "UNION ALL SELECT 0, start_date, end_date, NULL, NULL, id, encrypted_name, source, updated_at, 0 "
    "FROM holidays WHERE school_year = ?3 AND source = 'manual' ORDER BY 2 ASC";

const FieldId nameField(QStringLiteral("holidays.encrypted_name"));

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
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        database = std::make_shared<AppDatabase>(slot.connection(), health);
        database->armWrites();
        repository =
            std::make_shared<HolidayRepositoryImpl>(database, encryption, QStringLiteral("DE"), QStringLiteral("NI"));
        // Spans a week apart from 1 August, so no own row meets a downloaded one.
        const CalendarDay first = CalendarDay::of(2025, 8, 1);
        QList<HolidayFetchResult> downloaded;
        for (int i = 0; i < kDownloaded; ++i) {
            const CalendarDay start = first.addDays(7 * i);
            downloaded.append(HolidayFetchResult{QStringLiteral("Ferien %1").arg(i), start, start.addDays(2),
                                                 i % 3 == 0 ? HolidayType::publicHoliday : HolidayType::school});
        }
        sorvantik::test::waitFor(
            repository->replaceCache(QStringLiteral("DE"), QStringLiteral("NI"), kYear, downloaded));
        for (int i = 0; i < kOwn; ++i) {
            const CalendarDay day = first.addDays(7 * i + 4);
            sorvantik::test::waitFor(
                repository->addHoliday(QStringLiteral("Eigener Tag %1").arg(i), DaySpan(day, day), kYear));
        }
    }
    ~Setup()
    {
        sorvantik::test::waitFor(database->close());
        slot.forget();
    }
};

void BM_YearOfHolidays_raw(benchmark::State& state)
{
    Setup setup;
    bench::RawFieldOpener opener(testKey());
    sqlite3* raw = nullptr;
    sqlite3_open(databaseFilePath().toUtf8().constData(), &raw);
    sqlite3_stmt* merged = nullptr;
    sqlite3_prepare_v2(raw, rawMergedSql, -1, &merged, nullptr);
    for (auto _ : state) {
        int rows = 0;
        sqlite3_bind_text(merged, 1, "DE", -1, SQLITE_STATIC);
        sqlite3_bind_text(merged, 2, "NI", -1, SQLITE_STATIC);
        sqlite3_bind_text(merged, 3, "25/26", -1, SQLITE_STATIC);
        while (sqlite3_step(merged) == SQLITE_ROW) {
            for (int c = 0; c < 10; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(merged, c));
            }
            if (sqlite3_column_int(merged, 0) == 0) {
                const QString id = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(merged, 5)));
                benchmark::DoNotOptimize(opener.open(merged, 6, id, nameField));
            }
            ++rows;
        }
        sqlite3_reset(merged);
        if (rows != kDownloaded + kOwn) {
            state.SkipWithError("wrong row count");
        }
    }
    sqlite3_finalize(merged);
    sqlite3_close(raw);
}

void BM_YearOfHolidays_ours(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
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
