// The daily statuses of a class of 35 pupils over 190 school days through
// DailyStudentStatusRepositoryImpl, next to a raw SELECT of the same rows: the first read
// (every row decrypted) and a re-read after an unrelated write (every row from the cache).
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/features/classes/data/class_repository_impl.h"
#include "app/features/students/data/daily_student_status_mapper.h"
#include "app/features/students/data/daily_student_status_repository_impl.h"
#include "app/features/students/data/student_mapper.h"
#include "packages/crypto/tests/test_key.h"
#include "tests/support/wait_for.h"

#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

constexpr int pupils = 35;
constexpr int days = 190;

const char* const rawSql = "SELECT daily_student_statuses.* FROM daily_student_statuses INNER JOIN students ON "
                           "students.id = daily_student_statuses.student_id WHERE students.class_id = ?";

struct Setup
{
    QTemporaryDir home;
    DatabaseHealth health;
    ConnectionSlot slot;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(testKey());
    QString classId;
    QString firstPupil;

    Setup()
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        database = std::make_shared<AppDatabase>(slot.connection(), health);
        database->armWrites();
        ClassRepositoryImpl classes(database, encryption);
        sorvantik::test::waitFor(
            classes.addClass(ClassDraft{QStringLiteral("7c"), std::nullopt, QStringLiteral("24/25"),
                                        QStringLiteral("noten_1_6"), QStringLiteral("fuenf_stufen"), std::nullopt}));
        classId = sorvantik::test::waitFor(classes.getClasses()).first().id;
        QList<QList<SqlValue>> students;
        QList<QList<SqlValue>> statuses;
        const CalendarDay start = CalendarDay::of(2024, 9, 2);
        for (int p = 0; p < pupils; ++p) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            firstPupil = firstPupil.isEmpty() ? id : firstPupil;
            students.append(sqlArgs(
                id, classId, encryption->encryptField(QStringLiteral("Vorname"), StudentMapper::firstNameContext(id)),
                encryption->encryptField(QStringLiteral("Nachname"), StudentMapper::lastNameContext(id))));
            for (int d = 0; d < days; ++d) {
                const QString statusId = QUuid::createUuid().toString(QUuid::WithoutBraces);
                const QString code = d % 3 == 0   ? QStringLiteral("U")
                                     : d % 3 == 1 ? QStringLiteral("E")
                                                  : QStringLiteral("V");
                statuses.append(
                    sqlArgs(statusId, id, start.addDays(d).toIso(),
                            encryption->encryptField(code, DailyStudentStatusMapper::absenceTypeContext(statusId)),
                            encryption->encryptFieldDouble(d % 3 == 2 ? std::optional<double>(5) : std::nullopt,
                                                           DailyStudentStatusMapper::lateMinutesContext(statusId))));
            }
        }
        sorvantik::test::waitFor(
            database->batchRows(SqlStatement(StatementKind::insert,
                                             QStringLiteral("INSERT INTO students (id, class_id, encrypted_first_name, "
                                                            "encrypted_last_name, updated_at) VALUES (?, ?, ?, ?, 0)")),
                                students));
        sorvantik::test::waitFor(database->batchRows(
            SqlStatement(StatementKind::insert,
                         QStringLiteral("INSERT INTO daily_student_statuses (id, student_id, date, "
                                        "encrypted_absence_type, encrypted_late_minutes, updated_at) VALUES (?, ?, "
                                        "?, ?, ?, 0)")),
            statuses));
    }
    ~Setup()
    {
        sorvantik::test::waitFor(database->close());
        slot.forget();
    }

    // A write to another table: the class-wide query runs again, the status rows are unchanged.
    void unrelatedWrite(int round)
    {
        sorvantik::test::waitFor(database->update(QStringLiteral("UPDATE students SET updated_at = ? WHERE id = ?"),
                                                  sqlArgs(round, firstPupil)));
    }
};

void rawRead(benchmark::State& state, bool afterWrite)
{
    Setup setup;
    sqlite3* raw = nullptr;
    sqlite3_open(databaseFilePath().toUtf8().constData(), &raw);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, rawSql, -1, &statement, nullptr);
    const QByteArray classId = setup.classId.toUtf8();
    int round = 0;
    for (auto _ : state) {
        if (afterWrite) {
            state.PauseTiming();
            setup.unrelatedWrite(++round);
            state.ResumeTiming();
        }
        sqlite3_bind_text(statement, 1, classId.constData(), int(classId.size()), SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < 6; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
            }
            ++rows;
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(raw);
}

void BM_FirstRaw(benchmark::State& state)
{
    rawRead(state, false);
}
BENCHMARK(BM_FirstRaw)->Name("Statuses35x190/first/raw")->UseRealTime()->Unit(benchmark::kMillisecond);

// A new repository each round: its cache is empty and every row is decrypted.
void BM_FirstOurs(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        DailyStudentStatusRepositoryImpl repository(setup.database, setup.encryption);
        benchmark::DoNotOptimize(sorvantik::test::waitFor(repository.getStatusesForClass(setup.classId)));
    }
}
BENCHMARK(BM_FirstOurs)->Name("Statuses35x190/first/ours")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReReadRaw(benchmark::State& state)
{
    rawRead(state, true);
}
BENCHMARK(BM_ReReadRaw)->Name("Statuses35x190/reread/raw")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReReadOurs(benchmark::State& state)
{
    Setup setup;
    DailyStudentStatusRepositoryImpl repository(setup.database, setup.encryption);
    sorvantik::test::waitFor(repository.getStatusesForClass(setup.classId));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.unrelatedWrite(++round);
        state.ResumeTiming();
        benchmark::DoNotOptimize(sorvantik::test::waitFor(repository.getStatusesForClass(setup.classId)));
    }
}
BENCHMARK(BM_ReReadOurs)->Name("Statuses35x190/reread/ours")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorvantik
