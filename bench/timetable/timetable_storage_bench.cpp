// The timetable's storage next to raw SQLite on the same file: the week's lessons of a school year
// (60 series, period and duration decrypted) through watchSchedulesForDateRange against the raw
// SELECT with its decrypts; deleteSingleOccurrence (read, decide, shorten and continue in one
// transaction) against the raw two-statement transaction; and the most recent lesson day of a
// class with 30 series.
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/core/timetable/schedule_repository_impl.h"
#include "bench/support/raw_field_opener.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/crypto/tests/test_key.h"
#include "packages/timetable/schedule_calculation_service.h"
#include "packages/timetable/schedule_series_plan.h"
#include "tests/support/wait_for.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

// Split in half between classes "a" and "b" by Setup, and the row count that both week benchmarks
// expect back.
constexpr int kSeries = 60;

// An overlap test: a series counts when it starts by the last day and ends on or after the first,
// so the bind order is year, last day, first day. ISO dates compare correctly as text.
const char* const rawWeekSql =
    "SELECT schedules.* FROM schedules JOIN school_classes ON school_classes.id = schedules.class_id "
    "WHERE school_classes.school_year = ? AND schedules.valid_from <= ? AND schedules.valid_until >= ?";

// Names the encrypted column. Together with the row's id it forms the context for encrypting and
// opening a value, so both must match the row being handled.
const FieldId periodField(QStringLiteral("schedules.period"));
const FieldId durationField(QStringLiteral("schedules.duration"));

CalendarDay day(int year, int month, int dayOfMonth)
{
    return CalendarDay::of(year, month, dayOfMonth);
}

// Two classes of 25/26 with 30 weekly series each, and the class whose one long series the
// delete rounds cut.
struct Setup
{
    // Declared first and therefore destroyed last, after the members that may still use the
    // database file inside it.
    QTemporaryDir home;
    DatabaseHealth health;
    ConnectionSlot slot;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(testKey());
    std::shared_ptr<ScheduleRepositoryImpl> repository;

    Setup()
    {
        // Has to be set before slot.connection() is asked for, so that the database is created in
        // the temporary directory.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        database = std::make_shared<AppDatabase>(slot.connection(), health);
        database->armWrites();
        repository = std::make_shared<ScheduleRepositoryImpl>(database, encryption);
        // The classes must exist with year '25/26' because the week query joins on them. "cut"
        // gets no series here, which keeps the week at 60 rows.
        for (const char* id : {"a", "b", "cut"}) {
            sorvantik::test::waitFor(database->insert(
                QStringLiteral("INSERT INTO school_classes VALUES (?, 'n', NULL, '25/26', 50, 50, 50, 'e', 'p', NULL, "
                               "NULL, 1)"),
                QString::fromLatin1(id)));
        }
        // Within a class no weekday and period pair repeats, since the pattern recurs after 40
        // steps. For example, i = 37 gives class "b", weekday 3, period 6.
        for (int i = 0; i < kSeries; ++i) {
            add(i < kSeries / 2 ? QStringLiteral("a") : QStringLiteral("b"), 1 + i % 5, 1 + i % 8,
                DaySpan(day(2025, 9, 1), day(2026, 7, 31)));
        }
    }
    // Waits for the close to finish before the slot drops its connection; the members and the
    // directory go afterwards.
    ~Setup()
    {
        sorvantik::test::waitFor(database->close());
        slot.forget();
    }

    // Stores one lesson through the repository's decide callback, which ignores the stored rows
    // and returns a single insertion. The lesson has no id or class of its own; the class comes
    // from the call.
    void add(const QString& classId, int weekday, int period, DaySpan validity)
    {
        ScheduleEntity lesson;
        lesson.dayOfWeek = weekday;
        lesson.period = period;
        lesson.validity = validity;
        ScheduleDecision decide = [lesson](const QList<ScheduleEntity>&) { return ScheduleChanges{{lesson}, {}, {}}; };
        sorvantik::test::waitFor(repository->changeClassSchedules(classId, decide));
    }
    // The weekly Monday series of class "cut", valid far longer than any run of rounds.
    ScheduleEntity longSeries()
    {
        // Both ends are Mondays. The series is read back because its stored id is needed for the
        // later cuts, and first() relies on "cut" holding no other series, so call this once per
        // Setup.
        add(QStringLiteral("cut"), 1, 1, DaySpan(day(2000, 1, 3), day(2099, 12, 28)));
        return sorvantik::test::waitFor(repository->getSchedulesForClass(QStringLiteral("cut"))).first();
    }
};

// Opens a second connection to the file that Setup filled. Opening and preparing stay outside the
// loop; binding, stepping and decrypting are measured.
void BM_WeekOfSixtySeries_raw(benchmark::State& state)
{
    Setup setup;
    bench::RawFieldOpener opener(testKey());
    sqlite3* raw = nullptr;
    sqlite3_open(databaseFilePath().toUtf8().constData(), &raw);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, rawWeekSql, -1, &statement, nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(statement, 1, "25/26", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, "2025-10-12", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 3, "2025-10-06", -1, SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // The id is read first because opening the two encrypted columns of the row needs it.
            const QString id = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            benchmark::DoNotOptimize(opener.open(statement, 4, id, periodField).toInt());
            benchmark::DoNotOptimize(opener.open(statement, 5, id, durationField).toInt());
            // Reads the remaining columns as text too, so the floor pays for fetching a whole row.
            for (int c = 1; c < 10; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
            }
            ++rows;
        }
        sqlite3_reset(statement);
        // A wrong count marks the run as failed, so a query that finds nothing can't pass for a
        // fast one.
        if (rows != kSeries) {
            state.SkipWithError("wrong row count");
        }
    }
    // Statements go before the connection: sqlite3_close refuses to close while one is still open.
    sqlite3_finalize(statement);
    sqlite3_close(raw);
}

// Every round subscribes afresh, takes the first list and cancels, so the cost of setting up the
// watch is included.
void BM_WeekOfSixtySeries_ours(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        QEventLoop loop;
        qsizetype rows = 0;
        auto subscription =
            setup.repository
                ->watchSchedulesForDateRange(DaySpan(day(2025, 10, 6), day(2025, 10, 12)), QStringLiteral("25/26"))
                .listen([&](const QList<ScheduleEntity>& list) {
                    rows = list.size();
                    loop.quit();
                });
        // Enters the loop only if nothing has arrived yet. A quit() sent before exec() has no
        // effect, so waiting after an immediate delivery could hang.
        if (rows == 0) {
            loop.exec();
        }
        // The callback holds references to rows and loop, so the subscription must end before they
        // leave scope.
        subscription.cancel();
        if (rows != kSeries) {
            state.SkipWithError("wrong row count");
        }
    }
}

// Each round deletes the Monday two weeks before the previous one from the shortened series: the
// series is shortened and a continuation of one week inserted.
void BM_DeleteSingleOccurrence_raw(benchmark::State& state)
{
    Setup setup;
    const ScheduleEntity series = setup.longSeries();
    sqlite3* raw = nullptr;
    sqlite3_open(databaseFilePath().toUtf8().constData(), &raw);
    // Setup's own connection stays open on the same file, so a held lock is waited for up to five
    // seconds instead of failing at once.
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_stmt* shorten = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE schedules SET valid_until = ?, updated_at = ? WHERE id = ?", -1, &shorten, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO schedules (id, class_id, day_of_week, interval_weeks, period, duration, "
                       "valid_from, valid_until, updated_at, is_manual_override) VALUES (?, 'cut', 1, 1, ?, ?, ?, ?, "
                       "?, 0)",
                       -1, &insert, nullptr);
    const QByteArray seriesId = series.id.toUtf8();
    CalendarDay target = day(2090, 1, 2);
    for (auto _ : state) {
        // For Monday 2090-01-02 the series now ends on 2090-01-01 and the continuation runs from
        // 2090-01-09 to 2090-01-15. From the second round on, oldEnd equals the end written by the
        // round before.
        const QByteArray before = target.previous().toIso().toUtf8();
        const QByteArray next = target.addWeeks(1).toIso().toUtf8();
        const QByteArray oldEnd = target.addWeeks(2).previous().toIso().toUtf8();
        // Created before the encryption, which ties both values to this id. The byte arrays must
        // live until the statements have run, because SQLITE_STATIC makes SQLite use them without
        // copying.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray idText = id.toUtf8();
        const QByteArray period = setup.encryption->encryptField(QStringLiteral("1"), {id, periodField}).toUtf8();
        const QByteArray duration = setup.encryption->encryptField(QStringLiteral("1"), {id, durationField}).toUtf8();
        const qint64 now = Instant::now().epochSeconds();
        // Takes the write lock up front, and makes the update and the insert share one commit.
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(shorten, 1, before.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(shorten, 2, now);
        sqlite3_bind_text(shorten, 3, seriesId.constData(), -1, SQLITE_STATIC);
        sqlite3_step(shorten);
        sqlite3_reset(shorten);
        sqlite3_bind_text(insert, 1, idText.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, period.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, duration.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, next.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, oldEnd.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 6, now);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(raw));
        }
        sqlite3_reset(insert);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        // Two weeks, not one: the Monday in between is what the next continuation holds. With a
        // step of one week the target would be the series' last lesson, leaving nothing to
        // continue.
        target = target.addWeeks(-2);
    }
    sqlite3_finalize(shorten);
    sqlite3_finalize(insert);
    sqlite3_close(raw);
}

void BM_DeleteSingleOccurrence_ours(benchmark::State& state)
{
    Setup setup;
    const ScheduleEntity series = setup.longSeries();
    CalendarDay target = day(2090, 1, 2);
    for (auto _ : state) {
        // Captures the id and target by value. The plan works on the class's stored rows, whose
        // number grows with the rounds.
        ScheduleDecision decide = [id = series.id, target](const QList<ScheduleEntity>& stored) {
            return ScheduleSeriesPlan::deleteSingleOccurrence(stored, id, target);
        };
        sorvantik::test::waitFor(setup.repository->changeClassSchedules(QStringLiteral("cut"), decide));
        target = target.addWeeks(-2);
    }
}

// 30 series of a class that has lessons only on Fridays of odd weeks: the look-back runs long.
void BM_MostRecentValidLessonDate_ThirtySeries(benchmark::State& state)
{
    const SchoolYearConfigSet configs = SchoolYearConfigSet::forCountry(QStringLiteral("DE"));
    // Counted from 5 September, the two-weekly Fridays include 3, 17 and 31 October. Seen from 30
    // October, the 31st is still ahead and the 17th lies in these holidays, so the search goes
    // back at least to the 3rd.
    const YearHolidays holidays{configs.of(QStringLiteral("25/26")), {DaySpan(day(2025, 10, 13), day(2025, 10, 24))}};
    QList<ScheduleEntity> schedules;
    for (int i = 0; i < 30; ++i) {
        ScheduleEntity schedule;
        schedule.id = QString::number(i);
        schedule.classId = QStringLiteral("c");
        schedule.dayOfWeek = 5;
        schedule.period = 1 + i % 8;
        schedule.intervalWeeks = 2;
        schedule.validity = DaySpan(day(2025, 9, 5), day(2026, 7, 31));
        schedules.append(schedule);
    }
    const ScheduleCalculationService service;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            service.getMostRecentValidLessonDate(day(2025, 10, 30), QStringLiteral("c"), holidays, schedules));
    }
}

// Fixed round counts: every delete round leaves one more row in the class.
BENCHMARK(BM_WeekOfSixtySeries_raw)->Name("WeekOfSixtySeries/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeekOfSixtySeries_ours)->Name("WeekOfSixtySeries/ours")->Unit(benchmark::kMicrosecond);
// 300 rounds of two weeks lead from 2090 back to 2078, well inside the series that starts in 2000.
BENCHMARK(BM_DeleteSingleOccurrence_raw)
    ->Name("DeleteSingleOccurrence/raw")
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
// Keep this count equal to the raw one, so that both average over the same growth of the class.
BENCHMARK(BM_DeleteSingleOccurrence_ours)
    ->Name("DeleteSingleOccurrence/ours")
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MostRecentValidLessonDate_ThirtySeries)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik
