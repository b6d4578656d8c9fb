/*
 * Checks how declared tables turn row structs into SQL and back. The database cases mostly share
 * one path: a row from outboxRow, or a companion holding a chosen subset of columns, goes in
 * through an insert, update or upsert helper, and outbox reads the table back for comparison as
 * whole structs. The helpers return tasks, so waitFor has to finish one before the next step
 * relies on it. The plain TEST cases work without a database and cover column metadata, text
 * forms, schema order, chunking, patches and the reading of SQLite error codes.
 */
#include "app/core/database/connection/sqlite_exception.h"
#include "app/core/database/field_patch_drift.h"
#include "app/core/database/in_chunks.h"
#include "app/core/database/schema_entities.h"
#include "app/core/database/sqlite_code.h"
#include "app/core/database/tables/sync_context_table.h"
#include "app/core/database/tables/sync_hlc_table.h"
#include "app/core/database/tables/sync_mutations_log_table.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/upsert.h"
#include "packages/schema/sql_values.h"

#include <QUuid>

using namespace sorvantik;
using namespace sorvantik::db;

namespace {

// Each column gets a value that is neither NULL nor its default, so one lost or swapped on the way
// shows in a comparison of whole rows. The record id follows the row id (m1 gives s-m1), which
// keeps two rows from being entries of the same record. The retry time is a whole second,
// 1700000300, because storage drops fractions and a finer value would not come back equal.
SyncMutationsLogData outboxRow(const QString& id)
{
    return SyncMutationsLogData{id,
                                QStringLiteral("students"),
                                QStringLiteral("s-") + id,
                                QStringLiteral("UPDATE"),
                                QStringLiteral("[\"seat\"]"),
                                1700000000123456,
                                7,
                                QStringLiteral("{\"seat\":[1,2]}"),
                                OutboxStatus::failed,
                                2,
                                Instant::fromEpochMicros(1700000300000000),
                                QStringLiteral("abgelehnt")};
}

class TableLayerTest : public test::DatabaseTest
{
protected:
    QList<SyncMutationsLogData> outbox(AppDatabase& db)
    {
        // The text stands where a condition goes; the 1 holds for all rows and only makes room for
        // the ORDER BY, which gives the comparisons a fixed row order.
        return test::waitFor(selectRows<SyncMutationsLogTable>(db, QStringLiteral("1 ORDER BY rowid")));
    }
};

}  // namespace

TEST_F(TableLayerTest, RowsRoundTripThroughTheirTables)
{
    AppDatabase& db = mainDatabase();
    const SyncMutationsLogData row = outboxRow(QStringLiteral("m1"));
    test::waitFor(insertRow<SyncMutationsLogTable>(db, row));
    EXPECT_EQ(outbox(db), QList<SyncMutationsLogData>{row});

    // The test has written to neither of these tables: the single row in each comes with the
    // database.
    const auto clock = test::waitFor(selectRows<SyncHlcTable>(db));
    ASSERT_EQ(clock.size(), 1);
    EXPECT_EQ(clock.first(), (SyncHlcData{1, 0, 0, 0, std::nullopt, 0, 0, std::nullopt, 0}));
    EXPECT_EQ(test::waitFor(selectRows<SyncContextTable>(db)), QList<SyncContextData>{SyncContextData{0}});
}

TEST_F(TableLayerTest, CompanionInsertFillsClientAndSqlDefaults)
{
    AppDatabase& db = mainDatabase();
    SyncMutationsLogCompanion entry;
    entry.set<&SyncMutationsLogData::entityTable>(QStringLiteral("students"))
        .set<&SyncMutationsLogData::recordId>(QStringLiteral("s1"))
        .set<&SyncMutationsLogData::operationType>(QStringLiteral("INSERT"))
        .set<&SyncMutationsLogData::changedFields>(QStringLiteral("*"))
        .set<&SyncMutationsLogData::captureWallUs>(qint64(5))
        .set<&SyncMutationsLogData::captureCounter>(qint64(0));
    test::waitFor(insertCompanion(db, entry));

    // value(0) yields a default-built row when the list is empty, so a lost insert fails the
    // expectations below instead of reading past the end.
    const SyncMutationsLogData stored = outbox(db).value(0);
    EXPECT_EQ(QUuid::fromString(stored.id).version(), QUuid::Random);
    // 32 hex digits and 4 hyphens; the form with braces would have 38 characters.
    EXPECT_EQ(stored.id.size(), 36);
    EXPECT_EQ(stored.status, OutboxStatus::pending);
    EXPECT_EQ(stored.retryCount, 0);
    EXPECT_EQ(stored.nextRetryAt, std::nullopt);
}

TEST_F(TableLayerTest, CompanionThatLeavesOutARequiredColumnIsRefusedBeforeSqlite)
{
    AppDatabase& db = mainDatabase();
    SyncMutationsLogCompanion entry;
    entry.set<&SyncMutationsLogData::recordId>(QStringLiteral("s1"))
        .set<&SyncMutationsLogData::lastError>(std::nullopt);
    // The argument true asks for the rules of an insert. recordId is set, and lastError counts as
    // given although it is null. id, status and retryCount are not reported because they can be
    // filled without the caller.
    EXPECT_EQ(entry.validateIntegrity(true),
              (QList<IntegrityProblem>{{"entityTable", IntegrityProblem::Kind::missing},
                                       {"operationType", IntegrityProblem::Kind::missing},
                                       {"changedFields", IntegrityProblem::Kind::missing},
                                       {"captureWallUs", IntegrityProblem::Kind::missing},
                                       {"captureCounter", IntegrityProblem::Kind::missing}}));
    // For an update an absent column just means it stays as it is, so nothing can be missing.
    EXPECT_TRUE(entry.validateIntegrity(false).isEmpty());
    try {
        test::waitFor(insertCompanion(db, entry));
        FAIL() << "not refused";
    } catch (const InvalidDataException& refused) {
        // Only the start is compared, since the companion has four more missing columns after
        // entityTable.
        EXPECT_TRUE(
            refused.message().startsWith(QStringLiteral("Ungültige Daten für sync_mutations_log: entityTable fehlt")));
    }
    EXPECT_TRUE(outbox(db).isEmpty());
}

TEST_F(TableLayerTest, UpdateThroughACompanionWritesOnlyItsPresentValues)
{
    AppDatabase& db = mainDatabase();
    test::waitFor(insertRow<SyncMutationsLogTable>(db, outboxRow(QStringLiteral("m1"))));
    SyncMutationsLogCompanion rearm;
    // A field set to nullopt is present and writes NULL; a field never set is absent and keeps its
    // stored value. That is why the two cleared columns have to be named here.
    rearm.set<&SyncMutationsLogData::status>(OutboxStatus::pending)
        .set<&SyncMutationsLogData::retryCount>(qint64(0))
        .set<&SyncMutationsLogData::nextRetryAt>(std::nullopt)
        .set<&SyncMutationsLogData::lastError>(std::nullopt);
    EXPECT_EQ(test::waitFor(updateCompanion(db, rearm, QStringLiteral("id = ?"), {QStringLiteral("m1")})), 1);

    SyncMutationsLogData expected = outboxRow(QStringLiteral("m1"));
    expected.status = OutboxStatus::pending;
    expected.retryCount = 0;
    expected.nextRetryAt = std::nullopt;
    expected.lastError = std::nullopt;
    EXPECT_EQ(outbox(db), QList<SyncMutationsLogData>{expected});
}

TEST_F(TableLayerTest, UpsertOverwritesEveryColumnIncludingNulls)
{
    AppDatabase& db = mainDatabase();
    test::waitFor(insertRow<SyncMutationsLogTable>(db, outboxRow(QStringLiteral("m1"))));
    SyncMutationsLogData cleared = outboxRow(QStringLiteral("m1"));
    cleared.lastError = std::nullopt;
    cleared.fieldCaptures = std::nullopt;
    test::waitFor(upsertRow<SyncMutationsLogTable>(db, cleared));

    QList<SqlStatement> batch;
    // upsertAll only appends statements to the list; nothing reaches the database until batch runs
    // them. m2 and m3 do not exist yet, so here the upsert acts as an insert.
    upsertAll<SyncMutationsLogTable>(batch, {outboxRow(QStringLiteral("m2")), outboxRow(QStringLiteral("m3"))});
    test::waitFor(db.batch(batch));

    EXPECT_EQ(outbox(db), (QList<SyncMutationsLogData>{cleared, outboxRow("m2"), outboxRow("m3")}));
}

TEST_F(TableLayerTest, UpsertDoesNotHandleAConflictOnAnotherUniqueIndex)
{
    AppDatabase& db = mainDatabase();
    test::waitFor(insertRow<SyncMutationsLogTable>(db, outboxRow(QStringLiteral("m1"))));
    // A second failed entry of the same record: uq_outbox_non_pending, not the primary key.
    SyncMutationsLogData second = outboxRow(QStringLiteral("m2"));
    // Table name and status already match, so sharing the record s-m1 is enough to make the rows
    // clash, while their ids still differ.
    second.recordId = outboxRow(QStringLiteral("m1")).recordId;
    try {
        test::waitFor(upsertRow<SyncMutationsLogTable>(db, second));
        FAIL() << "not refused";
    } catch (const SqliteException& error) {
        // 2067 is SQLite's code for a violated UNIQUE constraint, 19 + 8 * 256. A clash on the
        // primary key would be 1555, so the number also proves which kind of constraint refused
        // the row.
        EXPECT_EQ(error.extendedCode(), 2067);
        EXPECT_EQ(sqliteExtendedCode(error), 2067);
    }
}

TEST_F(TableLayerTest, InstantsAreStoredAtTheWholeSecondBelow)
{
    AppDatabase& db = mainDatabase();
    SyncMutationsLogData later = outboxRow(QStringLiteral("m1"));
    later.nextRetryAt = Instant::fromEpochMillis(1700000000999);
    SyncMutationsLogData early = outboxRow(QStringLiteral("m2"));
    early.entityTable = QStringLiteral("grades");
    // The negative time tells rounding down from cutting off: -1500 ms must become -2000, whereas
    // plain integer division would give -1000.
    early.nextRetryAt = Instant::fromEpochMillis(-1500);
    test::waitFor(insertRow<SyncMutationsLogTable>(db, later));
    test::waitFor(insertRow<SyncMutationsLogTable>(db, early));

    const auto rows = outbox(db);
    EXPECT_EQ(rows.at(0).nextRetryAt, Instant::fromEpochMillis(1700000000000));
    EXPECT_EQ(rows.at(1).nextRetryAt, Instant::fromEpochMillis(-2000));
}

TEST_F(TableLayerTest, AStatusThatNamesNoValueMakesTheRowUnreadable)
{
    AppDatabase& db = mainDatabase();
    test::waitFor(insertRow<SyncMutationsLogTable>(db, outboxRow(QStringLiteral("m1"))));
    // Raw SQL goes around the enum converter, which could not produce this text. Reading must then
    // throw rather than fall back to some status.
    test::waitFor(db.update(QStringLiteral("UPDATE sync_mutations_log SET status = 'verloren'")));
    EXPECT_THROW(outbox(db), StateError);
}

TEST_F(TableLayerTest, MapReadsPrefixedColumns)
{
    AppDatabase& db = mainDatabase();
    QStringList aliased;
    for (const QString& name : SyncHlcTable::columnNames()) {
        // The quotes make the dot part of the column's name, so the result has a column called
        // c.id. With the prefix c, map looks for exactly that; without it, map looks for id and
        // finds nothing.
        aliased.append(QStringLiteral("c.%1 AS \"c.%1\"").arg(name));
    }
    const SqlRows rows = test::waitFor(
        db.select(QStringLiteral("SELECT ") + aliased.join(QStringLiteral(", ")) + QStringLiteral(" FROM sync_hlc c")));
    EXPECT_EQ(SyncHlcTable::map(rows.first(), QStringLiteral("c")).id, 1);
    EXPECT_THROW(SyncHlcTable::map(rows.first()), StateError);
}

TEST(TableDeclarationTest, ColumnsKnowWhatAnInsertMustGive)
{
    QStringList required;
    for (const ColumnInfo& column : SyncMutationsLogTable::columns()) {
        if (column.requiredOnInsert) {
            required.append(column.name);
        }
    }
    // These are SQL column names, table_name for the field entityTable, whereas validateIntegrity
    // reports field names. Nullable columns and those with a default are left out.
    EXPECT_EQ(required, (QStringList{"table_name", "record_id", "operation_type", "changed_fields", "capture_wall_us",
                                     "capture_counter"}));
    EXPECT_FALSE(SyncHlcTable::columnsByName().value("id").requiredOnInsert);
    EXPECT_TRUE(SyncHlcTable::columnsByName().value("wall_us").requiredOnInsert);
    EXPECT_TRUE(SyncMutationsLogTable::columnsByName().value("status").hasConverter);
    EXPECT_TRUE(SyncContextTable::primaryKey().isEmpty());
}

TEST(TableDeclarationTest, TextFormsOfRowsAndCompanions)
{
    EXPECT_EQ(SyncHlcTable::toText(SyncHlcData{1, 2, 3, -4, std::nullopt, 5, 6, QStringLiteral("w"), 0}),
              "SyncHlcData(id: 1, wallUs: 2, counter: 3, offsetUs: -4, serverSeenUs: null, seenWallUs: 5, "
              "seenCounter: 6, watermark: w, conflictAckSeq: 0)");
    SyncMutationsLogCompanion companion;
    companion.set<&SyncMutationsLogData::status>(OutboxStatus::quarantined)
        .set<&SyncMutationsLogData::lastError>(std::nullopt);
    // Absent and null must stay distinguishable in the text, as they lead to different SQL. The
    // companion also lists rowid, which the row struct does not have.
    EXPECT_EQ(
        companion.toText(),
        "SyncMutationsLogCompanion(id: Value.absent(), entityTable: Value.absent(), recordId: Value.absent(), "
        "operationType: Value.absent(), changedFields: Value.absent(), captureWallUs: Value.absent(), "
        "captureCounter: Value.absent(), fieldCaptures: Value.absent(), status: Value(quarantined), "
        "retryCount: Value.absent(), nextRetryAt: Value.absent(), lastError: Value(null), rowid: Value.absent())");
    // Absent fields vanish here, while the null one stays as an explicit NULL to be written.
    EXPECT_EQ(companion.toColumns(),
              (ColumnValues{{"status", QStringLiteral("quarantined")}, {"last_error", nullptr}}));
}

TEST(TableDeclarationTest, ColumnMapsEqualityAndHash)
{
    const SyncMutationsLogData row = outboxRow(QStringLiteral("m1"));
    SyncMutationsLogData other = row;
    EXPECT_EQ(SyncMutationsLogTable::hash(row), SyncMutationsLogTable::hash(other));
    other.fieldCaptures = std::nullopt;
    EXPECT_NE(row, other);
    // Unequal rows may share a hash in general; for this fixed pair the test expects that the
    // changed field has an effect on it.
    EXPECT_NE(SyncMutationsLogTable::hash(row), SyncMutationsLogTable::hash(other));
    EXPECT_EQ(SyncMutationsLogTable::toColumns(other).size(), 12);
    // The flag leaves out columns that are null: fieldCaptures is the only one, so 12 becomes 11.
    EXPECT_EQ(SyncMutationsLogTable::toColumns(other, true).size(), 11);
    // Index 8 is status, counted from 0 in declaration order, and it already carries the text the
    // converter stores.
    EXPECT_EQ(SyncMutationsLogTable::toColumns(row).at(8),
              (std::pair<QString, SqlValue>{"status", QStringLiteral("failed")}));
}

TEST_F(TableLayerTest, TableObjectsCompareByAliasAndDatabase)
{
    AppDatabase& db = mainDatabase();
    AppDatabase& other = detachedDatabase(pathIn(QStringLiteral("other.sqlite")));
    const auto outboxTable = db.table<SyncMutationsLogTable>();
    EXPECT_EQ(outboxTable, db.table<SyncMutationsLogTable>());
    EXPECT_EQ(qHash(outboxTable), qHash(db.table<SyncMutationsLogTable>()));
    EXPECT_NE(outboxTable, other.table<SyncMutationsLogTable>());
    // An alias changes the name used in a query but not the table behind it; that difference alone
    // makes the objects unequal.
    const auto excluded = outboxTable.createAlias(QStringLiteral("excluded"));
    EXPECT_NE(outboxTable, excluded);
    EXPECT_EQ(excluded.aliasedName(), "excluded");
    EXPECT_EQ(excluded.entityName(), "sync_mutations_log");
}

TEST(SchemaEntityTest, EntitiesFollowTheirSchemaPositions)
{
    QStringList names;
    int last = 0;
    for (const SchemaEntity& entity : allSchemaEntities()) {
        // Strictly greater also rules out two entities with the same position.
        EXPECT_GT(entity.position, last);
        last = entity.position;
        names.append(entity.name);
    }
    EXPECT_TRUE(names.indexOf("sync_mutations_log") < names.indexOf("sync_context"));
    EXPECT_TRUE(names.indexOf("sync_context") < names.indexOf("sync_hlc"));
    EXPECT_EQ(allTables().size() + 1, allSchemaEntities().size());  // all but the view
    EXPECT_EQ(allIndexes().last().position, 27);
}

TEST(QueryHelperTest, InChunksOfFiveHundred)
{
    const auto sizes = [](const QList<int>& list) {
        QList<qsizetype> result;
        for (const auto chunk : inChunks(list)) {
            result.append(qsizetype(chunk.size()));
        }
        return result;
    };
    QList<int> many(1001);
    std::iota(many.begin(), many.end(), 0);
    // 1001 items leave a last chunk of one. Exactly 500 must give a single chunk with no empty one
    // after it, and an empty list gives no chunk at all.
    EXPECT_EQ(sizes(many), (QList<qsizetype>{500, 500, 1}));
    EXPECT_EQ(sizes(many.mid(0, 500)), QList<qsizetype>{500});
    EXPECT_TRUE(sizes({}).isEmpty());
    // The range is a temporary that is gone after this statement, so the iterator has to carry
    // what it needs itself; many still owns the elements. They equal their indexes, so the second
    // chunk starts with 500.
    auto it = inChunks(many).begin();
    ++it;
    EXPECT_EQ((*it).front(), 500);
}

TEST(QueryHelperTest, FieldPatchAsColumnValue)
{
    const auto encode = [](int seat) { return QStringLiteral("seat-%1").arg(seat); };
    // Three outcomes: keep gives an absent value and leaves the column alone, clear gives a
    // present null, set gives the encoded text.
    EXPECT_FALSE(toColumn(FieldPatch<int>::keep(), encode).present());
    EXPECT_EQ(toColumn(FieldPatch<int>::clear(), encode).value(), std::nullopt);
    EXPECT_EQ(toColumn(FieldPatch<int>::set(3), encode).value(), QStringLiteral("seat-3"));
}

TEST(QueryHelperTest, ExtendedCodeIsReadOnlyFromTheStartOfTheText)
{
    EXPECT_EQ(sqliteExtendedCode(SqliteException(2067, QStringLiteral("UNIQUE constraint failed: a.b"))), 2067);
    // For other exception types the code is parsed from the message, and only if it opens with
    // this form. A prefix, missing digits or a null pointer give no code.
    EXPECT_EQ(sqliteExtendedCode(std::runtime_error("SqliteException(787): FOREIGN KEY")), 787);
    EXPECT_EQ(sqliteExtendedCode(std::runtime_error("Fehler: SqliteException(2067): x")), std::nullopt);
    EXPECT_EQ(sqliteExtendedCode(std::runtime_error("SqliteException(): x")), std::nullopt);
    EXPECT_EQ(sqliteExtendedCode(std::exception_ptr()), std::nullopt);
}

TEST(QueryHelperTest, ConvertersAndConstraintValues)
{
    const CalendarDay leap = CalendarDay::of(2024, 2, 29);
    EXPECT_EQ(CalendarDateConverter::toSql(leap), SqlValue(QStringLiteral("2024-02-29")));
    EXPECT_EQ(CalendarDateConverter::fromSql(QStringLiteral("2024-02-29")), leap);
    EXPECT_THROW(CalendarDateConverter::fromSql(QStringLiteral("29.02.2024")), FormatException);
    EXPECT_EQ(EnumNameConverter<OutboxStatus>::fromSql(QStringLiteral("quarantined")), OutboxStatus::quarantined);
    // Each name becomes a quoted SQL literal, joined by commas, the form an IN list takes.
    EXPECT_EQ(sqlValues({QStringLiteral("homework_missing"), QStringLiteral("material_missing")}),
              "'homework_missing', 'material_missing'");
}
