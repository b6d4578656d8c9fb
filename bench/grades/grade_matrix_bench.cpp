// The grade matrix of one class read cold: its 35 students (both names decrypted) and their grades in
// 200 or 60 assessments (every value decrypted) through the student and grade repositories with empty
// decode caches, next to raw sqlite3 and OpenSSL doing the same reads and decryptions by hand on the
// same file in one thread. Then one grade changed under the class's watched grades (raw: the write, the
// class's grades read again and the changed one decrypted). Ours: the benchmark's cpu time is the main
// thread's (the time it is busy with the open), process_cpu_us that of every thread.
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/core/database/tables/table_writes.h"
#include "app/features/grades/data/grade_repository_impl.h"
#include "app/features/grades/data/grade_rows.h"
#include "app/features/students/data/student_repository_impl.h"
#include "bench/support/raw_field_opener.h"
#include "bench/support/side_by_side.h"
#include "bench/support/watched_change.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/tests/test_key.h"
#include "packages/schema/assessments_table.h"
#include "packages/schema/grades_table.h"
#include "packages/schema/school_classes_table.h"
#include "packages/schema/students_table.h"
#include "tests/support/wait_for.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

// Times two jobs on a class with encrypted fields: reading its whole grade matrix, and reading its
// grades again after one of them changed. Each job runs once through the app's repositories and
// once through sqlite3 calls. Every benchmark builds its own MatrixSetup, which fills a database
// in a temporary folder before timing starts; the raw variants open a second handle on that same
// file. Results are counted, so a short read fails the run instead of looking fast. Handles are
// closed and the subscription cancelled before the setup is destroyed, because that closes the
// database and deletes the folder.
constexpr int kMatrixStudents = 35;

// The setup encrypts with these ids and the raw reader opens with them, so both sides name a field
// the same way.
const FieldId kFirstName(QStringLiteral("students.encrypted_first_name"));
const FieldId kLastName(QStringLiteral("students.encrypted_last_name"));
const FieldId kGradeValue(QStringLiteral("grades.encrypted_value"));
// SELECT * ties the raw reader to the table's column order: it takes the id from column 0 and the
// encrypted names from columns 2 and 3.
const QString kStudentsOfClass = QStringLiteral("SELECT * FROM students WHERE class_id = ? ORDER BY id");

// Pads to two digits, so 7 gives s07 and ORDER BY id sorts the text in number order; unpadded, s10
// would come before s2.
QString matrixStudent(int s)
{
    return QStringLiteral("s%1").arg(s, 2, 10, QLatin1Char('0'));
}

// The class is matched through the joined student, with one placeholder for its id. The raw
// readers count on column 0 being the grade id and column 5 the encrypted value.
QString gradesOfClass()
{
    return gradePairSelect(QStringLiteral("INNER JOIN students s ON s.id = g.student_id"),
                           QStringLiteral("s.class_id = ?"));
}

// A fresh data folder with one class, 35 students, 200 assessments and a grade for every pair.
struct MatrixSetup
{
    int assessments;
    // Declared before the slot and the database, so it is destroyed after them and the folder is
    // not removed under a live member.
    QTemporaryDir home;
    DatabaseHealth health;
    ConnectionSlot slot;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(testKey());

    explicit MatrixSetup(int assessmentCount)
        : assessments(assessmentCount)
    {
        // Set before slot.connection() is called, and left set: the raw benchmarks ask
        // databaseFilePath() for the file later on.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        database = std::make_shared<AppDatabase>(slot.connection(), health);
        database->armWrites();
        const DataEncryptionService& e = *encryption;
        const QString classId = QStringLiteral("c1");
        // Statements are collected first and run as one batch, parents before children: the class,
        // the assessments, then each student followed by that student's grades. With 200
        // assessments that is 1 + 200 + 35 + 7000 = 7236 statements.
        QList<SqlStatement> rows;
        // Each encrypted field is tied to the id of its row and the name of its field; the raw
        // reader passes the same pair to open it.
        const db::SchoolClass schoolClass{
            classId,
            e.encryptField(QStringLiteral("5a"), {classId, FieldId(QStringLiteral("school_classes.encrypted_name"))}),
            std::nullopt,
            QStringLiteral("24/25"),
            50,
            50,
            50,
            e.encryptField(QStringLiteral("noten_1_6"),
                           {classId, FieldId(QStringLiteral("school_classes.exam_grading_system"))}),
            e.encryptField(QStringLiteral("noten_1_6"),
                           {classId, FieldId(QStringLiteral("school_classes.participation_system"))}),
            std::nullopt,
            std::nullopt,
            Instant::now()};
        rows.append(insertStatement<db::SchoolClassesTable>(db::SchoolClassesTable::toColumns(schoolClass)));
        // Assessments fall on consecutive days, so a = 199 lands on 2025-03-20.
        for (int a = 0; a < assessments; ++a) {
            const QString id = QStringLiteral("a%1").arg(a);
            const db::Assessment row{
                id,
                classId,
                e.encryptField(QStringLiteral("Test"), {id, FieldId(QStringLiteral("assessments.encrypted_name"))}),
                e.encryptField(QStringLiteral("written"), {id, FieldId(QStringLiteral("assessments.type"))}),
                1,
                e.encryptField(QStringLiteral("1.0"), {id, FieldId(QStringLiteral("assessments.weight"))}),
                CalendarDay::parse(QStringLiteral("2024-09-02")).addDays(a),
                Instant::now()};
            rows.append(insertStatement<db::AssessmentsTable>(db::AssessmentsTable::toColumns(row)));
        }
        for (int s = 0; s < kMatrixStudents; ++s) {
            const QString studentId = matrixStudent(s);
            const db::Student student{studentId,
                                      classId,
                                      e.encryptField(QStringLiteral("Annemarie"), {studentId, kFirstName}),
                                      e.encryptField(QStringLiteral("Müller-Lüdenscheidt"), {studentId, kLastName}),
                                      std::nullopt,
                                      Instant::now()};
            rows.append(insertStatement<db::StudentsTable>(db::StudentsTable::toColumns(student)));
            for (int a = 0; a < assessments; ++a) {
                const QString assessmentId = QStringLiteral("a%1").arg(a);
                // The id is derived from student and assessment, so ChangedGrade can compute it
                // again without a lookup.
                const QString id = e.deterministicId(RecordIdInput::gradeAssessment(studentId, assessmentId));
                // Values stay between 1.0 and 6.0: s = 17 and a = 5 give 1 + 22 % 6 = 5.0.
                const db::Grade grade{id,
                                      studentId,
                                      assessmentId,
                                      std::nullopt,
                                      QStringLiteral("noten_1_6"),
                                      e.encryptFieldDouble(1.0 + (s + a) % 6, {id, kGradeValue}),
                                      std::nullopt,
                                      Instant::now()};
                rows.append(insertStatement<db::GradesTable>(db::GradesTable::toColumns(grade)));
            }
        }
        // Moves rows out, so it can fill only once. The coroutine reaches rows through the
        // lambda's captures, so the lambda is a named local that lives until waitFor returns.
        auto fill = [&](DbScope& scope) -> QCoro::Task<void> {
            auto filling = scope.batch(std::move(rows));
            co_await filling;
        };
        sorvantik::test::waitFor(database->runWithoutOutbox(fill));
    }
    ~MatrixSetup()
    {
        // The close is waited for before the slot forgets the connection; the members are
        // destroyed after this body.
        sorvantik::test::waitFor(database->close());
        slot.forget();
    }
};

struct Matrix
{
    // Two entries per student, first name then last name.
    QStringList names;
    QList<GradeEntity> grades;
};

void checkMatrix(benchmark::State& state, qsizetype names, qsizetype grades)
{
    // For 200 assessments this expects 70 names and 7000 grades. SkipWithError marks the run as
    // failed but does not leave the caller, so the cleanup after the loop still runs.
    if (names != 2 * kMatrixStudents || grades != kMatrixStudents * state.range(0)) {
        state.SkipWithError("incomplete matrix");
    }
}

// New repositories each time: their decode caches are empty, every value is decrypted again.
void BM_GradeMatrixCold(benchmark::State& state)
{
    // Built before the cpu counter starts and outside the loop, so encrypting and inserting the
    // rows is not measured.
    MatrixSetup setup(int(state.range(0)));
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        StudentRepositoryImpl students(setup.database, setup.encryption);
        GradeRepositoryImpl repository(setup.database, setup.encryption);
        Matrix matrix;
        // The grades are requested only once the names have arrived, so the two reads run one
        // after the other. The lambda has a name because its coroutine uses the captures until
        // waitFor returns.
        auto read = [&]() -> QCoro::Task<void> {
            auto naming = students.getStudentsForClass(QStringLiteral("c1"));
            for (const StudentEntity& student : co_await naming) {
                matrix.names.append(student.firstName);
                matrix.names.append(student.lastName);
            }
            auto grading = repository.getGradesForClass(QStringLiteral("c1"));
            matrix.grades = co_await grading;
        };
        sorvantik::test::waitFor(read());
        checkMatrix(state, matrix.names.size(), matrix.grades.size());
    }
    cpu.report(state);
    // Counts decrypted fields: two names and one value per assessment for each student, so 35 *
    // 202 = 7070 per iteration at 200.
    state.SetItemsProcessed(state.iterations() * kMatrixStudents * (state.range(0) + 2));
}
// Wall time sets the iteration count and the rates, because the default cpu time would miss work
// done outside the main thread.
BENCHMARK(BM_GradeMatrixCold)
    ->Name("GradeMatrixCold35x/ours")
    ->Arg(200)
    ->Arg(60)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Copies the text, since SQLite's pointer is valid only until the statement is stepped, reset or
// finalized. A NULL column has length 0 and gives an empty string.
QString columnText(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// The same two queries on a handle of their own, each prepared afresh.
void BM_GradeMatrixColdRaw(benchmark::State& state)
{
    MatrixSetup setup(int(state.range(0)));
    sqlite3* db = nullptr;
    // A second connection to the file the setup still holds open. NOMUTEX drops SQLite's own
    // locking, which is allowed only while no two threads use the handle at once.
    sqlite3_open_v2(databaseFilePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const QByteArray studentsSql = kStudentsOfClass.toUtf8();
    const QByteArray gradesSql = gradesOfClass().toUtf8();
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        // Made anew in each iteration, as the repositories are in the other variant, so its
        // construction is counted too.
        bench::RawFieldOpener opener(testKey());
        QStringList names;
        QList<double> grades;
        sqlite3_stmt* students = nullptr;
        // Preparing inside the loop makes compiling the SQL part of each cold read.
        sqlite3_prepare_v2(db, studentsSql.constData(), -1, &students, nullptr);
        sqlite3_bind_text(students, 1, "c1", -1, SQLITE_STATIC);
        while (sqlite3_step(students) == SQLITE_ROW) {
            const QString id = columnText(students, 0);
            names.append(opener.open(students, 2, id, kFirstName));
            names.append(opener.open(students, 3, id, kLastName));
        }
        sqlite3_finalize(students);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, gradesSql.constData(), -1, &select, nullptr);
        sqlite3_bind_text(select, 1, "c1", -1, SQLITE_STATIC);
        while (sqlite3_step(select) == SQLITE_ROW) {
            const QString id = columnText(select, 0);
            grades.append(opener.open(select, 5, id, kGradeValue).toDouble());
        }
        sqlite3_finalize(select);
        checkMatrix(state, names.size(), grades.size());
    }
    cpu.report(state);
    // Every statement is finalized by now, and the handle closes before the setup's destructor
    // runs.
    sqlite3_close_v2(db);
    state.SetItemsProcessed(state.iterations() * kMatrixStudents * (state.range(0) + 2));
}
BENCHMARK(BM_GradeMatrixColdRaw)
    ->Name("GradeMatrixCold35x/raw")
    ->Arg(200)
    ->Arg(60)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Bounds the cipher texts made ahead. Later rounds start over: round 4096 uses entry 0 again, and
// as entry 4095 holds 4.0 and entry 0 holds 1.0, the value still changes.
constexpr int kChangeRounds = 4096;
// Both variants bind in this order: cipher text, a number from the round as updated_at, grade id.
const char* const kChangeSql = "UPDATE grades SET encrypted_value = ?, updated_at = ? WHERE id = ?";

// The grade the one-change rounds rewrite, and a new cipher text of its value for each round.
struct ChangedGrade
{
    QString id;
    QList<QByteArray> ciphers;

    // Recomputes the id of the grade of s17 in a5, a row MatrixSetup writes as long as it has at
    // least six assessments.
    explicit ChangedGrade(const DataEncryptionService& encryption)
        : id(encryption.deterministicId(RecordIdInput::gradeAssessment(matrixStudent(17), QStringLiteral("a5"))))
    {
        // Encrypted ahead, so the timed rounds only write. The values cycle from 1.0 to 6.0: r = 7
        // holds 2.0.
        for (int r = 0; r < kChangeRounds; ++r) {
            ciphers.append(encryption.encryptFieldDouble(1.0 + r % 6, {id, kGradeValue})->toUtf8());
        }
    }
};

void BM_GradeMatrixOneChangedRaw(benchmark::State& state)
{
    MatrixSetup setup(int(state.range(0)));
    const ChangedGrade changed(*setup.encryption);
    sqlite3* db = nullptr;
    sqlite3_open_v2(databaseFilePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* select = nullptr;
    // Both statements are prepared once and reused, unlike in the cold read, so compiling them is
    // not measured.
    sqlite3_prepare_v2(db, gradesOfClass().toUtf8().constData(), -1, &select, nullptr);
    sqlite3_stmt* change = nullptr;
    sqlite3_prepare_v2(db, kChangeSql, -1, &change, nullptr);
    const QByteArray changedId = changed.id.toUtf8();
    bench::RawFieldOpener opener(testKey());
    int round = 0;
    bench::ProcessCpu cpu;
    cpu.start();
    for (auto _ : state) {
        // round is read here and raised at the second bind, so the first round writes entry 0 with
        // updated_at 1. The bind makes no copy; the bytes stay in changed.
        const QByteArray& cipher = changed.ciphers.at(round % kChangeRounds);
        sqlite3_bind_text(change, 1, cipher.constData(), int(cipher.size()), SQLITE_STATIC);
        sqlite3_bind_int64(change, 2, ++round);
        sqlite3_bind_text(change, 3, changedId.constData(), int(changedId.size()), SQLITE_STATIC);
        // No transaction is open, so the update commits by itself within this step. The reset is
        // needed before the next round can bind again.
        sqlite3_step(change);
        sqlite3_reset(change);
        sqlite3_bind_text(select, 1, "c1", -1, SQLITE_STATIC);
        QString value;
        while (sqlite3_step(select) == SQLITE_ROW) {
            // All columns are fetched as text although just one value is decrypted, so reading the
            // full 7000 rows counts.
            for (int c = 0; c < sqlite3_column_count(select); ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(select, c));
            }
            if (changedId == reinterpret_cast<const char*>(sqlite3_column_text(select, 0))) {
                value = opener.open(select, 5, changed.id, kGradeValue);
            }
        }
        sqlite3_reset(select);
        // value is new in each round, so an empty one means this round's select gave no text for
        // the changed grade.
        if (value.isEmpty()) {
            state.SkipWithError("changed grade not found");
        }
    }
    cpu.report(state);
    sqlite3_finalize(change);
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_GradeMatrixOneChangedRaw)
    ->Name("GradeMatrixOneChanged35x/raw")
    ->Arg(200)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The app's write of one grade, then the class's watched grades deliver their new list.
void BM_GradeMatrixOneChangedOurs(benchmark::State& state)
{
    MatrixSetup setup(int(state.range(0)));
    const ChangedGrade changed(*setup.encryption);
    GradeRepositoryImpl repository(setup.database, setup.encryption);
    QStringList students;
    for (int s = 0; s < kMatrixStudents; ++s) {
        students.append(matrixStudent(s));
    }
    int delivered = 0;
    qsizetype grades = 0;
    // The callback writes to locals by reference, so the subscription is cancelled before they go.
    // grades keeps only the size of the latest list.
    Subscription watching = repository.watchGradesForStudents(students).listen([&](const QList<GradeEntity>& list) {
        ++delivered;
        grades = list.size();
    });
    // waitFor covers the write alone; the resulting lists are counted in delivered, which
    // timeWatchedWrites is given as well.
    bench::timeWatchedWrites(state, delivered, [&](int round) {
        const QString cipher = QString::fromUtf8(changed.ciphers.at(round % kChangeRounds));
        sorvantik::test::waitFor(
            setup.database->update(QString::fromLatin1(kChangeSql), sqlArgs(cipher, round, changed.id)));
    });
    watching.cancel();
    // Looks at the last list after all rounds: 35 * 200 = 7000 grades are expected, and 0 remains
    // if no list came.
    if (grades != kMatrixStudents * state.range(0)) {
        state.SkipWithError("incomplete list");
    }
}
BENCHMARK(BM_GradeMatrixOneChangedOurs)
    ->Name("GradeMatrixOneChanged35x/ours")
    ->Arg(200)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik
