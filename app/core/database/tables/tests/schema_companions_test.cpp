/*
 * Checks the companions and rows of the tables against a real database. The tests cover which
 * fields an insert has to give, which values are filled in when they are left out, which writes
 * are refused before SQLite sees them and which only by SQLite, and how rows and companions print.
 * Most inserts go through insertCompanion and are read back with selectRows. A class is written
 * first wherever another row needs it as its parent.
 */
#include "app/core/database/connection/sqlite_exception.h"
#include "app/core/database/tables/holiday_cache_entries_table.h"
#include "app/core/database/tables/local_prefs_table.h"
#include "app/core/database/tables/sync_debt_counts_table.h"
#include "app/core/database/tables/sync_field_clocks_table.h"
#include "app/core/database/tables/sync_import_debts_table.h"
#include "app/core/database/tables/sync_pending_notices_table.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/tables/untis_sync_markers_table.h"
#include "app/core/database/tests/database_fixture.h"
#include "packages/schema/app_settings_table.h"
#include "packages/schema/assessments_table.h"
#include "packages/schema/checklist_states_table.h"
#include "packages/schema/checklists_table.h"
#include "packages/schema/daily_student_statuses_table.h"
#include "packages/schema/grade_overrides_table.h"
#include "packages/schema/grades_table.h"
#include "packages/schema/holidays_table.h"
#include "packages/schema/room_elements_table.h"
#include "packages/schema/schedules_table.h"
#include "packages/schema/school_classes_table.h"
#include "packages/schema/school_years_table.h"
#include "packages/schema/student_events_table.h"
#include "packages/schema/students_table.h"
#include "packages/schema/timegrid_units_table.h"
#include "packages/schema/untis_lessons_table.h"
#include "packages/schema/web_untis_mappings_table.h"

#include <QUuid>

using namespace sorvantik;
using namespace sorvantik::db;

namespace {

// The fields an insert through an empty companion reports missing.
template<typename Table>
QStringList missingOnInsert()
{
    // The fields come back in the order in which the check reports them, and the test compares
    // whole lists, so order counts as well as content.
    QStringList fields;
    for (const IntegrityProblem& problem : Companion<Table>().validateIntegrity(true)) {
        // EXPECT is needed here, as the ASSERT macros of GoogleTest work only in functions that
        // return void. With nothing set, no other kind of problem, such as a text that is too
        // short, may turn up.
        EXPECT_EQ(problem.kind, IntegrityProblem::Kind::missing);
        fields.append(problem.field);
    }
    return fields;
}

using SchemaTablesTest = test::DatabaseTest;

}  // namespace

// A column is missing from these lists when it may be NULL, when a client or SQL default fills it,
// or when it has a converter. The names are those of the C++ fields, not of the columns.
TEST_F(SchemaTablesTest, EmptyCompanionsReportTheColumnsAnInsertMustGive)
{
    using Fields = QStringList;
    EXPECT_EQ(missingOnInsert<SchoolClassesTable>(),
              (Fields{"encryptedName", "schoolYear", "semester1OralWeight", "semester2OralWeight", "semester1Weight",
                      "examGradingSystem", "participationSystem"}));
    // Of the six columns, id and updated_at are filled by the client and seat may be NULL, which
    // leaves these three.
    EXPECT_EQ(missingOnInsert<StudentsTable>(), (Fields{"classId", "encryptedFirstName", "encryptedLastName"}));
    // The calendar-day columns have a converter: SQLite's NOT NULL refuses them instead.
    EXPECT_EQ(missingOnInsert<AssessmentsTable>(), (Fields{"classId", "encryptedName", "type", "semester", "weight"}));
    // The id is demanded here, unlike for classes or pupils, so the caller must choose it. Value
    // and note are each optional; that at least one is given is a CHECK of the table and is not
    // reported here.
    EXPECT_EQ(missingOnInsert<GradesTable>(), (Fields{"id", "studentId", "gradingSystemId"}));
    // An override must carry a value, whereas a grade can do with a note alone.
    EXPECT_EQ(missingOnInsert<GradeOverridesTable>(),
              (Fields{"id", "studentId", "scope", "kind", "encryptedValue", "gradingSystemId"}));
    // The interval and the override flag have SQL defaults and the two validity dates have client
    // defaults, so none of the four is listed.
    EXPECT_EQ(missingOnInsert<SchedulesTable>(), (Fields{"classId", "dayOfWeek", "period", "duration"}));
    // The start and end dates are NOT NULL in the schema yet absent here, because calendar days
    // are left to SQLite.
    EXPECT_EQ(missingOnInsert<HolidaysTable>(), (Fields{"encryptedName", "schoolYear", "source"}));
    EXPECT_EQ(missingOnInsert<SchoolYearsTable>(), (Fields{"id", "encryptedLabel", "encryptedConfig"}));
    EXPECT_EQ(missingOnInsert<RoomElementsTable>(), (Fields{"classId", "type"}));
    EXPECT_EQ(missingOnInsert<ChecklistsTable>(), (Fields{"classId", "encryptedName"}));
    EXPECT_EQ(missingOnInsert<ChecklistStatesTable>(), (Fields{"id", "checklistId", "studentId"}));
    EXPECT_EQ(missingOnInsert<AppSettingsTable>(), (Fields{"key", "value"}));
    // The date is required as well, but as a calendar day it is not reported.
    EXPECT_EQ(missingOnInsert<StudentEventsTable>(), (Fields{"id", "studentId", "eventType"}));
    EXPECT_EQ(missingOnInsert<DailyStudentStatusesTable>(), (Fields{"id", "studentId"}));
    // The times are listed because they are NOT NULL and have no default to fall back on.
    EXPECT_EQ(missingOnInsert<TimegridUnitsTable>(), (Fields{"id", "period", "startTime", "endTime"}));
    EXPECT_EQ(missingOnInsert<WebUntisMappingsTable>(), (Fields{"id", "classId", "untisClassId", "untisSubjectId"}));
    // The field entityTable stands for the column table_name, here and in the other sync tables
    // that have it.
    EXPECT_EQ(missingOnInsert<SyncFieldClocksTable>(), (Fields{"entityTable", "recordId", "clocksJson"}));
    // Detail and missing parents are optional for the check, but the table's CHECKs tie each of
    // them to the reason. A companion that passes here can still be refused by SQLite.
    EXPECT_EQ(missingOnInsert<SyncImportDebtsTable>(), (Fields{"entityTable", "recordId", "reason", "build"}));
    EXPECT_EQ(missingOnInsert<SyncDebtCountsTable>(), (Fields{"event", "entityTable", "amount"}));
    // These three fields are the whole table and together form its primary key.
    EXPECT_EQ(missingOnInsert<SyncPendingNoticesTable>(), (Fields{"kind", "entityTable", "recordId"}));
    EXPECT_EQ(missingOnInsert<UntisSyncMarkersTable>(), (Fields{"scope", "key"}));
    // The two dates belong to the primary key but are calendar days, so they do not appear.
    EXPECT_EQ(missingOnInsert<HolidayCacheEntriesTable>(),
              (Fields{"country", "region", "schoolYear", "name", "holidayType"}));
    EXPECT_EQ(missingOnInsert<LocalPrefsTable>(), (Fields{"key", "value"}));
}

// Covers both sources of defaults: values that applyClientDefaults puts into the statement, and
// values that SQLite supplies for columns the statement leaves out.
TEST_F(SchemaTablesTest, InsertsFillTheClientAndSqlDefaults)
{
    AppDatabase& db = mainDatabase();
    // Taken before the insert, so that the stored time can be bounded from below and, by a second
    // reading later, from above.
    const Instant before = Instant::now();
    auto schoolClass =
        SchoolClassesCompanion::insert(QStringLiteral("enc:n"), QStringLiteral("24/25"), qint64(50), qint64(50),
                                       qint64(50), QStringLiteral("enc:e"), QStringLiteral("enc:p"));
    test::waitFor(insertCompanion(db, schoolClass));
    const SchoolClass stored = test::waitFor(selectRows<SchoolClassesTable>(db)).first();
    // QUuid::Random is version 4, the kind made from random numbers.
    EXPECT_EQ(QUuid::fromString(stored.id).version(), QUuid::Random);
    EXPECT_EQ(stored.id.size(), 36);
    // Optional columns that were never set are stored as NULL and read back as nullopt.
    EXPECT_EQ(stored.encryptedSubject, std::nullopt);
    EXPECT_EQ(stored.encryptedRoomSize, std::nullopt);
    EXPECT_EQ(stored.colorIndex, std::nullopt);
    // The stored time has whole seconds only, so the lower bound is compared in seconds. An insert
    // begun at 10.7 s may be stored as 10 s, which a comparison at full precision would wrongly
    // call too early.
    EXPECT_GE(stored.updatedAt.epochSeconds(), before.epochSeconds());
    EXPECT_LE(stored.updatedAt, Instant::now());
    // No fraction of a second is left in the value that was read back.
    EXPECT_EQ(stored.updatedAt.epochMicros() % 1'000'000, 0);

    // The lesson uses the id of the stored class, because its foreign key needs an existing
    // parent. Day 1 lies within the range 1 to 7 that the table allows.
    test::waitFor(insertCompanion(
        db, SchedulesCompanion::insert(stored.id, qint64(1), QStringLiteral("enc:1"), QStringLiteral("enc:2"))));
    const Schedule lesson = test::waitFor(selectRows<SchedulesTable>(db)).first();
    // The interval and the flag come from the SQL defaults 1 and 0, while the two dates below were
    // filled in on the client.
    EXPECT_EQ(lesson.intervalWeeks, 1);
    EXPECT_FALSE(lesson.isManualOverride);
    EXPECT_EQ(lesson.validFrom, CalendarDay::of(2000, 1, 1));
    EXPECT_EQ(lesson.validUntil, CalendarDay::of(2100, 1, 1));

    // The type must be one of the four the table's CHECK allows; door is one of them. The
    // direction is left out and comes from the SQL default 0.
    test::waitFor(insertCompanion(db, RoomElementsCompanion::insert(stored.id, QStringLiteral("door"))));
    EXPECT_FALSE(test::waitFor(selectRows<RoomElementsTable>(db)).first().vertical);
    test::waitFor(insertCompanion(db, ChecklistsCompanion::insert(stored.id, QStringLiteral("enc:k"))));
    EXPECT_FALSE(test::waitFor(selectRows<ChecklistsTable>(db)).first().hidden);
    // The id is given by hand because a mapping has no client default for it.
    test::waitFor(
        insertCompanion(db, WebUntisMappingsCompanion::insert(QStringLiteral("m1"), stored.id, qint64(1), qint64(2))));
    EXPECT_FALSE(test::waitFor(selectRows<WebUntisMappingsTable>(db)).first().isPrimary);
}

// Goes through three refusals: a required field that is absent, a text that is too short, and a
// missing date that only SQLite notices.
TEST_F(SchemaTablesTest, CompanionWritesAreCheckedBeforeSqlite)
{
    AppDatabase& db = mainDatabase();
    // The exception is caught by hand because its problems are examined; EXPECT_THROW would look
    // at the type alone. ADD_FAILURE makes the test fail if nothing is thrown at all.
    try {
        // The companion is built field by field, which makes it possible to leave out the id.
        test::waitFor(
            insertCompanion(db, SchoolYearsCompanion()
                                    .set<&sorvantik::db::SchoolYear::encryptedLabel>(QStringLiteral("enc:l"))
                                    .set<&sorvantik::db::SchoolYear::encryptedConfig>(QStringLiteral("enc:c"))));
        ADD_FAILURE() << "a school year without id was written";
    } catch (const InvalidDataException& refused) {
        // The absent id is the only problem. The update time was not set either, but it is not
        // reported.
        EXPECT_EQ(refused.problems(), (QList<IntegrityProblem>{{"id", IntegrityProblem::Kind::missing}}));
    }

    // The name is set, though empty, so it counts as present and fails on its length instead of
    // being reported as missing.
    auto unnamed = SchoolClassesCompanion::insert(QString(), QStringLiteral("24/25"), qint64(50), qint64(50),
                                                  qint64(50), QStringLiteral("enc:e"), QStringLiteral("enc:p"));
    try {
        test::waitFor(insertCompanion(db, unnamed));
        ADD_FAILURE() << "a class with an empty name was written";
    } catch (const InvalidDataException& refused) {
        // The 1 is the minimum length that was not met, and it appears again in the message below.
        EXPECT_EQ(refused.problems(),
                  (QList<IntegrityProblem>{{"encryptedName", IntegrityProblem::Kind::tooShort, 1}}));
        EXPECT_TRUE(refused.message().contains(QStringLiteral("Must at least be 1 characters long.")));
    }
    // Confirms that the refused insert left no row behind.
    EXPECT_EQ(test::waitFor(selectRows<SchoolClassesTable>(db)).size(), 0);
    // A name of one character is enough.
    unnamed.set<&SchoolClass::encryptedName>(QStringLiteral("x"));
    // Besides testing the lower limit, this stores the class that the assessment below needs as
    // its parent.
    test::waitFor(insertCompanion(db, unnamed));

    // A converted column that is required goes to SQLite, whose NOT NULL refuses it.
    auto undated = AssessmentsCompanion()
                       .set<&Assessment::classId>(test::waitFor(selectRows<SchoolClassesTable>(db)).first().id)
                       .set<&Assessment::encryptedName>(QStringLiteral("enc:n"))
                       .set<&Assessment::type>(QStringLiteral("enc:t"))
                       .set<&Assessment::semester>(qint64(1))
                       .set<&Assessment::weight>(QStringLiteral("enc:w"));
    // All other required fields are set, the class exists and semester 1 is allowed, so the
    // missing date is the one thing left to refuse.
    try {
        test::waitFor(insertCompanion(db, AssessmentsCompanion(undated)));
        ADD_FAILURE() << "an assessment without date was written";
    } catch (const SqliteException& refused) {
        // This is SQLITE_CONSTRAINT_NOTNULL, made up of the general constraint code 19 and the
        // detail 5: 19 + 5 * 256 = 1299. The extended code tells it from a failed foreign key or
        // CHECK, which share the 19.
        EXPECT_EQ(refused.extendedCode(), 1299);
    }
}

// Needs no database, since it looks only at the text forms. A row prints an empty optional as
// null, whereas a companion prints Value.absent() for a field that was not set, which keeps "not
// given" apart from a stored NULL.
TEST(SchemaTablesTextTest, RowsAndCompanionsNameTheirFields)
{
    // Zero microseconds is the start of the Unix epoch, so the expected text is a fixed time in
    // UTC.
    const Student pupil{"s1", "c1", "enc:f", "enc:l", std::nullopt, Instant::fromEpochMicros(0)};
    EXPECT_EQ(StudentsTable::toText(pupil),
              "Student(id: s1, classId: c1, encryptedFirstName: enc:f, encryptedLastName: "
              "enc:l, seat: null, updatedAt: 1970-01-01T00:00:00.000Z)");
    // Only the three required fields are given. The update time still prints as absent, because
    // client defaults are filled in when the insert statement is built and not when the companion
    // is created.
    const auto tick =
        ChecklistStatesCompanion::insert(QStringLiteral("k1:s1"), QStringLiteral("k1"), QStringLiteral("s1"));
    EXPECT_EQ(tick.toText(), "ChecklistStatesCompanion(id: Value(k1:s1), checklistId: Value(k1), studentId: Value(s1), "
                             "checked: Value.absent(), updatedAt: Value.absent(), rowid: Value.absent())");
}
