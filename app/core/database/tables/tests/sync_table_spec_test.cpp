/*
 * Checks the list of synchronised tables and the per-table adapter that turns sync records into
 * SQL and back. A SyncTableSpec is built from a table accessor, a JSON reader, a contract name and
 * a JSON writer. In the write test, records go through upsertChunk into a statement batch, the
 * batch goes into the test database, and the stored rows come back through mapAll and jsonOf to be
 * compared with the input. Refusals are checked too: a name outside the contract, a key column
 * that is not text, and a malformed record.
 */
#include "app/core/database/tables/local_prefs_table.h"
#include "app/core/database/tables/sync_tables.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/tables/tests/synced_records.h"
#include "packages/schema/sync_extensions.h"
#include "packages/schema/sync_record_type_error.h"

using namespace sorvantik;
using test::parseRecord;

namespace {

class SyncTableSpecTest : public test::DatabaseTest
{
};

SyncTableSpec<db::StudentsTable> studentsSpec()
{
    return SyncTableSpec<db::StudentsTable>([](const AppDatabase& db) { return db.table<db::StudentsTable>(); },
                                            &StudentSync::fromSyncJson, QStringLiteral("students"),
                                            &StudentSync::toSyncJson);
}

// Starts from the complete student sample and replaces only id and seat, so the record keeps the
// class_id and every other field the reader needs. An absent seat becomes an explicit JSON null
// with the field still present, which is different from erasing the field as the malformed record
// below does.
SyncRecordJson student(const char* id, std::optional<QString> seat)
{
    SyncRecordJson record = parseRecord(test::syncSamples().at(1).record);
    record["id"] = id;
    record["seat"] = seat ? SyncRecordJson(seat->toStdString()) : SyncRecordJson(nullptr);
    return record;
}

// A table whose key is an integer: synchronisation cannot address its rows.
struct CounterRow
{
    qint64 id;
    QString label;
    friend bool operator==(const CounterRow&, const CounterRow&) = default;
};
// The key column is called id, as the contract expects for timegrid_units, so the name lookup
// succeeds and the column's integer type is what gets refused.
struct CounterTable : TableDefinition<CounterTable, CounterRow>
{
    static constexpr std::string_view sqlName = "counters";
    static constexpr std::string_view rowName = "CounterRow";
    static constexpr auto columnList =
        std::tuple(column<&CounterRow::id>("id", "id"), column<&CounterRow::label>("label", "label"));
    static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};
};

}  // namespace

TEST(SyncedTables, TheRegistriesHoldTheSeventeenContractTablesInContractOrder)
{
    const QStringList expected{"school_classes",
                               "students",
                               "grades",
                               "grade_overrides",
                               "schedules",
                               "holidays",
                               "school_years",
                               "room_elements",
                               "checklists",
                               "checklist_states",
                               "app_settings",
                               "assessments",
                               "untis_lessons",
                               "student_events",
                               "timegrid_units",
                               "web_untis_mappings",
                               "daily_student_statuses"};
    EXPECT_EQ(syncRelevantTables(), expected);
    QStringList byName;
    // Walking the registry checks its iteration order, and looking each name up again checks that
    // find() leads to an entry with the right key column: key for app_settings, id for the other
    // sixteen.
    for (const SyncTable& table : kSyncTableByName()) {
        byName.append(table.name);
        EXPECT_EQ(kSyncTableByName().find(table.name)->primaryKey,
                  table.name == QLatin1String("app_settings") ? QStringLiteral("key") : QStringLiteral("id"));
    }
    EXPECT_EQ(byName, expected);
    // Tables that stay on the device must yield nullptr here, because a caller tells by this
    // result that a table is not synchronised.
    EXPECT_EQ(kSyncTableByName().find(QStringLiteral("local_prefs")), nullptr);
    EXPECT_EQ(kSyncTableByName().find(QStringLiteral("sync_mutations_log")), nullptr);
}

TEST(SyncTableSpec, ATableOutsideTheContractIsRefused)
{
    try {
        // The name is checked by the constructor itself. No JSON function is called on the way, so
        // nullptr will do for both.
        SyncTableSpec<db::LocalPrefsTable>([](const AppDatabase& db) { return db.table<db::LocalPrefsTable>(); },
                                           nullptr, QStringLiteral("local_prefs"), nullptr);
        FAIL() << "accepted";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.argumentName(), QStringLiteral("tableName"));
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Keine Tabelle dieses Namens im Sync-Vertrag")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("local_prefs")));
    }
}

TEST_F(SyncTableSpecTest, PrimaryKeyColumnIsTheContractsTextColumn)
{
    AppDatabase& db = mainDatabase();
    EXPECT_EQ(studentsSpec().pkColumn(db).name, QStringLiteral("id"));
    const SyncTableSpec<db::AppSettingsTable> settings(
        [](const AppDatabase& d) { return d.table<db::AppSettingsTable>(); }, &AppSettingSync::fromSyncJson,
        QStringLiteral("app_settings"), &AppSettingSync::toSyncJson);
    EXPECT_EQ(settings.pkColumn(db).name, QStringLiteral("key"));

    // timegrid_units is a valid contract name, so construction succeeds although the declaration
    // belongs to another table. The mismatch only shows when pkColumn looks at the column, and the
    // message names the contract table, not counters.
    const SyncTableSpec<CounterTable> counters([](const AppDatabase& d) { return d.table<CounterTable>(); }, nullptr,
                                               QStringLiteral("timegrid_units"), nullptr);
    try {
        counters.pkColumn(db);
        FAIL() << "accepted";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("timegrid_units.id ist keine Text-Spalte. Der Sync adressiert Zeilen über "
                                 "Text-Kennungen."));
    }
}

TEST_F(SyncTableSpecTest, UpsertChunkAddsWholeRowUpsertsOrNothingWhenARecordIsMalformed)
{
    AppDatabase& db = mainDatabase();
    auto seed = [](DbScope& scope) { return test::insertSamples(scope); };
    test::waitFor(db.runWithoutOutbox(seed));
    const auto spec = studentsSpec();

    QList<SqlStatement> batch;
    SyncRecordJson broken = student("s4", "enc:4");
    broken.erase("class_id");
    // The malformed record comes last on purpose. If statements were appended while records are
    // still being read, the two good ones would already be in the batch when the third throws. The
    // empty batch below shows that the caller can go on using it after the failure.
    EXPECT_THROW(spec.upsertChunk(batch, {student("s2", "enc:2"), student("s3", std::nullopt), broken}),
                 SyncRecordTypeError);
    EXPECT_TRUE(batch.isEmpty());

    // s1 exists with a seat: the upsert overwrites every column, so its seat becomes NULL.
    spec.upsertChunk(batch, {student("s1", std::nullopt), student("s2", "enc:2")});
    ASSERT_EQ(batch.size(), 2);
    test::waitFor(db.batch(batch));
    // Sorting by id fixes the positions: s1 is row 0 and s2 is row 1. Two rows in total also show
    // that s1 was updated in place and not added a second time.
    const SqlRows rows = test::waitFor(db.select(QStringLiteral("SELECT * FROM students ORDER BY id")));
    const auto stored = db::StudentsTable::mapAll(rows);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(spec.jsonOf(stored.at(0)), student("s1", std::nullopt));
    EXPECT_EQ(spec.jsonOf(stored.at(1)), student("s2", "enc:2"));
}
