// The daily statuses of a class of 35 pupils over 190 school days through
// DailyStudentStatusRepositoryImpl, next to a raw SELECT of the same rows that builds a row of the same
// shape for each (ids, day, absence code, late minutes, time): the first read (every field decrypted on
// both sides), a re-read after an unrelated write (ours takes every field from its cache, raw decrypts
// none), and the class's watched statuses after one status changed (raw: the write, the SELECT and the
// changed row decrypted). Ours: the benchmark's cpu time is the main thread's, process_cpu_us every
// thread's (for the re-reads it includes the paused unrelated write, on both sides).
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/features/classes/data/class_repository_impl.h"
#include "app/features/students/data/daily_student_status_mapper.h"
#include "app/features/students/data/daily_student_status_repository_impl.h"
#include "app/features/students/data/student_mapper.h"
#include "bench/support/raw_field_opener.h"
#include "bench/support/side_by_side.h"
#include "bench/support/watched_change.h"
#include "packages/crypto/tests/test_key.h"
#include "tests/support/wait_for.h"

#include <QCoreApplication>
#include <QDate>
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
    // The status the one-change rounds rewrite: the first pupil's first day.
    QString changedStatus;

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
                changedStatus = changedStatus.isEmpty() ? statusId : changedStatus;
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

    // A new cipher text of the changed status's absence code for each round (drawn outside the timing).
    QList<QByteArray> changeCiphers(int rounds) const
    {
        QList<QByteArray> ciphers;
        for (int r = 0; r < rounds; ++r) {
            ciphers.append(encryption
                               ->encryptField(r % 2 ? QStringLiteral("E") : QStringLiteral("U"),
                                              DailyStudentStatusMapper::absenceTypeContext(changedStatus))
                               .toUtf8());
        }
        return ciphers;
    }

    // A write to another table: the class-wide query runs again, the status rows are unchanged.
    void unrelatedWrite(int round)
    {
        sorvantik::test::waitFor(database->update(QStringLiteral("UPDATE students SET updated_at = ? WHERE id = ?"),
                                                  sqlArgs(round, firstPupil)));
    }
};

// One status row as the raw side builds it: the shape of DailyStudentStatusEntity in plain types.
struct RawStatus
{
    QString id;
    QString studentId;
    QDate date;
    QString absence;
    std::optional<double> lateMinutes;
    qint64 updatedAt = 0;
};

QString columnText(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// With `decrypt` both fields are opened (the first read); without, the raw side builds the rows from
// the stored texts alone, as ours takes the plain fields from its cache.
void rawRead(benchmark::State& state, bool afterWrite, bool decrypt)
{
    Setup setup;
    sqlite3* raw = nullptr;
    sqlite3_open(databaseFilePath().toUtf8().constData(), &raw);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, rawSql, -1, &statement, nullptr);
    const QByteArray classId = setup.classId.toUtf8();
    const FieldId absenceField(QStringLiteral("daily_student_statuses.encrypted_absence_type"));
    const FieldId lateField(QStringLiteral("daily_student_statuses.encrypted_late_minutes"));
    int round = 0;
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        if (afterWrite) {
            state.PauseTiming();
            setup.unrelatedWrite(++round);
            state.ResumeTiming();
        }
        // A fresh context each read, as ours opens a fresh repository.
        bench::RawFieldOpener opener(testKey());
        QList<RawStatus> rows;
        sqlite3_bind_text(statement, 1, classId.constData(), int(classId.size()), SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            RawStatus row;
            row.id = columnText(statement, 0);
            row.studentId = columnText(statement, 1);
            row.date = QDate::fromString(columnText(statement, 2), Qt::ISODate);
            row.updatedAt = sqlite3_column_int64(statement, 5);
            if (decrypt) {
                row.absence = opener.open(statement, 3, row.id, absenceField);
                if (sqlite3_column_type(statement, 4) != SQLITE_NULL) {
                    const QString late = opener.open(statement, 4, row.id, lateField);
                    if (!late.isEmpty()) {
                        row.lateMinutes = late.toDouble();
                    }
                }
            } else {
                row.absence = columnText(statement, 3);
            }
            rows.append(std::move(row));
        }
        sqlite3_reset(statement);
        if (rows.size() != pupils * days) {
            state.SkipWithError("incomplete list");
        }
        benchmark::DoNotOptimize(rows);
    }
    cpu.report(state);
    sqlite3_finalize(statement);
    sqlite3_close_v2(raw);
}

void BM_FirstRaw(benchmark::State& state)
{
    rawRead(state, false, true);
}
BENCHMARK(BM_FirstRaw)->Name("Statuses35x190/first/raw")->UseRealTime()->Unit(benchmark::kMillisecond);

// A new repository each round: its cache is empty and every row is decrypted.
void BM_FirstOurs(benchmark::State& state)
{
    Setup setup;
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        DailyStudentStatusRepositoryImpl repository(setup.database, setup.encryption);
        benchmark::DoNotOptimize(sorvantik::test::waitFor(repository.getStatusesForClass(setup.classId)));
    }
    cpu.report(state);
}
BENCHMARK(BM_FirstOurs)->Name("Statuses35x190/first/ours")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReReadRaw(benchmark::State& state)
{
    rawRead(state, true, false);
}
BENCHMARK(BM_ReReadRaw)->Name("Statuses35x190/reread/raw")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReReadOurs(benchmark::State& state)
{
    Setup setup;
    DailyStudentStatusRepositoryImpl repository(setup.database, setup.encryption);
    sorvantik::test::waitFor(repository.getStatusesForClass(setup.classId));
    int round = 0;
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        state.PauseTiming();
        setup.unrelatedWrite(++round);
        state.ResumeTiming();
        benchmark::DoNotOptimize(sorvantik::test::waitFor(repository.getStatusesForClass(setup.classId)));
    }
    cpu.report(state);
}
BENCHMARK(BM_ReReadOurs)->Name("Statuses35x190/reread/ours")->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr int changeRounds = 4096;
const char* const changeSql =
    "UPDATE daily_student_statuses SET encrypted_absence_type = ?, updated_at = ? WHERE id = ?";

// The write on a handle of its own, then the class's rows read again and the changed one decrypted.
void BM_OneChangedRaw(benchmark::State& state)
{
    Setup setup;
    const QList<QByteArray> ciphers = setup.changeCiphers(changeRounds);
    sqlite3* raw = nullptr;
    sqlite3_open(databaseFilePath().toUtf8().constData(), &raw);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(raw, rawSql, -1, &select, nullptr);
    sqlite3_stmt* change = nullptr;
    sqlite3_prepare_v2(raw, changeSql, -1, &change, nullptr);
    const QByteArray classId = setup.classId.toUtf8();
    const QByteArray changedId = setup.changedStatus.toUtf8();
    bench::RawFieldOpener opener(testKey());
    const FieldId absenceField(QStringLiteral("daily_student_statuses.encrypted_absence_type"));
    int round = 0;
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        const QByteArray& cipher = ciphers.at(round % changeRounds);
        sqlite3_bind_text(change, 1, cipher.constData(), int(cipher.size()), SQLITE_STATIC);
        sqlite3_bind_int64(change, 2, ++round);
        sqlite3_bind_text(change, 3, changedId.constData(), int(changedId.size()), SQLITE_STATIC);
        sqlite3_step(change);
        sqlite3_reset(change);
        sqlite3_bind_text(select, 1, classId.constData(), int(classId.size()), SQLITE_STATIC);
        QString absence;
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int c = 0; c < 6; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(select, c));
            }
            const char* id = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            if (changedId == id) {
                absence = opener.open(select, 3, setup.changedStatus, absenceField);
            }
        }
        sqlite3_reset(select);
        if (absence.isEmpty()) {
            state.SkipWithError("changed row not found");
        }
    }
    cpu.report(state);
    sqlite3_finalize(change);
    sqlite3_finalize(select);
    sqlite3_close_v2(raw);
}
BENCHMARK(BM_OneChangedRaw)->Name("Statuses35x190/one_changed/raw")->UseRealTime()->Unit(benchmark::kMicrosecond);

// The app's write of one status, then the class's watch delivers its new list.
void BM_OneChangedOurs(benchmark::State& state)
{
    Setup setup;
    const QList<QByteArray> ciphers = setup.changeCiphers(changeRounds);
    DailyStudentStatusRepositoryImpl repository(setup.database, setup.encryption);
    int delivered = 0;
    qsizetype rows = 0;
    Subscription watching =
        repository.watchStatusesForClass(setup.classId).listen([&](const QList<DailyStudentStatusEntity>& statuses) {
            ++delivered;
            rows = statuses.size();
        });
    bench::timeWatchedWrites(state, delivered, [&](int round) {
        const QString cipher = QString::fromUtf8(ciphers.at(round % changeRounds));
        sorvantik::test::waitFor(setup.database->update(
            QStringLiteral("UPDATE daily_student_statuses SET encrypted_absence_type = ?, updated_at = ? WHERE id = ?"),
            sqlArgs(cipher, round, setup.changedStatus)));
    });
    watching.cancel();
    if (rows != pupils * days) {
        state.SkipWithError("incomplete list");
    }
}
BENCHMARK(BM_OneChangedOurs)->Name("Statuses35x190/one_changed/ours")->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik
