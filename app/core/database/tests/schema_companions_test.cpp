/*
 * Checks that each table's row type, companion and column list agree with the real SQLite schema.
 * One sample row per table is written, read back and mapped again, both directly and through
 * prefixed column names. Further tests cover what a companion demands on insert, which defaults
 * fill the rest, and whether the companion or SQLite refuses an incomplete row. The remaining ones
 * pin the stored form of instants and days, the effect of a whole-row upsert on NULL columns and
 * the text form of rows and companions. The samples are ordered parents first, since child rows
 * refer to them by id.
 */
#include "app/core/database/connection/sqlite_exception.h"
#include "app/core/database/tables/app_settings_table.h"
#include "app/core/database/tables/assessments_table.h"
#include "app/core/database/tables/checklist_states_table.h"
#include "app/core/database/tables/checklists_table.h"
#include "app/core/database/tables/daily_student_statuses_table.h"
#include "app/core/database/tables/grade_overrides_table.h"
#include "app/core/database/tables/grades_table.h"
#include "app/core/database/tables/holiday_cache_entries_table.h"
#include "app/core/database/tables/holidays_table.h"
#include "app/core/database/tables/local_prefs_table.h"
#include "app/core/database/tables/room_elements_table.h"
#include "app/core/database/tables/schedules_table.h"
#include "app/core/database/tables/school_classes_table.h"
#include "app/core/database/tables/school_years_table.h"
#include "app/core/database/tables/student_events_table.h"
#include "app/core/database/tables/students_table.h"
#include "app/core/database/tables/sync_debt_counts_table.h"
#include "app/core/database/tables/sync_field_clocks_table.h"
#include "app/core/database/tables/sync_import_debts_table.h"
#include "app/core/database/tables/sync_pending_notices_table.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/tables/timegrid_units_table.h"
#include "app/core/database/tables/untis_lessons_table.h"
#include "app/core/database/tables/untis_sync_markers_table.h"
#include "app/core/database/tables/web_untis_mappings_table.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/upsert.h"

#include <QUuid>

#include <tuple>

using namespace sorvantik;
using namespace sorvantik::db;

namespace {

// Takes whole seconds, the precision in which the tables keep an instant, so a sample comes back
// equal to what was written.
Instant at(qint64 seconds)
{
    return Instant::fromEpochMicros(seconds * 1'000'000);
}

// Carries the table type along with the row. A function taking a Sample can deduce Table from it,
// which the bare Table::Row wouldn't allow.
template<typename Table>
struct Sample
{
    typename Table::Row row;
};

// One row of every table with a companion or row writes, parents first; values differ between
// columns of one type, so a column read into the wrong field shows.
const auto kSamples = std::tuple(
    Sample<SchoolClassesTable>{
        {"c1", "enc:name", "enc:subject", "24/25", 40, 60, 55, "enc:exam", "enc:part", "enc:MH", 200, at(1700000001)}},
    Sample<StudentsTable>{{"s1", "c1", "enc:first", "enc:last", "enc:seat", at(1700000002)}},
    Sample<AssessmentsTable>{
        {"a1", "c1", "enc:test", "enc:written", 2, "enc:2.0", CalendarDay::of(2024, 2, 29), at(1700000003)}},
    Sample<GradesTable>{{"g1", "s1", "a1", std::nullopt, "de_1_6", "enc:2.0", "enc:note", at(1700000004)}},
    Sample<GradeOverridesTable>{
        {"o1", "s1", "semester_2", "participation", "enc:3.0", std::nullopt, "de_1_6", at(1700000005)}},
    Sample<SchedulesTable>{{"p1", "c1", 3, 2, "enc:3", "enc:1", CalendarDay::of(2024, 8, 1),
                            CalendarDay::of(2025, 7, 31), at(1700000006), true}},
    Sample<HolidaysTable>{{"h1", "enc:Ferien", CalendarDay::of(2024, 12, 23), CalendarDay::of(2025, 1, 6), "24/25",
                           "manual", at(1700000007)}},
    Sample<SchoolYearsTable>{{"y1", "enc:label", "enc:config", at(1700000008)}},
    Sample<RoomElementsTable>{{"r1", "c1", "board", true, "enc:pos", at(1700000009)}},
    Sample<ChecklistsTable>{{"k1", "c1", "enc:Buch", true, at(1700000010)}},
    Sample<ChecklistStatesTable>{{"k1:s1", "k1", "s1", true, at(1700000011)}},
    Sample<AppSettingsTable>{{"country", "enc:DE", at(1700000012)}},
    Sample<UntisLessonsTable>{{"l1",
                               CalendarDay::of(2024, 9, 2),
                               "enc:span",
                               true,
                               false,
                               true,
                               false,
                               true,
                               "enc:ls",
                               false,
                               "enc:role",
                               "enc:info",
                               "enc:subst",
                               10,
                               20,
                               "enc:class",
                               "enc:subject",
                               "enc:room",
                               4711,
                               at(1700000013)}},
    Sample<StudentEventsTable>{{"e1", "s1", CalendarDay::of(2024, 9, 3), "material_missing", at(1700000014)}},
    Sample<DailyStudentStatusesTable>{{"d1", "s1", CalendarDay::of(2024, 9, 4), "enc:V", "enc:10.0", at(1700000015)}},
    Sample<TimegridUnitsTable>{{"t1", 1, 745, 830, at(1700000016)}},
    Sample<WebUntisMappingsTable>{{"m1", "c1", 10, 20, true, at(1700000017)}},
    Sample<SyncFieldClocksTable>{{"students", "s1", R"({"seat":"0001:0002:dev"})", 1700000000000018}},
    Sample<SyncImportDebtsTable>{{"grades", "g9", "unrepresentable", "not_null", std::nullopt, "build-1"}},
    Sample<SyncDebtCountsTable>{{"import_debt_imported", "grades", 4}},
    Sample<SyncPendingNoticesTable>{{"replaced", "grades", "g1"}},
    // Before 1970, to see the whole seconds on both sides of the epoch.
    Sample<UntisSyncMarkersTable>{{"auth", "rejected", at(-86400), -8520}},
    Sample<HolidayCacheEntriesTable>{
        {"DE", "BY", "24/25", CalendarDay::of(2024, 10, 28), CalendarDay::of(2024, 10, 31), "Herbstferien", "school"}},
    Sample<LocalPrefsTable>{{"active_school_year", "24/25"}});

// The fields an insert through an empty companion reports missing.
template<typename Table>
QStringList missingOnInsert()
{
    QStringList fields;
    // The argument true asks for the insert rules, under which an unset required field is a
    // problem. The companion is empty, so the fields come back in the order in which the table
    // checks them.
    for (const IntegrityProblem& problem : Companion<Table>().validateIntegrity(true)) {
        // An unset field must be reported as missing and not, for instance, as too short.
        EXPECT_EQ(problem.kind, IntegrityProblem::Kind::missing);
        fields.append(problem.field);
    }
    return fields;
}

using SchemaTablesTest = test::DatabaseTest;

}  // namespace

// Each table is empty before its turn, so reading it must give exactly the one row just written.
TEST_F(SchemaTablesTest, EveryTableWritesAndReadsItsRowsWhole)
{
    AppDatabase& db = mainDatabase();
    // The fold over the comma operator runs from left to right, so the samples are inserted in the
    // order of the tuple. A class is thus in place before the student that refers to it.
    std::apply(
        [&](const auto&... sample) {
            // A template lambda, so that Table is deduced anew for each sample in the tuple.
            const auto roundTrip = [&]<typename Table>(const Sample<Table>& s) {
                SCOPED_TRACE(Table::entityName().toStdString());
                test::waitFor(insertRow<Table>(db, s.row));
                EXPECT_EQ(test::waitFor(selectRows<Table>(db)), QList<typename Table::Row>{s.row});

                QStringList names;
                for (const auto& [name, value] : Table::toColumns(s.row)) {
                    names.append(name);
                }
                // toColumns must give the names in the same order as columnNames, not merely the
                // same set.
                EXPECT_EQ(names, Table::columnNames());

                // map with a prefix reads "x.<column>".
                QStringList aliased;
                for (const QString& name : Table::columnNames()) {
                    // The alias contains a dot and must be quoted to be one name: the id column is
                    // selected as id AS "x.id", which map then finds through the prefix x.
                    aliased.append(quoteIdentifier(name) + QStringLiteral(" AS ")
                                   + quoteIdentifier(QStringLiteral("x.") + name));
                }
                const SqlRows rows = test::waitFor(db.select(
                    QStringLiteral("SELECT %1 FROM %2").arg(aliased.join(QStringLiteral(", ")), Table::entityName())));
                EXPECT_EQ(Table::map(rows.first(), QStringLiteral("x")), s.row);
            };
            (roundTrip(sample), ...);
        },
        kSamples);
}

// The lists contain neither nullable columns nor those with a default. Making a column required or
// giving it a default therefore means changing its list here.
TEST_F(SchemaTablesTest, EmptyCompanionsReportTheColumnsAnInsertMustGive)
{
    using Fields = QStringList;
    // id isn't listed, because the client generates one for a class; encryptedSubject isn't
    // either, because it may be NULL.
    EXPECT_EQ(missingOnInsert<SchoolClassesTable>(),
              (Fields{"encryptedName", "schoolYear", "semester1OralWeight", "semester2OralWeight", "semester1Weight",
                      "examGradingSystem", "participationSystem"}));
    EXPECT_EQ(missingOnInsert<StudentsTable>(), (Fields{"classId", "encryptedFirstName", "encryptedLastName"}));
    // The calendar-day columns have a converter: SQLite's NOT NULL refuses them instead.
    EXPECT_EQ(missingOnInsert<AssessmentsTable>(), (Fields{"classId", "encryptedName", "type", "semester", "weight"}));
    // Here id is listed, unlike for classes and students: the caller has to choose it.
    EXPECT_EQ(missingOnInsert<GradesTable>(), (Fields{"id", "studentId", "gradingSystemId"}));
    EXPECT_EQ(missingOnInsert<GradeOverridesTable>(),
              (Fields{"id", "studentId", "scope", "kind", "encryptedValue", "gradingSystemId"}));
    // intervalWeeks, validFrom, validUntil and isManualOverride have defaults and so aren't
    // demanded.
    EXPECT_EQ(missingOnInsert<SchedulesTable>(), (Fields{"classId", "dayOfWeek", "period", "duration"}));
    // The start and end day are absent for the same reason as the date of an assessment: they pass
    // through a converter.
    EXPECT_EQ(missingOnInsert<HolidaysTable>(), (Fields{"encryptedName", "schoolYear", "source"}));
    EXPECT_EQ(missingOnInsert<SchoolYearsTable>(), (Fields{"id", "encryptedLabel", "encryptedConfig"}));
    EXPECT_EQ(missingOnInsert<RoomElementsTable>(), (Fields{"classId", "type"}));
    EXPECT_EQ(missingOnInsert<ChecklistsTable>(), (Fields{"classId", "encryptedName"}));
    EXPECT_EQ(missingOnInsert<ChecklistStatesTable>(), (Fields{"id", "checklistId", "studentId"}));
    EXPECT_EQ(missingOnInsert<AppSettingsTable>(), (Fields{"key", "value"}));
    EXPECT_EQ(missingOnInsert<StudentEventsTable>(), (Fields{"id", "studentId", "eventType"}));
    EXPECT_EQ(missingOnInsert<DailyStudentStatusesTable>(), (Fields{"id", "studentId"}));
    EXPECT_EQ(missingOnInsert<TimegridUnitsTable>(), (Fields{"id", "period", "startTime", "endTime"}));
    EXPECT_EQ(missingOnInsert<WebUntisMappingsTable>(), (Fields{"id", "classId", "untisClassId", "untisSubjectId"}));
    EXPECT_EQ(missingOnInsert<SyncFieldClocksTable>(), (Fields{"entityTable", "recordId", "clocksJson"}));
    EXPECT_EQ(missingOnInsert<SyncImportDebtsTable>(), (Fields{"entityTable", "recordId", "reason", "build"}));
    EXPECT_EQ(missingOnInsert<SyncDebtCountsTable>(), (Fields{"event", "entityTable", "amount"}));
    EXPECT_EQ(missingOnInsert<SyncPendingNoticesTable>(), (Fields{"kind", "entityTable", "recordId"}));
    EXPECT_EQ(missingOnInsert<UntisSyncMarkersTable>(), (Fields{"scope", "key"}));
    // Five of the seven columns; the two calendar days are again left to SQLite.
    EXPECT_EQ(missingOnInsert<HolidayCacheEntriesTable>(),
              (Fields{"country", "region", "schoolYear", "name", "holidayType"}));
    EXPECT_EQ(missingOnInsert<LocalPrefsTable>(), (Fields{"key", "value"}));
}

// Gives each insert only its required values and reads back what the defaults added. The class
// comes first, as the later rows refer to its id.
TEST_F(SchemaTablesTest, InsertsFillTheClientAndSqlDefaults)
{
    AppDatabase& db = mainDatabase();
    // Taken before the insert as the lower bound for the generated updatedAt.
    const Instant before = Instant::now();
    auto schoolClass =
        SchoolClassesCompanion::insert(QStringLiteral("enc:n"), QStringLiteral("24/25"), qint64(50), qint64(50),
                                       qint64(50), QStringLiteral("enc:e"), QStringLiteral("enc:p"));
    test::waitFor(insertCompanion(db, schoolClass));
    const SchoolClass stored = test::waitFor(selectRows<SchoolClassesTable>(db)).first();
    // A generated id is a random UUID in the plain form without braces: 32 hex digits and 4
    // hyphens make 36 characters.
    EXPECT_EQ(QUuid::fromString(stored.id).version(), QUuid::Random);
    EXPECT_EQ(stored.id.size(), 36);
    EXPECT_EQ(stored.encryptedSubject, std::nullopt);
    EXPECT_EQ(stored.encryptedRoomSize, std::nullopt);
    EXPECT_EQ(stored.colorIndex, std::nullopt);
    // Compared in seconds because the stored value is cut to whole seconds. An insert at 10.7 s is
    // stored as 10 s, which would lie before a start of 10.5 s if microseconds were compared.
    EXPECT_GE(stored.updatedAt.epochSeconds(), before.epochSeconds());
    EXPECT_LE(stored.updatedAt, Instant::now());
    EXPECT_EQ(stored.updatedAt.epochMicros() % 1'000'000, 0);

    test::waitFor(insertCompanion(
        db, SchedulesCompanion::insert(stored.id, qint64(1), QStringLiteral("enc:1"), QStringLiteral("enc:2"))));
    const Schedule lesson = test::waitFor(selectRows<SchedulesTable>(db)).first();
    // None of these four values was given. The default validity runs from 2000 to 2100, so a
    // lesson without dates counts as valid throughout that time.
    EXPECT_EQ(lesson.intervalWeeks, 1);
    EXPECT_FALSE(lesson.isManualOverride);
    EXPECT_EQ(lesson.validFrom, CalendarDay::of(2000, 1, 1));
    EXPECT_EQ(lesson.validUntil, CalendarDay::of(2100, 1, 1));

    test::waitFor(insertCompanion(db, RoomElementsCompanion::insert(stored.id, QStringLiteral("door"))));
    EXPECT_FALSE(test::waitFor(selectRows<RoomElementsTable>(db)).first().vertical);
    test::waitFor(insertCompanion(db, ChecklistsCompanion::insert(stored.id, QStringLiteral("enc:k"))));
    EXPECT_FALSE(test::waitFor(selectRows<ChecklistsTable>(db)).first().hidden);
    test::waitFor(
        insertCompanion(db, WebUntisMappingsCompanion::insert(QStringLiteral("m1"), stored.id, qint64(1), qint64(2))));
    EXPECT_FALSE(test::waitFor(selectRows<WebUntisMappingsTable>(db)).first().isPrimary);
}

// Two layers refuse bad rows. The companion reports missing or too short fields before any SQL
// runs, and SQLite's own constraints catch what the companion leaves to them.
TEST_F(SchemaTablesTest, CompanionWritesAreCheckedBeforeSqlite)
{
    AppDatabase& db = mainDatabase();
    try {
        // Built with set instead of insert(), whose parameters would demand the id that has to be
        // missing here.
        test::waitFor(insertCompanion(db, SchoolYearsCompanion()
                                              .set<&SchoolYear::encryptedLabel>(QStringLiteral("enc:l"))
                                              .set<&SchoolYear::encryptedConfig>(QStringLiteral("enc:c"))));
        // ADD_FAILURE records the failure and goes on, so the later checks still run.
        ADD_FAILURE() << "a school year without id was written";
    } catch (const InvalidDataException& refused) {
        EXPECT_EQ(refused.problems(), (QList<IntegrityProblem>{{"id", IntegrityProblem::Kind::missing}}));
    }

    auto unnamed = SchoolClassesCompanion::insert(QString(), QStringLiteral("24/25"), qint64(50), qint64(50),
                                                  qint64(50), QStringLiteral("enc:e"), QStringLiteral("enc:p"));
    try {
        test::waitFor(insertCompanion(db, unnamed));
        ADD_FAILURE() << "a class with an empty name was written";
    } catch (const InvalidDataException& refused) {
        // The trailing 1 is the minimum length, which also appears in the message text checked
        // below.
        EXPECT_EQ(refused.problems(),
                  (QList<IntegrityProblem>{{"encryptedName", IntegrityProblem::Kind::tooShort, 1}}));
        EXPECT_TRUE(refused.message().contains(QStringLiteral("Must at least be 1 characters long.")));
    }
    // Neither check looks at the table, so this confirms that the refused class left no row
    // behind.
    EXPECT_EQ(test::waitFor(selectRows<SchoolClassesTable>(db)).size(), 0);
    // A name of one character is enough.
    unnamed.set<&SchoolClass::encryptedName>(QStringLiteral("x"));
    // The same companion passes once its name is long enough. The class it stores also supplies
    // the classId for the assessment below.
    test::waitFor(insertCompanion(db, unnamed));

    // A converted column that is required goes to SQLite, whose NOT NULL refuses it.
    auto undated = AssessmentsCompanion()
                       .set<&Assessment::classId>(test::waitFor(selectRows<SchoolClassesTable>(db)).first().id)
                       .set<&Assessment::encryptedName>(QStringLiteral("enc:n"))
                       .set<&Assessment::type>(QStringLiteral("enc:t"))
                       .set<&Assessment::semester>(qint64(1))
                       .set<&Assessment::weight>(QStringLiteral("enc:w"));
    try {
        test::waitFor(insertCompanion(db, AssessmentsCompanion(undated)));
        ADD_FAILURE() << "an assessment without date was written";
    } catch (const SqliteException& refused) {
        // A SqliteException instead of InvalidDataException shows that the row got past the
        // companion, and the code pins the constraint that stopped it.
        EXPECT_EQ(refused.extendedCode(), 1299);
    }
}

// Covers both directions of the conversions: what is stored for a given value, and what is read
// from a stored one.
TEST_F(SchemaTablesTest, InstantsAreWholeSecondsFlooredAndDaysAreIsoText)
{
    AppDatabase& db = mainDatabase();
    // The student and the assessment below both belong to class c1, so it has to exist first.
    test::waitFor(insertRow<SchoolClassesTable>(db, std::get<0>(kSamples).row));
    auto student = StudentsCompanion::insert(QStringLiteral("c1"), QStringLiteral("enc:f"), QStringLiteral("enc:l"));
    // 1700000000999000 microseconds are 1700000000.999 seconds. The fraction is dropped, so
    // 1700000000 is stored, not the nearer second.
    student.set<&Student::id>(QStringLiteral("late"))
        .set<&Student::updatedAt>(Instant::fromEpochMicros(1700000000999000));
    test::waitFor(insertCompanion(db, student));
    // One microsecond before 1970 tells flooring from truncation: flooring gives second -1,
    // truncation would give 0. The companion is reused, so only id and time differ from the first
    // student.
    student.set<&Student::id>(QStringLiteral("early")).set<&Student::updatedAt>(Instant::fromEpochMicros(-1));
    test::waitFor(insertCompanion(db, student));

    const SqlRows stored = test::waitFor(db.select(QStringLiteral("SELECT updated_at FROM students ORDER BY id")));
    EXPECT_EQ(stored.at(0).integer(QStringLiteral("updated_at")), -1);  // "early": floored, not truncated
    EXPECT_EQ(stored.at(1).integer(QStringLiteral("updated_at")), 1700000000);
    // The condition 1 holds for every row and is there to carry the ORDER BY. Sorted by id,
    // "early" comes before "late", which fixes the positions used below.
    const auto students = test::waitFor(selectRows<StudentsTable>(db, QStringLiteral("1 ORDER BY id")));
    // The lost fraction doesn't come back: -1 microsecond was written, and a full second before
    // the epoch is read.
    EXPECT_EQ(students.at(0).updatedAt, Instant::fromEpochMicros(-1'000'000));
    EXPECT_EQ(students.at(1).updatedAt, Instant::fromEpochMicros(1700000000'000000));

    test::waitFor(insertRow<AssessmentsTable>(db, std::get<2>(kSamples).row));
    // Read as raw text, past the table's converter, to see the form that is really in the file.
    // The sample is a leap day.
    EXPECT_EQ(
        test::waitFor(db.select(QStringLiteral("SELECT date FROM assessments"))).first().text(QStringLiteral("date")),
        "2024-02-29");
    // Plain SQL gets round the converter, and the column accepts the text; the wrong form is
    // noticed only on reading.
    test::waitFor(db.update(QStringLiteral("UPDATE assessments SET date = '29.02.2024'")));
    try {
        test::waitFor(selectRows<AssessmentsTable>(db));
        ADD_FAILURE() << "a day in another form was read";
    } catch (const FormatException& error) {
        // Reading throws rather than guessing at a date, and the wording of the message is fixed
        // here as well.
        EXPECT_EQ(error.message(), "Kein Kalendertag (erwartet YYYY-MM-DD)");
    }
}

TEST_F(SchemaTablesTest, WholeRowUpsertClearsAColumnThatIsNullInTheNewRow)
{
    AppDatabase& db = mainDatabase();
    test::waitFor(insertRow<SchoolClassesTable>(db, std::get<0>(kSamples).row));
    Student pupil = std::get<1>(kSamples).row;
    // No student exists yet, so this upsert inserts. The second one meets the same id s1 and
    // updates the row.
    test::waitFor(upsertRow<StudentsTable>(db, pupil));
    // The sample had "enc:seat" here. An upsert that skipped empty fields would keep that value,
    // and the comparison at the end would fail.
    pupil.seat = std::nullopt;
    pupil.encryptedLastName = QStringLiteral("enc:new");
    test::waitFor(upsertRow<StudentsTable>(db, pupil));
    // Comparing with a list of one also shows that the second upsert didn't add another row.
    EXPECT_EQ(test::waitFor(selectRows<StudentsTable>(db)), QList<Student>{pupil});
}

TEST(SchemaTablesTextTest, RowsAndCompanionsNameTheirFields)
{
    // Needs no database. The empty seat and the zero instant show how NULL and a time are printed:
    // "null" and an ISO text with milliseconds and Z.
    const Student pupil{"s1", "c1", "enc:f", "enc:l", std::nullopt, Instant::fromEpochMicros(0)};
    EXPECT_EQ(StudentsTable::toText(pupil),
              "Student(id: s1, classId: c1, encryptedFirstName: enc:f, encryptedLastName: "
              "enc:l, seat: null, updatedAt: 1970-01-01T00:00:00.000Z)");
    const auto tick =
        ChecklistStatesCompanion::insert(QStringLiteral("k1:s1"), QStringLiteral("k1"), QStringLiteral("s1"));
    // A companion tells a given value from one left out: Value(...) against Value.absent(). Its
    // text also lists rowid, which isn't a field of the row.
    EXPECT_EQ(tick.toText(), "ChecklistStatesCompanion(id: Value(k1:s1), checklistId: Value(k1), studentId: Value(s1), "
                             "checked: Value.absent(), updatedAt: Value.absent(), rowid: Value.absent())");
}
