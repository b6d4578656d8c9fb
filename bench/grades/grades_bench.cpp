// The grade reads of a class (35 students x 40 assessments) cold (every field decrypted) and warm
// (decode cache), and one daily-entry mutation, each next to raw sqlite3 doing the same SQL work.
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/core/database/tables/table_writes.h"
#include "app/features/grades/data/daily_entry_repository_impl.h"
#include "app/features/grades/data/grade_repository_impl.h"
#include "app/features/grades/data/grade_rows.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/tests/test_key.h"
#include "packages/schema/assessments_table.h"
#include "packages/schema/grades_table.h"
#include "packages/schema/school_classes_table.h"
#include "packages/schema/students_table.h"
#include "tests/support/wait_for.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

// Measures reading a class's grades and changing one daily entry, each through a repository and
// through plain sqlite3. Every benchmark creates its own Setup, which fills a temporary database
// before the loop and closes it at the end. The cold read makes a repository per iteration, while
// the warm one keeps a repository that has already read once. The raw variants open their own
// handle on the setup's file and neither encrypt nor decrypt, so they show the cost of the SQL and
// of copying text.
constexpr int kStudents = 35;
constexpr int kAssessments = 40;

// Pairs a row's id with a field name. The name is converted as Latin-1, which suits the ASCII
// literals passed here.
FieldCryptoContext context(const QString& id, const char* field)
{
    return FieldCryptoContext{id, FieldId(QString::fromLatin1(field))};
}

// A fresh data folder with one class, its students, assessments and one grade per pair.
struct Setup
{
    // Declared first and so destroyed last: the folder outlives the slot and the database.
    QTemporaryDir home;
    DatabaseHealth health;
    // The bench's own shared connection, as the root container holds it.
    ConnectionSlot slot;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(testKey());

    Setup()
    {
        // Has to precede slot.connection(), and stays in force for the raw benchmarks, which ask
        // databaseFilePath() for the file.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        database = std::make_shared<AppDatabase>(slot.connection(), health);
        database->armWrites();
        // Inserts row by row, each awaited, parents before children: 1 class, 40 assessments, 35
        // students and 1400 grades make 1476 rows. The coroutine works through the lambda's
        // captures, so the lambda must live until waitFor returns.
        auto fill = [&](DbScope& scope) -> QCoro::Task<void> {
            const QString classId = QStringLiteral("c1");
            const db::SchoolClass schoolClass{
                classId,
                encryption->encryptField(QStringLiteral("5a"), context(classId, "school_classes.encrypted_name")),
                std::nullopt,
                QStringLiteral("24/25"),
                50,
                50,
                50,
                encryption->encryptField(QStringLiteral("noten_1_6"),
                                         context(classId, "school_classes.exam_grading_system")),
                encryption->encryptField(QStringLiteral("noten_1_6"),
                                         context(classId, "school_classes.participation_system")),
                std::nullopt,
                std::nullopt,
                Instant::now()};
            co_await insertRow<db::SchoolClassesTable>(scope, schoolClass);
            for (int a = 0; a < kAssessments; ++a) {
                const QString id = QStringLiteral("a%1").arg(a);
                const db::Assessment row{
                    id,
                    classId,
                    encryption->encryptField(QStringLiteral("Test"), context(id, "assessments.encrypted_name")),
                    encryption->encryptField(QStringLiteral("written"), context(id, "assessments.type")),
                    1,
                    encryption->encryptField(QStringLiteral("1.0"), context(id, "assessments.weight")),
                    CalendarDay::parse(QStringLiteral("2024-09-02")).addDays(a),
                    Instant::now()};
                co_await insertRow<db::AssessmentsTable>(scope, row);
            }
            for (int s = 0; s < kStudents; ++s) {
                // Not padded, so text order differs from number order: s10 sorts before s2. The
                // daily-entry benchmarks need s1 to exist.
                const QString studentId = QStringLiteral("s%1").arg(s);
                // The names are stored as plain text, not encrypted like the other fields, so
                // these students do not suit a benchmark that decrypts names.
                const db::Student student{studentId,           classId,      QStringLiteral("x"),
                                          QStringLiteral("y"), std::nullopt, Instant::now()};
                co_await insertRow<db::StudentsTable>(scope, student);
                for (int a = 0; a < kAssessments; ++a) {
                    const QString assessmentId = QStringLiteral("a%1").arg(a);
                    // Derived from the pair, so the id is known before the insert and can go into
                    // the crypto context of the value.
                    const QString id =
                        encryption->deterministicId(RecordIdInput::gradeAssessment(studentId, assessmentId));
                    // Values stay between 1.0 and 6.0: s = 34 and a = 39 give 1 + 73 % 6 = 2.0.
                    const db::Grade grade{
                        id,
                        studentId,
                        assessmentId,
                        std::nullopt,
                        QStringLiteral("noten_1_6"),
                        encryption->encryptFieldDouble(1.0 + (s + a) % 6, context(id, "grades.encrypted_value")),
                        std::nullopt,
                        Instant::now()};
                    co_await insertRow<db::GradesTable>(scope, grade);
                }
            }
        };
        sorvantik::test::waitFor(database->transaction(fill));
    }
    ~Setup()
    {
        // The close has to finish before the slot forgets the connection.
        sorvantik::test::waitFor(database->close());
        slot.forget();
    }
};

void BM_GradesForClassCold(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        // A repository starts with an empty decode cache, so moving this out of the loop would
        // make every iteration after the first a warm read.
        GradeRepositoryImpl repository(setup.database, setup.encryption);
        benchmark::DoNotOptimize(sorvantik::test::waitFor(repository.getGradesForClass(QStringLiteral("c1"))));
    }
    // One decrypted field per grade.
    state.SetItemsProcessed(state.iterations() * kStudents * kAssessments);
}
BENCHMARK(BM_GradesForClassCold)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GradesForClassWarm(benchmark::State& state)
{
    Setup setup;
    GradeRepositoryImpl repository(setup.database, setup.encryption);
    // Fills the decode cache before timing; without it the first iteration would decrypt all 1400
    // values.
    sorvantik::test::waitFor(repository.getGradesForClass(QStringLiteral("c1")));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sorvantik::test::waitFor(repository.getGradesForClass(QStringLiteral("c1"))));
    }
    // Counts the same 1400 grades per iteration as the cold read, so the two rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kStudents * kAssessments);
}
BENCHMARK(BM_GradesForClassWarm)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same SELECT through raw sqlite3, every column read as text, as the layer does.
void BM_GradesForClassRawSelect(benchmark::State& state)
{
    Setup setup;
    sqlite3* raw = nullptr;
    sqlite3_open(databaseFilePath().toUtf8().constData(), &raw);
    const QByteArray sql = gradePairSelect(QStringLiteral("INNER JOIN students s ON s.id = g.student_id"),
                                           QStringLiteral("s.class_id = ?"))
                               .toUtf8();
    sqlite3_stmt* select = nullptr;
    // Compiled once, so an iteration measures binding, stepping and copying but not parsing the
    // SQL.
    sqlite3_prepare_v2(raw, sql.constData(), -1, &select, nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(select, 1, "c1", -1, SQLITE_STATIC);
        QList<QStringList> rows;
        while (sqlite3_step(select) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(select); ++i) {
                // Copied because SQLite's buffer is gone after the next step. A NULL column gives
                // a null pointer, which fromUtf8 turns into a null string.
                row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, i))));
            }
            rows.append(row);
        }
        // Binding again in the next iteration would fail without this reset.
        sqlite3_reset(select);
        // Keeps the compiler from dropping the list, which nothing else reads.
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(select);
    sqlite3_close_v2(raw);
    state.SetItemsProcessed(state.iterations() * kStudents * kAssessments);
}
BENCHMARK(BM_GradesForClassRawSelect)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MutateDay(benchmark::State& state)
{
    Setup setup;
    DailyEntryRepositoryImpl repository(setup.database, setup.encryption);
    int n = 0;
    for (auto _ : state) {
        // Runs from 1 to 6 and starts over, so each iteration sets a value different from the one
        // before.
        const Decimal value(1 + n++ % 6);
        // The callback takes an entry and returns the changed one. It refers to value on the
        // stack, which holds because waitFor blocks until the mutation is done.
        sorvantik::test::waitFor(
            repository.mutate(QStringLiteral("s1"), CalendarDay::parse(QStringLiteral("2024-10-07")),
                              [&](const DailyEntry& entry) { return entry.withParticipation(std::nullopt, value); }));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutateDay)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Read the day from three tables and update one row, in one raw transaction.
void BM_MutateDayRaw(benchmark::State& state)
{
    Setup setup;
    sqlite3* raw = nullptr;
    sqlite3_open(databaseFilePath().toUtf8().constData(), &raw);
    // Inserted before timing so that the UPDATE finds a row. assessment_id is left out, so the
    // first SELECT below, which asks for NULL there, matches this row and none of the 40
    // assessment grades of s1.
    sqlite3_exec(raw,
                 "INSERT INTO grades (id, student_id, date, grading_system_id, encrypted_value, updated_at) "
                 "VALUES ('d', 's1', '2024-10-07', 'noten_1_6', 'x', 0)",
                 nullptr, nullptr, nullptr);
    int n = 0;
    for (auto _ : state) {
        // Without an explicit transaction each statement would run in one of its own; here the
        // three reads and the update share one.
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        for (const char* read :
             {"SELECT * FROM grades WHERE student_id = 's1' AND date = '2024-10-07' AND assessment_id IS NULL",
              "SELECT * FROM student_events WHERE student_id = 's1' AND date = '2024-10-07'",
              "SELECT * FROM daily_student_statuses WHERE student_id = 's1' AND date = '2024-10-07'"}) {
            // With no callback, sqlite3_exec steps through the rows and drops them.
            sqlite3_exec(raw, read, nullptr, nullptr, nullptr);
        }
        // arg fills both marks with the same number: n = 1 gives 'v1' and updated_at = 1.
        // sqlite3_exec compiles the text anew each time, so that cost is included.
        const QByteArray update =
            QStringLiteral("UPDATE grades SET encrypted_value = 'v%1', updated_at = %1 WHERE id = 'd'")
                .arg(++n)
                .toUtf8();
        sqlite3_exec(raw, update.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(raw);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutateDayRaw)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik
