/*
 * Checks that rows of the class register survive writing and reading, and pins how single values
 * are stored. The round trip covers one sample of each table; the other tests look at the stored
 * form of instants and days and at an upsert that sets a column to NULL. Rows that refer to others
 * need their parents first, so the tests insert the class before its pupil or assessment.
 */
#include "app/core/database/tables/tests/schema_table_samples.h"
#include "app/core/database/upsert.h"
#include "packages/schema/app_settings_table.h"
#include "packages/schema/assessments_table.h"
#include "packages/schema/daily_student_statuses_table.h"
#include "packages/schema/grade_overrides_table.h"
#include "packages/schema/grades_table.h"
#include "packages/schema/school_years_table.h"
#include "packages/schema/student_events_table.h"

using namespace sorvantik;
using namespace sorvantik::db;
using test::at;
using test::TableSample;

namespace {

// The class register's tables, parents first.
const auto kSamples = std::tuple(
    TableSample<SchoolClassesTable>{test::sampleClass()}, TableSample<StudentsTable>{test::sampleStudent()},
    TableSample<AssessmentsTable>{
        {"a1", "c1", "enc:test", "enc:written", 2, "enc:2.0", CalendarDay::of(2024, 2, 29), at(1700000003)}},
    TableSample<GradesTable>{{"g1", "s1", "a1", std::nullopt, "de_1_6", "enc:2.0", "enc:note", at(1700000004)}},
    TableSample<GradeOverridesTable>{
        {"o1", "s1", "semester_2", "participation", "enc:3.0", std::nullopt, "de_1_6", at(1700000005)}},
    TableSample<SchoolYearsTable>{{"y1", "enc:label", "enc:config", at(1700000008)}},
    TableSample<AppSettingsTable>{{"country", "enc:DE", at(1700000012)}},
    TableSample<StudentEventsTable>{{"e1", "s1", CalendarDay::of(2024, 9, 3), "material_missing", at(1700000014)}},
    TableSample<DailyStudentStatusesTable>{
        {"d1", "s1", CalendarDay::of(2024, 9, 4), "enc:V", "enc:10.0", at(1700000015)}});

using SchemaTablesTest = test::DatabaseTest;

}  // namespace

TEST_F(SchemaTablesTest, ClassRegisterTablesWriteAndReadTheirRowsWhole)
{
    test::expectRowsRoundTrip(mainDatabase(), kSamples);
}

TEST_F(SchemaTablesTest, InstantsAreWholeSecondsFlooredAndDaysAreIsoText)
{
    // Looks at the stored values with plain SQL as well as through the mapping, because a write
    // and a read with the same mistake would cancel out in a round trip.
    AppDatabase& db = mainDatabase();
    test::waitFor(insertRow<SchoolClassesTable>(db, test::sampleClass()));
    auto student = StudentsCompanion::insert(QStringLiteral("c1"), QStringLiteral("enc:f"), QStringLiteral("enc:l"));
    // 0.999 seconds past 1700000000, which must be stored as 1700000000 and not rounded up.
    student.set<&Student::id>(QStringLiteral("late"))
        .set<&Student::updatedAt>(Instant::fromEpochMicros(1700000000999000));
    test::waitFor(insertCompanion(db, student));
    // The same companion is used again with a new id and time. One microsecond before 1970 tells
    // flooring (-1) from truncation (0).
    student.set<&Student::id>(QStringLiteral("early")).set<&Student::updatedAt>(Instant::fromEpochMicros(-1));
    test::waitFor(insertCompanion(db, student));

    // Sorted by id, "early" comes before "late", though it was inserted second.
    const SqlRows stored = test::waitFor(db.select(QStringLiteral("SELECT updated_at FROM students ORDER BY id")));
    EXPECT_EQ(stored.at(0).integer(QStringLiteral("updated_at")), -1);  // "early": floored, not truncated
    EXPECT_EQ(stored.at(1).integer(QStringLiteral("updated_at")), 1700000000);
    // The 1 is a condition that holds for each row and gives the ORDER BY a place to follow.
    const auto students = test::waitFor(selectRows<StudentsTable>(db, QStringLiteral("1 ORDER BY id")));
    // The fraction is lost for good: -1 microsecond comes back as a full second before 1970.
    EXPECT_EQ(students.at(0).updatedAt, Instant::fromEpochMicros(-1'000'000));
    EXPECT_EQ(students.at(1).updatedAt, Instant::fromEpochMicros(1700000000'000000));

    // Index 2 is the assessment in kSamples, so reordering the tuple changes what is inserted
    // here. It refers to class c1 from above.
    test::waitFor(insertRow<AssessmentsTable>(db, std::get<2>(kSamples).row));
    EXPECT_EQ(
        test::waitFor(db.select(QStringLiteral("SELECT date FROM assessments"))).first().text(QStringLiteral("date")),
        "2024-02-29");
    // Written by SQL, past the mapping, to get a day into the table that is not in ISO form.
    test::waitFor(db.update(QStringLiteral("UPDATE assessments SET date = '29.02.2024'")));
    try {
        // The read has to throw; reaching the next line means that the wrong form was accepted.
        test::waitFor(selectRows<AssessmentsTable>(db));
        ADD_FAILURE() << "a day in another form was read";
    } catch (const FormatException& error) {
        EXPECT_EQ(error.message(), "Kein Kalendertag (erwartet YYYY-MM-DD)");
    }
}

TEST_F(SchemaTablesTest, WholeRowUpsertClearsAColumnThatIsNullInTheNewRow)
{
    AppDatabase& db = mainDatabase();
    test::waitFor(insertRow<SchoolClassesTable>(db, test::sampleClass()));
    Student pupil = test::sampleStudent();
    // The table is still empty, so this upsert inserts; the second one meets the same id and
    // updates.
    test::waitFor(upsertRow<StudentsTable>(db, pupil));
    // An upsert that skipped null fields would keep "enc:seat" in the row.
    pupil.seat = std::nullopt;
    pupil.encryptedLastName = QStringLiteral("enc:new");
    test::waitFor(upsertRow<StudentsTable>(db, pupil));
    // Comparing the whole list also shows that no second row was added.
    EXPECT_EQ(test::waitFor(selectRows<StudentsTable>(db)), QList<Student>{pupil});
}
