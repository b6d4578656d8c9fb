// Backup and restore of a five-year database (8 classes of 30 pupils a year, 60 grades per pupil
// and year, every record's capture in the outbox cleared as after a synchronisation): our backup
// (VACUUM INTO in the write queue, through the service) and our restore (file checks, account
// probe, seeding, checkpointed swap) next to a raw sqlite3_backup copy of the same file. Peak
// memory: the process's maximum resident size after each case ("peak_rss_kb"); run one case per
// process (--benchmark_filter) to read it for that case alone.
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/core/services/backup/backup_file_check.h"
#include "app/core/services/backup/backup_probe.h"
#include "app/core/services/backup/backup_service.h"
#include "app/core/services/backup/database_file_swap.h"
#include "app/core/services/sync/restore_seeder.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/injection/container.h"
#include "tests/support/wait_for.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace sorvantik {
namespace {

// Together 5 * 8 = 40 classes, 40 * 30 = 1200 pupils and 1200 * 60 = 72000 grades.
constexpr int kYears = 5;
constexpr int kClasses = 8;
constexpr int kPupils = 30;
constexpr int kGrades = 60;

// Shared by the filling of the file and by the cipher given to probeBackup, which has to read
// fields encrypted with it.
const QByteArray kKey(32, '\x11');

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports this in kilobytes, so it goes into the counter unscaled. It is a high-water
    // mark that never falls and includes the filling done by fiveYears in the same process.
    return usage.ru_maxrss;
}

// Stands in for the file dialog: writeAndDeliver runs the service's writer on a path in a
// temporary folder and reports done, while the other ways of delivery do nothing.
class NoDialogDelivery final : public FileDelivery
{
public:
    QCoro::Task<DeliveryResult> deliverBytes(ShareAnchor, QByteArray, QString, QString, QString) override
    {
        co_return DeliveryResult::unsupported;
    }
    QCoro::Task<DeliveryResult> writeAndDeliver(ShareAnchor, QString fileName, QString, QString,
                                                WriteCallback write) override
    {
        const QString path = QDir(folder.path()).filePath(fileName);
        // The previous iteration may have left a file of the same name, and VACUUM INTO refuses a
        // target that already has content.
        QFile::remove(path);
        co_await write(path);
        co_return DeliveryResult::done;
    }
    QCoro::Task<void> discardDeliveries() override { co_return; }
    QCoro::Task<void> discardStalePicks() override { co_return; }
    InterruptedSaves takeInterruptedSaves() override { return {}; }
    QCoro::Task<LeftVersionOutcome> saveLeftVersion(LeftSave) override { co_return LeftVersionGone{}; }
    Stream<LeftSave> leftSaves() override { return {}; }
    Stream<QString> supersededLeftSaves() override { return {}; }
    QTemporaryDir folder;

protected:
    QCoro::Task<bool> pickFile(QStringList, QString, QStringList, PickAction) override { co_return false; }
};

// The five years in a file of the current schema, written through our layer (the capture triggers
// run); the live file is made anew from it before every restore.
struct FiveYearFile
{
    // Holds the live file's directory as well as both copies; the directory is deleted with this
    // object.
    QTemporaryDir home;
    // The state that renewLive puts back as the live file.
    QString templatePath;
    // The input of both restore cases; it is only read.
    QString backupPath;

    FiveYearFile()
    {
        // Set before anything asks for databaseFilePath(): on Linux this variable is the base of
        // the user's data directory, and renewLive deletes files at that path.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        templatePath = QDir(home.path()).filePath(QStringLiteral("vorlage.sqlite"));
        backupPath = QDir(home.path()).filePath(QStringLiteral("backup.sqlite"));
        DatabaseHealth health;
        ConnectionSlot slot;
        AppDatabase db(slot.connection(), health);
        db.armWrites();
        const DataEncryptionService cipher(kKey);
        QList<QList<SqlValue>> classes;
        QList<QList<SqlValue>> pupils;
        QList<QList<SqlValue>> grades;
        for (int y = 0; y < kYears; ++y) {
            // Gives "21/22" for the first year and "25/26" for the last.
            const QString year = QStringLiteral("%1/%2").arg(21 + y).arg(22 + y);
            for (int c = 0; c < kClasses; ++c) {
                // Ids are built from the counters, each from its parent's: class "y0c0", pupil
                // "y0c0p0", grade "y0c0p0g0". That keeps them unique without a lookup.
                const QString cls = QStringLiteral("y%1c%2").arg(y).arg(c);
                // The encryption context names the row's id, the table and the column, so each
                // value is encrypted for exactly the place it is stored in.
                auto field = [&](const char* column, const QString& value) {
                    return SqlValue(
                        cipher.encryptField(value, FieldCryptoContext{cls, FieldId(QStringLiteral("school_classes"),
                                                                                   QString::fromLatin1(column))}));
                };
                classes.append({cls, field("encrypted_name", QStringLiteral("Klasse")), year,
                                field("exam_grading_system", QStringLiteral("de_1_6")),
                                field("participation_system", QStringLiteral("de_1_6"))});
                for (int p = 0; p < kPupils; ++p) {
                    const QString pupil = QStringLiteral("%1p%2").arg(cls).arg(p);
                    pupils.append({pupil, cls});
                    for (int g = 0; g < kGrades; ++g) {
                        // Grades lie four days apart from 1 September on; the last, g = 59, falls
                        // 236 days later, on 25 April of the following year, and so stays within
                        // the school year.
                        grades.append({QStringLiteral("%1g%2").arg(pupil).arg(g), pupil,
                                       QDate(2021 + y, 9, 1).addDays(g * 4).toString(Qt::ISODate)});
                    }
                }
            }
        }
        // Inserts parents before the rows that refer to them. The lambda is a coroutine that
        // reaches the three lists by reference, so it and the lists must live until waitFor has
        // returned.
        auto fill = [&](DbScope& scope) -> QCoro::Task<void> {
            co_await scope.batchRows(
                SqlStatement(StatementKind::insert,
                             QStringLiteral("INSERT INTO school_classes (id, encrypted_name, school_year, "
                                            "semester1_oral_weight, semester2_oral_weight, semester1_weight, "
                                            "exam_grading_system, participation_system, color_index, updated_at) "
                                            "VALUES (?, ?, ?, 50, 40, 50, ?, ?, 3, 1700000000)")),
                classes);
            // Names here and values in the grades are constant text; just the class fields went
            // through the cipher.
            co_await scope.batchRows(
                SqlStatement(StatementKind::insert,
                             QStringLiteral("INSERT INTO students (id, class_id, encrypted_first_name, "
                                            "encrypted_last_name, updated_at) VALUES (?, ?, 'enc:vorname', "
                                            "'enc:nachname', 1700000000)")),
                pupils);
            co_await scope.batchRows(
                SqlStatement(StatementKind::insert,
                             QStringLiteral("INSERT INTO grades (id, student_id, date, encrypted_value, "
                                            "grading_system_id, updated_at) VALUES (?, ?, ?, 'enc:note', 'de_1_6', "
                                            "1700000000)")),
                grades);
            // Comes last and in the same transaction, so that the entries the inserts have
            // triggered are removed too.
            co_await scope.execute(QStringLiteral("DELETE FROM sync_mutations_log"));
        };
        test::waitFor(db.transaction(fill));
        // Closed before copying, because only the main file is copied and rows still in a
        // write-ahead log would be missing from both copies.
        test::waitFor(db.close());
        QFile::copy(databaseFilePath(), templatePath);
        QFile::copy(databaseFilePath(), backupPath);
    }

    void renewLive() const
    {
        // QFile::copy does not overwrite, so the old database has to go first. A log or journal
        // left beside it would belong to the former file, and a leftover ".incoming" would block
        // the copy in BM_Restore_ours. Endings without a file are simply passed over.
        for (const char* ending : {"", "-wal", "-shm", "-journal", ".incoming"}) {
            QFile::remove(databaseFilePath() + QLatin1String(ending));
        }
        QFile::copy(templatePath, databaseFilePath());
    }
};

const FiveYearFile& fiveYears()
{
    // Built on the first call and kept until the process ends; the library may run a case function
    // several times to settle its iteration count, and the filling is not repeated for that.
    static const FiveYearFile file;
    return file;
}

void BM_Backup_ours(benchmark::State& state)
{
    const FiveYearFile& file = fiveYears();
    // Once is enough, as a backup leaves the live data as it is.
    file.renewLive();
    Container root;
    // Health and slot are declared ahead of the database built on them, so they are destroyed
    // after it.
    DatabaseHealth health;
    ConnectionSlot slot;
    auto database = std::shared_ptr<AppDatabase>(new AppDatabase(slot.connection(), health));
    database->armWrites();
    auto service = std::make_shared<BackupService>(root, database, std::make_shared<NoDialogDelivery>(),
                                                   std::make_shared<SystemClock>());
    for (auto _ : state) {
        if (test::waitFor(service->exportDatabase(ShareAnchor{})) != BackupResult::done) {
            state.SkipWithError("backup failed");
        }
    }
    test::waitFor(database->close());
    state.counters["peak_rss_kb"] = double(peakRssKb());
}

void BM_Backup_raw(benchmark::State& state)
{
    const FiveYearFile& file = fiveYears();
    file.renewLive();
    const QString target = QDir(file.home.path()).filePath(QStringLiteral("roh.sqlite"));
    for (auto _ : state) {
        // Each iteration writes into a new file, as the service's backup does.
        QFile::remove(target);
        sqlite3* from = nullptr;
        sqlite3* to = nullptr;
        sqlite3_open_v2(databaseFilePath().toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(target.toUtf8().constData(), &to);
        sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
        // A page count of -1 copies the whole database in a single step.
        sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
        sqlite3_close(to);
        sqlite3_close(from);
    }
    state.counters["peak_rss_kb"] = double(peakRssKb());
}

// Everything of a restore but the session: checks, probe, seeding, swap.
void BM_Restore_ours(benchmark::State& state)
{
    const FiveYearFile& file = fiveYears();
    const DataEncryptionService cipher(kKey);
    // Beside the live file and under an ending that renewLive clears, so each iteration finds the
    // name free.
    const QString incoming = databaseFilePath() + QStringLiteral(".incoming");
    for (auto _ : state) {
        // Resetting the file and opening the database are left out of the time; a restore starts
        // from an app whose database is already open. Health, slot and database are made anew each
        // time, since the swap at the end replaces the file beneath them.
        state.PauseTiming();
        file.renewLive();
        DatabaseHealth health;
        ConnectionSlot slot;
        AppDatabase live(slot.connection(), health);
        live.armWrites();
        test::waitFor(live.ensureOpen());
        state.ResumeTiming();
        const SchemaRows expected = test::waitFor(currentSchemaRows());
        // A result that tests true is an objection to the file, not an approval.
        if (test::waitFor(checkBackupFile(file.backupPath, expected))) {
            state.SkipWithError("not a backup");
            break;
        }
        QFile::copy(file.backupPath, incoming);
        // Taken from the live database while its file is still in place; the seeder then applies
        // it to the copy that will replace it.
        const DeviceClock clock = test::waitFor(readDeviceClock(live));
        {
            auto copy = AppDatabase::detached(incoming);
            if (test::waitFor(probeBackup(*copy, cipher)) != BackupProbe::verified) {
                state.SkipWithError("probe failed");
            }
            const RestoreSeeder seeder;
            test::waitFor(seeder.seed(*copy, clock));
            // The connection to the copy is closed, and its object gone with the block, before the
            // next steps handle the file by its path.
            test::waitFor(copy->close());
        }
        settleIncomingCopy(incoming);
        test::waitFor(replaceDatabaseFile(live, slot, incoming, databaseFilePath()));
    }
    state.counters["peak_rss_kb"] = double(peakRssKb());
}

// The lower bound to compare with: the pages of the backup go straight over the live file, with no
// checks, probe or seeding.
void BM_Restore_raw(benchmark::State& state)
{
    const FiveYearFile& file = fiveYears();
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the target back untimed, so that each iteration overwrites the same starting state.
        file.renewLive();
        state.ResumeTiming();
        sqlite3* from = nullptr;
        sqlite3* to = nullptr;
        sqlite3_open_v2(file.backupPath.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(databaseFilePath().toUtf8().constData(), &to);
        sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
        sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
        sqlite3_close(to);
        sqlite3_close(from);
    }
    state.counters["peak_rss_kb"] = double(peakRssKb());
}

// Without a filter the cases run in this order; as peak memory never falls within a process, a
// later case cannot report less than an earlier one.
BENCHMARK(BM_Backup_raw)->Name("Backup/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backup_ours)->Name("Backup/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore_raw)->Name("Restore/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore_ours)->Name("Restore/ours")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorvantik
