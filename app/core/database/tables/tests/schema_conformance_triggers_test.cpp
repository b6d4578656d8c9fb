/*
 * Checks the triggers of a new database against names and statements built here. The first test
 * compares the whole ordered list of names, the second the exact text of the three students
 * capture triggers, the clock guard and one readonly trigger. The expected statements are put
 * together from shared pieces: the capture condition, the clock step and the log insert. The
 * comparison is by text, so even a changed blank in the schema's trigger SQL has to be repeated
 * here.
 */
#include "app/core/database/tests/database_fixture.h"

using namespace sorvantik;

namespace {

// The synchronised tables in contract order, as the triggers must be created for them.
const QStringList kSynchronised{"school_classes",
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

// Advances the clock row. The current time is milliseconds since 1970 (Julian day 2440587.5) times
// 1000, plus offset_us. With wall_us 5000 and counter 3, a current time of 7000 gives 7000 and 0,
// while 4000 gives 5000 and 4, so the pair grows even when the time goes back. At counter 9999 it
// becomes 5001 and 0. Both CASEs see the old row, because SQLite evaluates the right-hand sides
// before it assigns.
const QString kTick = QStringLiteral(
    "UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * "
    "1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + "
    "offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN "
    "((CAST(ROUND((julianday('now') "
    "- 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE "
    "counter + 1 END WHERE id = 1");

// recordKey and changed are spliced in as SQL expressions, so a fixed text must bring its own
// quotes, as '*' does; operation is quoted here.
QString logInsert(const QString& recordKey, const QString& operation, const QString& changed)
{
    // With no row in sync_hlc the clock step would update nothing and raise no error. The CASE
    // therefore aborts the write that fired the trigger, so no entry is logged without a time.
    return QStringLiteral("INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, "
                          "capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'students', ")
           + recordKey + QStringLiteral(", '") + operation + QStringLiteral("', ") + changed
           + QStringLiteral(
               ", (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, "
               "'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter "
               "FROM sync_hlc WHERE id = 1))");
}

// Builds a JSON array of the changed columns: class_id and seat give '["class_id","seat"]' once
// rtrim has cut the last comma, and no change gives '[]'. IS NOT also notices a change to or from
// NULL, where != would yield NULL. An update of updated_at alone counts as no change.
const QString kStudentsChanged = QStringLiteral(
    "'[' || rtrim((CASE WHEN NEW.\"class_id\" IS NOT OLD.\"class_id\" THEN '\"class_id\",' ELSE '' END) || "
    "(CASE WHEN NEW.\"encrypted_first_name\" IS NOT OLD.\"encrypted_first_name\" THEN '\"encrypted_first_name\",' ELSE "
    "'' "
    "END) || (CASE WHEN NEW.\"encrypted_last_name\" IS NOT OLD.\"encrypted_last_name\" THEN '\"encrypted_last_name\",' "
    "ELSE '' END) || (CASE WHEN NEW.\"seat\" IS NOT OLD.\"seat\" THEN '\"seat\",' ELSE '' END), ',') || ']'");

// An empty sync_context makes this NULL, which does not fire the trigger.
const QString kCaptureOn = QStringLiteral("(SELECT is_syncing FROM sync_context LIMIT 1) = 0");

class SchemaTriggerConformanceTest : public test::DatabaseTest
{
protected:
    // name -> stored CREATE statement, in creation order.
    QList<std::pair<QString, QString>> triggers(AppDatabase& db)
    {
        QList<std::pair<QString, QString>> list;
        const SqlRows rows = test::waitFor(
            db.select(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY rowid")));
        for (const SqlRow& row : rows) {
            list.append({row.text(QStringLiteral("name")), row.text(QStringLiteral("sql"))});
        }
        return list;
    }
};

}  // namespace

TEST_F(SchemaTriggerConformanceTest, ANewDatabaseHasTheCaptureTriggersTheClockGuardAndTheReadonlyTriggersInOrder)
{
    AppDatabase& db = mainDatabase();
    QStringList expected;
    // Order matters here: the capture triggers of all tables come first, table by table, then the
    // clock guard, then the readonly triggers in the same table order.
    for (const QString& table : kSynchronised) {
        for (const char* event : {"insert", "update", "delete"}) {
            expected.append(QStringLiteral("tr_%1_after_%2").arg(table, QLatin1String(event)));
        }
    }
    expected.append(QStringLiteral("tr_sync_hlc_pin"));
    for (const QString& table : kSynchronised) {
        for (const char* event : {"insert", "update", "delete"}) {
            expected.append(QStringLiteral("tr_%1_readonly_%2").arg(table, QLatin1String(event)));
        }
    }
    QStringList names;
    for (const auto& [name, sql] : triggers(db)) {
        names.append(name);
    }
    // 51 + 1 + 51 = 103 triggers. The size is compared separately so that a missing or extra
    // trigger shows as a plain number beside the long list.
    EXPECT_EQ(names.size(), 17 * 3 + 1 + 17 * 3);
    EXPECT_EQ(names, expected);
}

TEST_F(SchemaTriggerConformanceTest, TheStudentsTriggersAndTheClockGuardAreWrittenExactly)
{
    AppDatabase& db = mainDatabase();
    QHash<QString, QString> sql;
    for (const auto& [name, text] : triggers(db)) {
        // Order plays no part in this test, so the statements are looked up by name; a missing
        // trigger yields an empty text and fails its comparison.
        sql.insert(name, text);
    }
    // SQLite keeps the statement as written, without IF NOT EXISTS.
    EXPECT_EQ(sql.value("tr_students_after_insert"),
              "CREATE TRIGGER tr_students_after_insert AFTER INSERT ON students FOR EACH ROW WHEN " + kCaptureOn
                  + " BEGIN " + kTick + "; " + logInsert("NEW.id", "INSERT", "'*'") + "; END");
    // The list of changed columns appears twice: in the condition, so that an update without a
    // change neither moves the clock nor writes a log entry, and as the logged value.
    EXPECT_EQ(sql.value("tr_students_after_update"),
              "CREATE TRIGGER tr_students_after_update AFTER UPDATE ON students FOR EACH ROW WHEN " + kCaptureOn
                  + " AND (" + kStudentsChanged + ") != '[]' BEGIN " + kTick + "; "
                  + logInsert("NEW.id", "UPDATE", kStudentsChanged) + "; END");
    // A delete trigger has no NEW row, so the key comes from OLD.
    EXPECT_EQ(sql.value("tr_students_after_delete"),
              "CREATE TRIGGER tr_students_after_delete AFTER DELETE ON students FOR EACH ROW WHEN " + kCaptureOn
                  + " BEGIN " + kTick + "; " + logInsert("OLD.id", "DELETE", "'*'") + "; END");
    // Keeps the one clock row that the log insert depends on.
    EXPECT_EQ(sql.value("tr_sync_hlc_pin"),
              "CREATE TRIGGER tr_sync_hlc_pin BEFORE DELETE ON sync_hlc FOR EACH ROW BEGIN SELECT RAISE(ABORT, "
              "'sorvantik_uhr_bleibt'); END");
    // Writes made while is_syncing is 1 pass even when is_readonly is 1. BEFORE stops the others
    // ahead of the row change.
    EXPECT_EQ(
        sql.value("tr_students_readonly_update"),
        "CREATE TRIGGER tr_students_readonly_update BEFORE UPDATE ON students FOR EACH ROW WHEN (SELECT is_readonly "
        "FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT "
        "RAISE(ABORT, 'sorvantik_readonly'); END");
}
