/*
 * Holds the table bindings of the registry to the sync contract. The plain tests compare names,
 * order, columns and refusals without a database; the fixture test writes sample records through
 * the bindings and reads them back. The loops run over the contract and the samples themselves, so
 * a table added there is checked without a change here.
 */
#include "app/core/database/tables/local_prefs_table.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/tables/tests/synced_table_dispatch.h"
#include "app/core/services/sync/sync_table_registry.h"
#include "packages/schema/sync_record_type_error.h"
#include "packages/sync/sync_contract.h"
#include "packages/sync/table_order.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// Keeps the order of the bindings, so comparing two lists checks the order as well as the members.
QStringList names(const SyncTableBindings& bindings)
{
    QStringList list;
    for (const auto& binding : bindings) {
        list.append(binding->syncTable().name);
    }
    return list;
}

// Adds the database for the one test that needs it. The suite name differs from that of the plain
// tests because GoogleTest does not allow TEST and TEST_F to share a suite.
class SyncTableRegistryTest : public test::DatabaseTest
{
};

}  // namespace

TEST(SyncTableRegistry, BindsEveryContractTableInBothOrders)
{
    QStringList contract;
    for (const SyncTable& table : syncContract()) {
        contract.append(table.name);
    }
    QStringList ordered;
    for (const SyncTable& table : topologicalOrder()) {
        ordered.append(table.name);
    }
    EXPECT_EQ(names(kSyncTableSpecs()), contract);
    EXPECT_EQ(names(kSyncTableSpecsInOrder()), ordered);
    for (const SyncTable& table : syncContract()) {
        const SyncTableBinding& binding = kSyncTableSpecByName().at(table.name);
        EXPECT_EQ(binding.syncTable(), table);
        EXPECT_EQ(binding.entityName(), table.name);
    }
    try {
        // at() answers an unknown name with an exception, while find() below answers it with a
        // null pointer. FAIL() leaves the test if nothing was thrown.
        kSyncTableSpecByName().at(QStringLiteral("local_prefs"));
        FAIL() << "accepted";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.argumentName(), QStringLiteral("table"));
        EXPECT_EQ(e.message(), QStringLiteral("Keine Sync-Tabelle dieses Namens (Vertrags-Drift?)"));
    }
    EXPECT_EQ(kSyncTableSpecByName().find(QStringLiteral("sync_hlc")), nullptr);
}

// A column the contract names but the schema lacks would silently never merge, encrypt or cascade.
TEST(SyncTableRegistry, EveryColumnTheContractNamesExistsInTheSchema)
{
    for (const SyncTable& table : syncContract()) {
        const auto& columns = kSyncTableSpecByName().at(table.name).columnsByName();
        QStringList named{table.primaryKey};
        for (const Reference& reference : table.references) {
            named.append(reference.column);
            // The target of a reference must be bound too, and its own primary key must be a
            // column there; at() throws if the table has no binding.
            EXPECT_TRUE(kSyncTableSpecByName()
                            .at(reference.table)
                            .columnsByName()
                            .contains(kSyncTableByName().find(reference.table)->primaryKey));
        }
        for (const QStringList& group : table.mergeGroups) {
            // A merge group is itself a list of columns, and append() adds all of its members.
            named.append(group);
        }
        for (const Tier2Field& field : table.tier2Fields) {
            named.append(field.column);
        }
        for (const FieldId& field : table.encryptedFields) {
            // An encrypted field is written as table.column. For school_classes.school_year the
            // table name has 14 characters, so the cut at 15 skips the dot and leaves school_year;
            // without the prefix check the cut could fall anywhere.
            ASSERT_TRUE(field.text().startsWith(table.name + u'.'));
            named.append(field.text().mid(table.name.size() + 1));
        }
        for (const QString& column : named) {
            EXPECT_TRUE(columns.contains(column)) << qPrintable(table.name + u'.' + column);
        }
    }
}

TEST(SyncTableRegistry, ABindingOfAForeignTableIsRefused)
{
    try {
        // The temporary exists for its constructor alone, which must throw. The argument name
        // tableName tells this refusal from the one of at(), which reports table.
        BoundSyncTable<db::LocalPrefsTable>(SyncTableSpec<db::LocalPrefsTable>(
            [](const AppDatabase& database) { return database.table<db::LocalPrefsTable>(); }, nullptr,
            QStringLiteral("local_prefs"), nullptr));
        FAIL() << "accepted";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.argumentName(), QStringLiteral("tableName"));
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Keine Tabelle dieses Namens im Sync-Vertrag")));
    }
}

TEST_F(SyncTableRegistryTest, RecordsWrittenThroughTheBindingsReadBackUnchanged)
{
    AppDatabase& database = mainDatabase();
    QList<SqlStatement> batch;
    for (const test::SyncSample& sample : test::syncSamples()) {
        const SyncTableBinding& binding = kSyncTableSpecByName().at(QString::fromLatin1(sample.table));
        batch.append(binding.upsert(test::parseRecord(sample.record)));
    }
    // batch is captured by reference, and waitFor() holds this frame until the write has finished.
    test::waitFor(database.runWithoutOutbox([&](DbScope& scope) { return scope.batch(batch); }));

    for (const test::SyncSample& sample : test::syncSamples()) {
        const SyncTableBinding& binding = kSyncTableSpecByName().at(QString::fromLatin1(sample.table));
        const QString key = binding.pkColumn(database).name;
        // SQL cannot bind identifiers as parameters, so the table and key column are joined into
        // the text and only the key value is bound.
        const SqlRows rows =
            test::waitFor(database.select(QStringLiteral("SELECT * FROM ") + binding.entityName()
                                              + QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?"),
                                          test::keyOf(sample)));
        ASSERT_EQ(rows.size(), 1) << sample.table;
        EXPECT_EQ(binding.jsonOf(rows.at(0)), test::parseRecord(sample.record)) << sample.table;
    }

    // The second sample has to be a student record, since the students binding reads it below; a
    // new order of the samples would break this part.
    SyncRecordJson broken = test::parseRecord(test::syncSamples().at(1).record);
    broken.erase("class_id");
    const SyncTableBinding& students = kSyncTableSpecByName().at(QStringLiteral("students"));
    EXPECT_THROW(students.upsert(broken), SyncRecordTypeError);
    QList<SqlStatement> chunk;
    // The first record is valid and the second is not. The chunk must stay empty, so a failure
    // leaves no statement of the valid record behind.
    EXPECT_THROW(students.upsertChunk(chunk, {test::parseRecord(test::syncSamples().at(1).record), broken}),
                 SyncRecordTypeError);
    EXPECT_TRUE(chunk.isEmpty());
}
