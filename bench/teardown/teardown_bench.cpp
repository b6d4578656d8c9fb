// Wiping a database that holds one school year (6 classes of 28, 30 assessments each, a grade per
// pair, 40 school days of statuses, 20 events per student, the outbox the capture left): our wipe
// (one queued write under the wipe seal, capture off) next to raw sqlite3 running the same
// statements on a copy of the same file.
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/core/database/schema_entities.h"
#include "app/core/teardown/local_data_wipe.h"
#include "tests/support/wait_for.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

// Together these give 168 students, 6,720 statuses (168 x 40), 3,360 events (168 x 20), 180
// assessments (6 x 30) and 5,040 grades (180 x 28).
constexpr int kClasses = 6;
constexpr int kStudents = 28;
constexpr int kAssessments = 30;
constexpr int kDays = 40;
constexpr int kEvents = 20;

// Runs one or more statements separated by semicolons and drops any result rows. An error ends the
// process, so a half-done wipe never yields a figure. SQLite allocates the message, so it is
// copied before sqlite3_free releases it.
void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        qFatal("%s in %s", qPrintable(message), qPrintable(sql.left(120)));
    }
}

// Counts calendar days: day(0) is 2024-09-02 and day(39) is 2024-10-11.
QString day(int offset)
{
    return QDate(2024, 9, 2).addDays(offset).toString(Qt::ISODate);
}

// The school year in a file of the current schema, written through our layer so that the capture
// triggers (which need the connection's own functions) fill the outbox.
struct SchoolYearFile
{
    QTemporaryDir home;
    QString templatePath;
    QString rawPath;

    SchoolYearFile()
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        templatePath = databaseFilePath() + QStringLiteral(".vorlage");
        rawPath = QDir(home.path()).filePath(QStringLiteral("roh.sqlite"));
        DatabaseHealth health;
        ConnectionSlot slot;
        AppDatabase db(slot.connection(), health);
        db.armWrites();
        // One transaction fills everything, parents before children: class, students, then
        // assessments, then the grades that point at both. The INSERTs name no columns, so their
        // values must follow the column order of the schema, and a new column there means a new
        // value here.
        auto fill = [](DbScope& scope) -> QCoro::Task<void> {
            for (int c = 0; c < kClasses; ++c) {
                const QString cls = QStringLiteral("c%1").arg(c);
                co_await scope.execute(QStringLiteral("INSERT INTO school_classes VALUES ('%1', 'name', NULL, '24/25', "
                                                      "50, 50, 50, 'exam', 'part', NULL, NULL, 1700000000)")
                                           .arg(cls));
                for (int s = 0; s < kStudents; ++s) {
                    const QString student = QStringLiteral("%1s%2").arg(cls).arg(s);
                    co_await scope.execute(
                        QStringLiteral("INSERT INTO students VALUES ('%1', '%2', 'first', 'last', NULL, 1700000000)")
                            .arg(student, cls));
                    for (int d = 0; d < kDays; ++d) {
                        co_await scope.execute(QStringLiteral("INSERT INTO daily_student_statuses VALUES ('%1d%2', "
                                                              "'%1', '%3', 'U', NULL, 1700000000)")
                                                   .arg(student)
                                                   .arg(d)
                                                   .arg(day(d)));
                    }
                    for (int e = 0; e < kEvents; ++e) {
                        co_await scope.execute(QStringLiteral("INSERT INTO student_events VALUES ('%1e%2', '%1', "
                                                              "'%3', 'homework_missing', 1700000000)")
                                                   .arg(student)
                                                   .arg(e)
                                                   .arg(day(e)));
                    }
                }
                for (int a = 0; a < kAssessments; ++a) {
                    const QString assessment = QStringLiteral("%1a%2").arg(cls).arg(a);
                    co_await scope.execute(QStringLiteral("INSERT INTO assessments VALUES ('%1', '%2', 'name', "
                                                          "'written', 1, '1.0', '%3', 1700000000)")
                                               .arg(assessment, cls, day(a)));
                    for (int s = 0; s < kStudents; ++s) {
                        // %2 is used twice, so the grade and its student share the number:
                        // assessment "c0a5" and s = 3 give grade "c0a5g3" for student "c0s3", a
                        // student of the same class.
                        co_await scope.execute(QStringLiteral("INSERT INTO grades VALUES ('%1g%2', '%3s%2', '%1', "
                                                              "NULL, 'de', 'value', NULL, 1700000000)")
                                                   .arg(assessment)
                                                   .arg(s)
                                                   .arg(cls));
                    }
                }
            }
        };
        test::waitFor(db.transaction(fill));
        // Closed before the copy, so that the template is taken from a finished file that no
        // connection is still writing.
        test::waitFor(db.close());
        QFile::copy(databaseFilePath(), templatePath);
    }

    // QFile::copy refuses to overwrite, so the old file has to go first. The -wal and -shm files
    // go with it, because they would belong to the previous contents and not to the fresh copy.
    void restore(const QString& path) const
    {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        QFile::copy(templatePath, path);
    }
};

// Built on the first call and then shared by both benchmarks, so the slow fill runs once. Both
// call it ahead of their loops, which keeps it out of the timing. The temporary folder lives until
// the process ends.
const SchoolYearFile& schoolYear()
{
    static const SchoolYearFile file;
    return file;
}

void BM_WipeOurs(benchmark::State& state)
{
    const SchoolYearFile& file = schoolYear();
    for (auto _ : state) {
        state.PauseTiming();
        // Each wipe needs a full database again, so the file is put back before a new connection
        // is made.
        file.restore(databaseFilePath());
        DatabaseHealth health;
        ConnectionSlot slot;
        auto database = std::make_shared<AppDatabase>(slot.connection(), health);
        // Opened ahead of the clock, so that the timed part is the wipe and not the opening of the
        // file.
        test::waitFor(database->ensureOpen());
        state.ResumeTiming();
        test::waitFor(wipeAllLocalTables(database));
        state.PauseTiming();
        test::waitFor(database->close());
        state.ResumeTiming();
    }
}

void BM_WipeRaw(benchmark::State& state)
{
    const SchoolYearFile& file = schoolYear();
    QStringList statements{QStringLiteral("PRAGMA foreign_keys = OFF"), QStringLiteral("BEGIN"),
                           QStringLiteral("UPDATE sync_context SET is_syncing = 1")};
    for (const SchemaEntity& table : allTables()) {
        // These two tables keep their rows and are reset by the UPDATE statements below.
        if (table.name != QStringLiteral("sync_context") && table.name != QStringLiteral("sync_hlc")) {
            statements.append(QStringLiteral("DELETE FROM ") + table.name);
        }
    }
    // The INSERT adds a sync_context row only if there is none, so the two updates after it always
    // have a row to act on.
    statements << QStringLiteral(
        "UPDATE sync_hlc SET server_seen_us = NULL, watermark = NULL, conflict_ack_seq = 0 WHERE id = 1")
               << QStringLiteral(
                      "INSERT INTO sync_context (is_syncing) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM sync_context)")
               << QStringLiteral("UPDATE sync_context SET is_readonly = 0")
               << QStringLiteral("UPDATE sync_context SET is_syncing = 0") << QStringLiteral("COMMIT")
               << QStringLiteral("PRAGMA foreign_keys = ON");
    for (auto _ : state) {
        state.PauseTiming();
        // Works on a path of its own, apart from the file that our side opens.
        file.restore(file.rawPath);
        sqlite3* db = nullptr;
        sqlite3_open(file.rawPath.toUtf8().constData(), &db);
        // The SELECT makes SQLite open the file and read the schema now; sqlite3_open alone puts
        // that off until the first statement, which would then fall into the timed part.
        exec(db, QStringLiteral("PRAGMA foreign_keys = ON; SELECT 1 FROM sync_hlc"));
        state.ResumeTiming();
        for (const QString& statement : statements) {
            exec(db, statement);
        }
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// Both sides run the same fixed 10 wipes, since every iteration costs an untimed restore of the
// whole file.
BENCHMARK(BM_WipeOurs)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WipeRaw)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace sorvantik
