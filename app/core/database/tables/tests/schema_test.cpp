/*
 * Checks what opening a database does, depending on what the file already holds. A missing file
 * gets the full schema, version 17 is opened as it is, and 16 or 18 is refused with
 * SchemaWallError. Version 0 is rebuilt or refused, depending on its contents. Tests prepare the
 * file through a raw connection, let the app open it with its first statement or ensureOpen, then
 * look at the file raw again. Between two openings of the main path they call close and then
 * forgetSharedConnection, so that mainDatabase starts afresh.
 */
#include "app/core/database/schema_entities.h"
#include "app/core/database/schema_wall_error.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/tables/tests/schema_conformance_expected.h"
#include "app/core/database/tables/tests/schema_dump.h"
#include "app/core/database/watch/watch_guard.h"
#include "tests/support/wait_until.h"

#include <QSignalSpy>

using namespace sorvantik;

namespace {

// Adds two helpers to the fixture: one shapes the file before the app sees it, the other turns the
// outcome of opening into text that can be compared. prepareMainFile has to run before the first
// statement on mainDatabase, since that statement triggers the opening.
class SchemaTest : public test::DatabaseTest
{
protected:
    // A file at the main path with the given user_version and statements.
    void prepareMainFile(qint64 userVersion, const QStringList& statements = {})
    {
        test::RawDb raw(mainPath());
        for (const QString& sql : statements) {
            raw.exec(sql);
        }
        raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion));
    }

    // The error of the first statement, as text ("" when it succeeded).
    static QString openingError(AppDatabase& db)
    {
        try {
            // The query itself is irrelevant: it reads no table, so it succeeds on any file that
            // opens, and an error here comes from the opening.
            test::waitFor(db.select(QStringLiteral("SELECT 1")));
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }
};

}  // namespace

TEST_F(SchemaTest, NewFileGetsTheSchemaItsSeedRowsAndTheHeaderValues)
{
    AppDatabase& db = mainDatabase();
    // This has to be asked before the first statement. Obtaining mainDatabase alone creates no
    // file, and the select below does.
    EXPECT_FALSE(test::waitFor(localDatabaseExists()));
    // Foreign key enforcement is a setting of the connection, not of the file, so it is read
    // through the app's own database. A raw connection would report its own value.
    const SqlRow pragmas =
        test::waitFor(db.select(QStringLiteral("SELECT (SELECT user_version FROM pragma_user_version) AS v, (SELECT "
                                               "application_id FROM pragma_application_id) AS a, "
                                               "(SELECT foreign_keys FROM pragma_foreign_keys) AS f")))
            .first();
    EXPECT_EQ(pragmas.integer("v"), 17);
    EXPECT_EQ(pragmas.integer("a"), 1398166603);
    EXPECT_EQ(pragmas.integer("f"), 1);
    EXPECT_TRUE(test::waitFor(localDatabaseExists()));

    test::RawDb raw(mainPath());
    // In SQL, joining text with NULL gives NULL for the whole expression. The nullable columns
    // therefore go through ifnull, which keeps the seed row readable as one string.
    EXPECT_EQ(raw.texts("SELECT id || ',' || wall_us || ',' || counter || ',' || offset_us || ',' || "
                        "ifnull(server_seen_us, 'NULL') || ',' || seen_wall_us || ',' || seen_counter || ',' || "
                        "ifnull(watermark, 'NULL') || ',' || conflict_ack_seq FROM sync_hlc"),
              QStringList{"1,0,0,0,NULL,0,0,NULL,0"});
    EXPECT_EQ(raw.texts("SELECT is_syncing || ',' || is_readonly FROM sync_context"), QStringList{"0,0"});

    // Every declared entity, in schema order, as the expected schema describes it.
    QStringList created;
    for (const SchemaEntity& entity : allSchemaEntities()) {
        created.append(entity.name);
    }
    // The rowid order of sqlite_master is the creation order here, as nothing has been dropped
    // from this new file. The comparison thus checks the sequence of tables and views as well as
    // their names. Indexes and triggers are left out by the type filter.
    EXPECT_EQ(raw.texts("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY rowid"), created);
    const QString dump = test::schemaDump(mainPath());
    const QString expected = QString::fromUtf8(test::kExpectedSchema);
    for (const SchemaEntity& entity : allSchemaEntities()) {
        const QString header = QStringLiteral("table ") + entity.name;
        EXPECT_EQ(test::entityBlock(dump, header), test::entityBlock(expected, header));
    }
    // The index is partial: it allows one row per table_name and record_id among those that are
    // not pending, while several pending rows for the same record may coexist.
    EXPECT_TRUE(dump.contains("unique index uq_outbox_non_pending ON sync_mutations_log (table_name, record_id) "
                              "WHERE status != 'pending'\n"));
}

// A file already at version 17 must not go through creation again. The test damages three things
// and expects just one of them to be repaired on reopening.
TEST_F(SchemaTest, CurrentFileRunsOnlyBeforeOpen)
{
    {
        AppDatabase& first = mainDatabase();
        test::waitFor(first.ensureOpen());
        test::waitFor(first.close());
    }
    // Without this the later mainDatabase call could not stand for a fresh start of the app on an
    // existing file.
    forgetSharedConnection();
    {
        test::RawDb raw(mainPath());
        raw.exec("UPDATE sync_context SET is_syncing = 1");
        raw.exec("DROP INDEX uq_outbox_non_pending");
        raw.exec("PRAGMA application_id = 42");
    }
    AppDatabase& db = mainDatabase();
    // The flag was left at 1, as after a sync that never finished. Opening sets it back to 0,
    // which is the step that runs on each opening and not just at creation.
    EXPECT_EQ(
        test::waitFor(db.select(QStringLiteral("SELECT is_syncing FROM sync_context"))).first().integer("is_syncing"),
        0);
    test::RawDb raw(mainPath());
    // The dropped index stays missing and the application id stays 42, which shows that neither
    // the schema nor the header values were written again.
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sqlite_master WHERE name = 'uq_outbox_non_pending'"), 0);
    EXPECT_EQ(raw.integer("PRAGMA application_id"), 42);
}

// Takes one version below 17 and one above. Both get the same error, whose text names the version
// found in the file.
TEST_F(SchemaTest, OtherVersionsMeetTheSchemaWallAndMarkTheHealth)
{
    for (const qint64 stored : {16, 18}) {
        SCOPED_TRACE(stored);
        // The second round reuses the file of the first, so this CREATE TABLE works only because
        // the round before ended by dropping students.
        prepareMainFile(stored, {QStringLiteral("CREATE TABLE students (id TEXT)"),
                                 QStringLiteral("INSERT INTO students VALUES ('s1')")});
        // The reset comes before the spy is attached. In the second round the fault from the first
        // is still set, and clearing it would otherwise count as a change.
        m_health.resetForNewInstance();
        QSignalSpy changes(&m_health, &DatabaseHealth::faultChanged);
        AppDatabase& db = mainDatabase();

        const QString expected =
            QStringLiteral("Kein Upgrade-Pfad: Diese App-Version beginnt bei Schema v17. Vorhandene "
                           "Datenbank von v%1 gefunden – lokale Daten zurücksetzen und neu "
                           "synchronisieren.")
                .arg(stored);
        EXPECT_EQ(openingError(db), expected);
        EXPECT_EQ(m_health.fault(), LocalDbFault::schemaMismatch);
        EXPECT_EQ(changes.count(), 1);
        // A failed opening stays failed; the file is left as it was.
        EXPECT_THROW(test::waitFor(db.select(QStringLiteral("SELECT 1"))), SchemaWallError);
        // The repeated failure raises the same error but marks no new fault, so the count stays at
        // 1.
        EXPECT_EQ(changes.count(), 1);
        test::waitFor(db.close());
        forgetSharedConnection();
        test::RawDb raw(mainPath());
        EXPECT_EQ(raw.integer("PRAGMA user_version"), stored);
        // The single row put in beforehand is still there, so refusing the file did not clear it.
        EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM students"), 1);
        raw.exec("DROP TABLE students");
    }
}

// A watch has no caller to throw to, so the failed opening has to arrive through the stream: one
// error, no data, then the end. Both listeners share one stream object, and each must get the full
// sequence.
TEST_F(SchemaTest, GuardedWatchOnAWalledFileDeliversOneErrorAndClosesForEachListener)
{
    prepareMainFile(16);
    AppDatabase& db = mainDatabase();
    const auto stream = watchRowsGuarded(db, QStringLiteral("SELECT * FROM sync_hlc"));
    struct Heard
    {
        int data = 0;
        QStringList errors;
        bool done = false;
    };
    Heard first;
    Heard second;
    auto listen = [&](Heard& heard) {
        return stream.listen([&](const SqlRows&) { ++heard.data; },
                             [&](std::exception_ptr error) {
                                 // The callback receives an exception_ptr, which reveals its type
                                 // only when rethrown. Anything but the wall error is recorded as
                                 // "other", so it fails the text check below instead of escaping
                                 // from the callback.
                                 try {
                                     std::rethrow_exception(error);
                                 } catch (const SchemaWallError& wall) {
                                     heard.errors.append(wall.message());
                                 } catch (...) {
                                     heard.errors.append(QStringLiteral("other"));
                                 }
                             },
                             [&] { heard.done = true; });
    };
    const Subscription one = listen(first);
    const Subscription two = listen(second);
    test::waitUntil([&] { return first.done && second.done; }, 5000);
    for (const Heard* heard : {&first, &second}) {
        EXPECT_EQ(heard->data, 0);
        // ASSERT stops the test when the list is empty, because first() on the next line needs an
        // element.
        ASSERT_EQ(heard->errors.size(), 1);
        EXPECT_TRUE(heard->errors.first().contains(QLatin1String("Vorhandene Datenbank von v16")));
        EXPECT_TRUE(heard->done);
    }
}

// Version 0 together with tables means creation stopped before the version was written. One row
// each in sync_hlc and sync_context does not count as user data, so the leftovers are dropped and
// the schema is built anew. The table name containing quotes checks that dropping escapes names,
// and the view checks that views go too.
TEST_F(SchemaTest, InterruptedCreationIsDiscardedAndCreatedAnew)
{
    prepareMainFile(0, {QStringLiteral("CREATE TABLE sync_hlc (id INTEGER PRIMARY KEY, wall_us INTEGER)"),
                        QStringLiteral("INSERT INTO sync_hlc VALUES (1, 5)"),
                        QStringLiteral("CREATE TABLE sync_context (is_syncing INTEGER)"),
                        QStringLiteral("INSERT INTO sync_context VALUES (1)"),
                        QStringLiteral("CREATE TABLE \"half \"\"made\"\" table\" (a)"),
                        QStringLiteral("CREATE VIEW leftover AS SELECT * FROM sync_hlc")});
    AppDatabase& db = mainDatabase();
    EXPECT_EQ(openingError(db), QString());
    test::RawDb raw(mainPath());
    EXPECT_EQ(raw.integer("PRAGMA user_version"), 17);
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('leftover', 'half \"made\" table')"), 0);
    // The leftover row had 5 here and the seed row has 0. Likewise the old sync_context had one
    // column and the new one has two, so both tables were really replaced.
    EXPECT_EQ(raw.integer("SELECT wall_us FROM sync_hlc"), 0);
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM pragma_table_info('sync_context')"), 2);
}

// Counterpart to the test above: two rows in sync_hlc, or one row in a table outside the seed
// tables, count as data. The error must give the plain table name, stu"dents, without the doubled
// quote of the SQL.
TEST_F(SchemaTest, VersionZeroFileWithDataIsRefusedAndLeftUnchanged)
{
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("CREATE TABLE sync_hlc (id INTEGER)"), QStringLiteral("INSERT INTO sync_hlc VALUES (1), (2)")},
         QStringLiteral("sync_hlc")},
        {{QStringLiteral("CREATE TABLE \"stu\"\"dents\" (id TEXT)"),
          QStringLiteral("INSERT INTO \"stu\"\"dents\" VALUES ('s1')")},
         QStringLiteral("stu\"dents")},
    };
    for (const auto& [statements, table] : cases) {
        SCOPED_TRACE(table.toStdString());
        // Each case needs a file of its own, because the previous one was left unchanged on
        // purpose. In the first round there is nothing to remove, and the result is ignored.
        QFile::remove(mainPath());
        prepareMainFile(0, statements);
        AppDatabase& db = mainDatabase();
        EXPECT_EQ(
            openingError(db),
            QStringLiteral("Eine Datenbank der Version 0 enthält Daten (%1); sie wird nicht verworfen.").arg(table));
        // This refusal raises an error but sets no fault, unlike the version mismatch.
        EXPECT_FALSE(m_health.fault());
        test::waitFor(db.close());
        forgetSharedConnection();
        test::RawDb raw(mainPath());
        EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sqlite_master"), 1);
        EXPECT_EQ(raw.integer("PRAGMA user_version"), 0);
    }
}

// A detached database carries its own health object. A mismatch in a separate file must not make
// the main database look faulty.
TEST_F(SchemaTest, DetachedDatabaseWallMarksOnlyItsOwnHealth)
{
    const QString path = pathIn(QStringLiteral("restore.sqlite"));
    {
        test::RawDb raw(path);
        raw.exec("PRAGMA user_version = 18");
    }
    AppDatabase& detached = detachedDatabase(path);
    EXPECT_THROW(test::waitFor(detached.ensureOpen()), SchemaWallError);
    EXPECT_EQ(detached.health().fault(), LocalDbFault::schemaMismatch);
    EXPECT_FALSE(m_health.fault());
}

TEST_F(SchemaTest, HealthNotifiesOnlyWhenTheFaultChanges)
{
    QSignalSpy changes(&m_health, &DatabaseHealth::faultChanged);
    m_health.resetForNewInstance();
    m_health.markFault();
    m_health.markFault();
    m_health.resetForNewInstance();
    // Traced: the first reset finds no fault and stays silent, the first mark gives 1, the second
    // mark changes nothing, and the last reset clears the fault and gives 2.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(m_health.fault());
}
