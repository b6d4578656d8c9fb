// The class list of a busy teacher through ClassRepositoryImpl (decrypting five fields per row)
// next to a raw SELECT of the same rows, and a promotion of 8 classes with 30 pupils each.
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/connection/native.h"
#include "app/features/classes/data/class_repository_impl.h"
#include "packages/core/xy_pos.h"
#include "packages/crypto/tests/test_key.h"
#include "tests/support/wait_for.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace sorvantik {
namespace {

// Seeds the database with values encrypted by the same service the repository uses. Classes are
// added one by one through addClass; the pupils then go in as hand-written inserts in a single
// transaction.
struct Setup
{
    QTemporaryDir home;
    DatabaseHealth health;
    // The bench's own shared connection, as the root container holds it.
    ConnectionSlot slot;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(testKey());
    std::shared_ptr<ClassRepositoryImpl> classes;

    explicit Setup(int classCount, int pupilsPerClass)
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        database = std::make_shared<AppDatabase>(slot.connection(), health);
        database->armWrites();
        classes = std::make_shared<ClassRepositoryImpl>(database, encryption);
        for (int i = 0; i < classCount; ++i) {
            sorvantik::test::waitFor(classes->addClass(
                ClassDraft{QStringLiteral("Klasse %1").arg(i), QStringLiteral("Mathe"), QStringLiteral("24/25"),
                           QStringLiteral("noten_1_6"), QStringLiteral("fuenf_stufen"), 120}));
        }
        // The drafts carry no ids, so the classes are read back to get the ids that the pupil rows
        // refer to.
        const auto all = sorvantik::test::waitFor(classes->getClasses());
        auto fill = [&](DbScope& scope) -> QCoro::Task<void> {
            for (const SchoolClassEntity& schoolClass : all) {
                for (int p = 0; p < pupilsPerClass; ++p) {
                    // The id is drawn before the encryption because each field's crypto context
                    // holds it together with the column name. Decrypting a value later needs the
                    // same pair.
                    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                    auto field = [&](const char* name) {
                        return FieldCryptoContext{id, FieldId(QString::fromLatin1(name))};
                    };
                    co_await scope.insert(
                        QStringLiteral("INSERT INTO students (id, class_id, encrypted_first_name, encrypted_last_name, "
                                       "seat, updated_at) VALUES (?, ?, ?, ?, ?, 0)"),
                        sqlArgs(
                            id, schoolClass.id,
                            encryption->encryptField(QStringLiteral("Vorname"), field("students.encrypted_first_name")),
                            encryption->encryptField(QStringLiteral("Nachname"), field("students.encrypted_last_name")),
                            encryption->encryptField(XyPos(20, 20).toWire(), field("students.seat"))));
                }
            }
        };
        // With pupilsPerClass 0 the transaction runs without an insert. With 8 classes of 30 it
        // writes 240 pupils with three encrypted fields each, so 720 encryptions.
        sorvantik::test::waitFor(database->transaction(fill));
    }
    // The wait for close() ends while the repository still shares the database. The member
    // destructors then release the shared pointers, and the temporary folder, declared first, goes
    // last.
    ~Setup()
    {
        sorvantik::test::waitFor(database->close());
        slot.forget();
    }
};

void BM_GetClasses60(benchmark::State& state)
{
    Setup setup(60, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sorvantik::test::waitFor(setup.classes->getClasses()));
    }
}
BENCHMARK(BM_GetClasses60)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RawSelectOfClasses60(benchmark::State& state)
{
    // The same 60 classes as in BM_GetClasses60, but in a fresh folder; the raw connection is
    // opened only once Setup has filled the file.
    Setup setup(60, 0);
    sqlite3* raw = nullptr;
    sqlite3_open(databaseFilePath().toUtf8().constData(), &raw);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, "SELECT * FROM school_classes", -1, &statement, nullptr);
    for (auto _ : state) {
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Only column 1 is fetched as text and nothing is decrypted, so this gives a floor for
            // walking the rows, not an equal amount of work.
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
            ++rows;
        }
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(raw);
}
BENCHMARK(BM_RawSelectOfClasses60)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Promote8x30(benchmark::State& state)
{
    Setup setup(8, 30);
    // Read once, outside the timed loop: each iteration promotes the same eight original classes,
    // not ones that an earlier iteration created.
    const auto sources = sorvantik::test::waitFor(setup.classes->getClasses());
    for (auto _ : state) {
        PromotionPlan plan{QStringLiteral("25/26"), {}, PromotionOptions{true, true}};
        for (const SchoolClassEntity& source : sources) {
            plan.promotions.push_back(ClassPromotion{source, source.name, NewClass{QStringLiteral("25/26")}});
        }
        benchmark::DoNotOptimize(sorvantik::test::waitFor(setup.classes->promoteClasses(plan)));
    }
}
// A fixed count turns off the library's own search for an iteration count. All five promotions run
// on one database, each on top of what the previous ones wrote.
BENCHMARK(BM_Promote8x30)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace sorvantik
