// The imported lessons on the device: a timetable week of 35 lessons read through the week stream,
// cold (a new repository, nothing decoded yet) and warm (the decoded rows kept), beside raw sqlite3
// running the same SELECT; and a fetched window of 140 lessons persisted first and unchanged,
// beside raw sqlite3 writing the same encrypted rows (first) or reading the window back (unchanged).
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/core/database/upsert.h"
#include "app/core/webuntis/untis_lesson_mapper.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/core/webuntis/untis_sync_state_repository_impl.h"
#include "bench/support/raw_sql_rows.h"
#include "packages/core/time/clock.h"
#include "packages/webuntis/persist_untis_lessons_use_case.h"
#include "packages/webuntis/untis_sync_policy.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

// Four weeks of five weekdays with seven lessons each give the 140 lessons of the persist benches,
// and one week gives the 35 of the week benches. The registered names spell out both numbers, so
// they change together.
constexpr int kWeeks = 4;
constexpr int kPerDay = 7;
// Has to be a Monday: window() adds weekday offsets 0 to 4 to it, and the spans below end on a
// Sunday only because they start here.
const CalendarDay kFirstMonday = CalendarDay::of(2025, 9, 15);
// The label is the school_year that Setup gives its classes and the text bindSpan binds. With
// another label the week query would drop every lesson that has a class of 25/26.
const SchoolYearScope kYear{QStringLiteral("25/26"), CalendarDay::of(2025, 8, 1), CalendarDay::of(2026, 8, 1)};
// The SELECT behind the week stream, as the repository runs it.
const char* const kWeekSql = "SELECT v.* FROM mapped_untis_lessons_view v "
                             "LEFT OUTER JOIN school_classes c ON c.id = v.class_id "
                             "WHERE v.date BETWEEN ? AND ? AND (v.class_id IS NULL OR c.school_year = ?) "
                             "ORDER BY v.date, v.id";

// Builds the same lessons on each call, with no clock or random input. The unchanged bench relies
// on this: what it stores and what it then persists come from two separate calls.
QList<UntisLessonEntity> window()
{
    QList<UntisLessonEntity> lessons;
    for (int week = 0; week < kWeeks; ++week) {
        for (int weekday = 0; weekday < 5; ++weekday) {
            for (int n = 0; n < kPerDay; ++n) {
                UntisLessonEntity l;
                l.date = kFirstMonday.addWeeks(week).addDays(weekday);
                // Date and position in the day make the id unique within the window and the same
                // on every call.
                l.id = QStringLiteral("u-%1-%2").arg(l.date.toIso()).arg(n);
                // Minutes since midnight, with 45 minutes of lesson and a 10 minute gap. For n = 6
                // the start is 480 + 330 = 810, which becomes 13:30-14:15.
                const int start = 8 * 60 + 55 * n;
                l.timeSpan = ClockSpan::fromWire(QStringLiteral("%1:%2-%3:%4")
                                                     .arg(start / 60, 2, 10, QLatin1Char('0'))
                                                     .arg(start % 60, 2, 10, QLatin1Char('0'))
                                                     .arg((start + 45) / 60, 2, 10, QLatin1Char('0'))
                                                     .arg((start + 45) % 60, 2, 10, QLatin1Char('0')));
                l.lsType = QStringLiteral("ls");
                l.role = LessonRole::activeTeacher;
                // Cycles through 12, 13 and 14, the three class numbers Setup maps, and goes with
                // the mapped subject 3.
                l.untisClassId = 12 + n % 3;
                l.untisSubjectId = 3;
                l.className = QStringLiteral("7b");
                l.subjectName = QStringLiteral("Mathematik");
                l.roomName = QStringLiteral("R2.14");
                // The size is read before the append, so the numbers run from 100000 to 100139
                // without a duplicate.
                l.externalId = 100000 + lessons.size();
                // A fixed instant, since the current time would make two calls differ.
                l.updatedAt = Instant::fromEpochMillis(1'757'000'000'000);
                lessons.append(l);
            }
        }
    }
    return lessons;
}

// Both ends count, as in the BETWEEN they are bound to: 15 September plus 28 days minus one is
// Sunday, 12 October 2025.
DaySpan windowSpan()
{
    return DaySpan(kFirstMonday, kFirstMonday.addWeeks(kWeeks).addDays(-1));
}

DaySpan firstWeek()
{
    return DaySpan(kFirstMonday, kFirstMonday.addDays(6));
}

// A database in a temporary folder of its own, seeded with classes and mappings but no lessons.
// Members are destroyed in reverse order, so the folder, declared first, is removed last, after
// everything that uses files in it.
struct Setup
{
    QTemporaryDir home;
    DatabaseHealth health;
    ConnectionSlot slot;
    std::unique_ptr<AppDatabase> owned;
    std::shared_ptr<AppDatabase> database;
    // One service is shared by every repository of this Setup and by the raw upsert's mapper, so
    // they all work with the same key.
    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(QByteArray(32, '\x07'));
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();

    Setup()
    {
        // Set before the connection is asked for, so that the data path resolves into the
        // temporary folder. The variable belongs to the whole process, so each new Setup redirects
        // it again.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        owned = std::make_unique<AppDatabase>(slot.connection(), health);
        owned->armWrites();
        // The empty deleter leaves ownership with owned while repositories get the shared_ptr they
        // take. No copy may be used after this Setup is gone.
        database = std::shared_ptr<AppDatabase>(owned.get(), [](AppDatabase*) {});
        // Three classes of the viewed year, each linked to one WebUntis class.
        auto link = [](DbScope& scope) -> QCoro::Task<void> {
            for (int untisClass = 12; untisClass < 15; ++untisClass) {
                const QString classId = QStringLiteral("c%1").arg(untisClass);
                auto cls =
                    scope.insert(QStringLiteral("INSERT INTO school_classes (id, encrypted_name, school_year, "
                                                "semester1_oral_weight, semester2_oral_weight, semester1_weight, "
                                                "exam_grading_system, participation_system, updated_at) "
                                                "VALUES (?, 'x', '25/26', 50, 50, 50, 'de_1_6', 'de_1_6', 0)"),
                                 classId);
                // Awaited before the mapping is built, so the class row is there when the mapping
                // names its id.
                co_await std::move(cls);
                // For 12 this writes mapping c12-m from class c12 to WebUntis class 12 and subject
                // 3, the pair window() puts on its lessons.
                auto mapping =
                    scope.insert(QStringLiteral("INSERT INTO web_untis_mappings (id, class_id, untis_class_id, "
                                                "untis_subject_id, is_primary, updated_at) VALUES (?, ?, ?, 3, 1, 0)"),
                                 classId + QStringLiteral("-m"), classId, qint64(untisClass));
                co_await std::move(mapping);
            }
        };
        sorvantik::test::waitFor(database->runWithoutOutbox(link));
    }
    ~Setup()
    {
        // Waits for the close to finish before the slot forgets its connection and before the
        // members are destroyed.
        sorvantik::test::waitFor(owned->close());
        slot.forget();
    }

    // Returns a new repository on each call over the same database. The cold bench depends on
    // that, while the warm one calls this once and keeps the result.
    std::shared_ptr<UntisLessonRepositoryImpl> repository()
    {
        return std::make_shared<UntisLessonRepositoryImpl>(database, encryption);
    }

    void store(const std::shared_ptr<UntisLessonRepositoryImpl>& lessons)
    {
        // Goes through the repository's own sync, so the rows the raw benches read back are the
        // ones the app writes.
        sorvantik::test::waitFor(lessons->syncLessonsTransact(window(), {}));
    }

    // Empties the lessons and the mutation log, so neither carries over from one iteration to the
    // next. The classes and mappings stay, as later lessons need them.
    void clear()
    {
        sorvantik::test::waitFor(database->execute(QStringLiteral("DELETE FROM untis_lessons")));
        sorvantik::test::waitFor(database->execute(QStringLiteral("DELETE FROM sync_mutations_log")));
    }
};

sqlite3* openRaw()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(databaseFilePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    return db;
}

// Steps a prepared SELECT to its end, touching every column as the app's row reader does.
int readAll(sqlite3_stmt* select, benchmark::State& state)
{
    int rows = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(select); ++c) {
            benchmark::DoNotOptimize(sqlite3_column_text(select, c));
        }
        ++rows;
    }
    // The loop ends on any result other than a row, so only SQLITE_DONE means that all rows were
    // read.
    if (step != SQLITE_DONE) {
        state.SkipWithError("select failed");
    }
    // Lets the caller bind again: SQLite refuses new bindings on a statement that has been stepped
    // and not reset.
    sqlite3_reset(select);
    return rows;
}

// withYear fills the third placeholder, which kWeekSql has and the plain window SELECT does not.
void bindSpan(sqlite3_stmt* select, const DaySpan& span, bool withYear)
{
    const QByteArray start = span.start().toIso().toUtf8();
    const QByteArray end = span.end().toIso().toUtf8();
    // SQLite has to copy the text, because the byte arrays die on return, before the statement is
    // stepped. The year below is a literal and needs no copy.
    sqlite3_bind_text(select, 1, start.constData(), int(start.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(select, 2, end.constData(), int(end.size()), SQLITE_TRANSIENT);
    if (withYear) {
        sqlite3_bind_text(select, 3, "25/26", -1, SQLITE_STATIC);
    }
}

// The first list of a new week stream.
int firstEmission(UntisLessonRepositoryImpl& lessons, benchmark::State& state)
{
    // Optional, so that an empty week, a count of 0, still ends the wait. It is declared before
    // the subscription whose listener writes to it, and so outlives it.
    std::optional<int> count;
    const Subscription watching = lessons.watchLessonsInRange(firstWeek(), kYear)
                                      .listen([&](const QList<UntisLessonEntity>& week) { count = int(week.size()); },
                                              [&](std::exception_ptr) { state.SkipWithError("stream failed"); });
    if (!sorvantik::test::waitUntil([&] { return count.has_value(); }, 10000)) {
        state.SkipWithError("no week came");
        return 0;
    }
    return *count;
}

void BM_WeekColdOurs(benchmark::State& state)
{
    Setup setup;
    setup.store(setup.repository());
    int count = 0;
    for (auto _ : state) {
        // Building the repository is part of the measured time. The database connection stays open
        // throughout, so cold does not mean reopening the file.
        const auto lessons = setup.repository();
        count = firstEmission(*lessons, state);
    }
    state.counters["lessons"] = count;
}
// Measured in wall time, since the CPU time of this thread would leave out work it only waits for.
BENCHMARK(BM_WeekColdOurs)->Name("WeekOf35Cold/ours")->UseRealTime()->MinTime(1.0);

void BM_WeekWarmOurs(benchmark::State& state)
{
    Setup setup;
    const auto lessons = setup.repository();
    setup.store(lessons);
    // An untimed first read, so that the loop starts with the rows already decoded in this
    // repository.
    firstEmission(*lessons, state);
    int count = 0;
    for (auto _ : state) {
        count = firstEmission(*lessons, state);
    }
    state.counters["lessons"] = count;
}
BENCHMARK(BM_WeekWarmOurs)->Name("WeekOf35Warm/ours")->UseRealTime()->MinTime(1.0);

// Cold prepares the statement each time; warm keeps it prepared.
void BM_WeekRaw(benchmark::State& state, bool cold)
{
    Setup setup;
    setup.store(setup.repository());
    sqlite3* db = openRaw();
    sqlite3_stmt* select = nullptr;
    int count = 0;
    for (auto _ : state) {
        // A warm run prepares once, in its first iteration, where select is still null. Finalizing
        // a null statement does nothing, so the first cold pass needs no special case.
        if (cold || !select) {
            sqlite3_finalize(select);
            sqlite3_prepare_v2(db, kWeekSql, -1, &select, nullptr);
        }
        bindSpan(select, firstWeek(), true);
        count = readAll(select, state);
    }
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
    state.counters["lessons"] = count;
}
BENCHMARK_CAPTURE(BM_WeekRaw, cold, true)->Name("WeekOf35Cold/raw")->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(BM_WeekRaw, warm, false)->Name("WeekOf35Warm/raw")->UseRealTime()->MinTime(1.0);

// Setup is taken by reference and must outlive the task; the caller ensures this by blocking in
// waitFor. A false result is reported there as a discarded window.
QCoro::Task<bool> persist(Setup& setup, const std::shared_ptr<UntisLessonRepositoryImpl>& lessons)
{
    PersistUntisLessonsUseCase useCase(lessons, std::make_shared<UntisSyncStateRepositoryImpl>(setup.database),
                                       setup.clock);
    UntisFetchOutcome outcome;
    outcome.lessons = window();
    const DaySpan span = windowSpan();
    const UntisImportReceipt receipt{UntisSyncPolicy::weeksFullyCovered(span), setup.clock->now(), true};
    co_return co_await useCase.execute(outcome, span, span.start(), receipt, [] { return true; });
}

void BM_PersistOurs(benchmark::State& state, bool unchanged)
{
    Setup setup;
    const auto lessons = setup.repository();
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs its starting state back, because the persist before it left rows
        // behind. Rebuilding it happens while the timer is paused.
        if (unchanged) {
            setup.clear();
            setup.store(lessons);
        } else {
            setup.clear();
        }
        state.ResumeTiming();
        if (!sorvantik::test::waitFor(persist(setup, lessons))) {
            state.SkipWithError("window discarded");
        }
    }
    state.SetItemsProcessed(state.iterations() * window().size());
}
BENCHMARK_CAPTURE(BM_PersistOurs, first, false)->Name("Persist140First/ours")->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(BM_PersistOurs, unchanged, true)->Name("Persist140Unchanged/ours")->UseRealTime()->MinTime(1.0);

// The same encrypted rows with the repository's own upsert text, in one transaction.
void BM_PersistFirstRaw(benchmark::State& state)
{
    Setup setup;
    const UntisLessonMapper mapper(setup.encryption);
    std::optional<SqlStatement> upsert;
    QList<QList<SqlValue>> rows;
    for (const UntisLessonEntity& lesson : window()) {
        const db::UntisLesson row = mapper.toRow(lesson);
        // The first row supplies the SQL text for all 140. This holds as long as each row yields
        // the same columns in the same order, since the values are bound by position.
        if (!upsert) {
            upsert = upsertStatement<db::UntisLessonsTable>(row);
        }
        QList<SqlValue> values;
        for (const auto& [column, value] : db::UntisLessonsTable::toColumns(row, false)) {
            values.append(value);
        }
        rows.append(std::move(values));
    }
    sqlite3* db = openRaw();
    sqlite3_stmt* statement = nullptr;
    // The temporary UTF-8 text may go after this call, because SQLite keeps its own copy of the
    // SQL.
    sqlite3_prepare_v2(db, upsert->sql.toUtf8().constData(), -1, &statement, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        // Runs on the app's connection, which can write because the raw one has committed and
        // holds no open transaction here.
        setup.clear();
        state.ResumeTiming();
        // BEGIN and COMMIT are inside the timed part, so the window pays for one commit instead of
        // 140.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (!bench::stepRows(statement, rows)) {
            state.SkipWithError("upsert failed");
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            state.SkipWithError("commit failed");
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_PersistFirstRaw)->Name("Persist140First/raw")->UseRealTime()->MinTime(1.0);

// The least an unchanged window costs: reading its stored rows back.
void BM_PersistUnchangedRaw(benchmark::State& state)
{
    Setup setup;
    setup.store(setup.repository());
    sqlite3* db = openRaw();
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM untis_lessons WHERE date BETWEEN ? AND ?", -1, &select, nullptr);
    for (auto _ : state) {
        // Reads the table itself over all four weeks, with no join or year filter, and leaves the
        // encrypted columns as they are.
        bindSpan(select, windowSpan(), false);
        readAll(select, state);
    }
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
    state.SetItemsProcessed(state.iterations() * window().size());
}
BENCHMARK(BM_PersistUnchangedRaw)->Name("Persist140Unchanged/raw")->UseRealTime()->MinTime(1.0);

}  // namespace
}  // namespace sorvantik
