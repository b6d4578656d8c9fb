/*
 * Checks how deletes spread through the foreign keys of the schema. Each test adds rows to the
 * seeded database, deletes a parent row, and counts what is left in the tables below and beside
 * it. The counts rest on the seeded rows plus those added here, so a change to the seed can change
 * the expected numbers. Rows are inserted without column names, so the values must follow the
 * column order of the tables.
 */
#include "app/core/database/tables/tests/schema_seeded_fixture.h"

using namespace sorvantik;

namespace {

using SchemaCascadeTest = test::SchemaSeededTest;

// The statements run one after another, because a grade or tick needs its pupil to exist already.
// The list is taken by value so that it stays alive in the coroutine's frame, while the scope must
// outlive the task.
QCoro::Task<void> runAll(DbScope& scope, QStringList statements)
{
    for (const QString& sql : statements) {
        co_await scope.execute(sql);
    }
}

}  // namespace

// The delete has to travel two levels: from the class to its pupils, and from them to their
// grades, events and statuses. Ticks can be reached on two ways, through the checklist and through
// the pupil.
TEST_F(SchemaCascadeTest, AClassTakesItsStudentsGradesEventsStatusesRoomElementsChecklistsAndLinks)
{
    // A second pupil of the class with rows of its own, and a pupil of another class.
    const QStringList more{
        QStringLiteral("INSERT INTO students VALUES ('s2', 'c1', 'f', 'l', NULL, 1)"),
        QStringLiteral("INSERT INTO students VALUES ('s3', 'c3', 'f', 'l', NULL, 1)"),
        QStringLiteral("INSERT INTO grades VALUES ('g4', 's2', NULL, '2024-09-03', 'de', 'v', NULL, 1)"),
        QStringLiteral("INSERT INTO checklist_states VALUES ('k3:s2', 'k3', 's2', 1, 1)"),
    };
    // This lambda is no coroutine itself. It only hands a copy of the list to runAll, so its
    // captured reference is not needed once the call has returned.
    auto add = [&more](DbScope& scope) { return runAll(scope, more); };
    test::waitFor(db().transaction(add));

    test::waitFor(db().remove(QStringLiteral("DELETE FROM school_classes WHERE id = 'c1'")));

    // The whole tables are counted, so seeded and added rows must both be gone. Grade g4 has a
    // date and no assessment, so it can go only by way of its pupil s2.
    for (const char* table : {"assessments", "schedules", "room_elements", "checklists", "web_untis_mappings", "grades",
                              "grade_overrides", "student_events", "daily_student_statuses", "checklist_states"}) {
        EXPECT_EQ(count(QString::fromUtf8(table)), 0) << table;
    }
    EXPECT_EQ(count(QStringLiteral("students"), QStringLiteral("class_id = 'c1'")), 0);
    // Pupil s3 belongs to class c3 and shows that the delete stays within c1.
    EXPECT_EQ(count(QStringLiteral("students"), QStringLiteral("id = 's3'")), 1);
    // Nothing outside the class goes with it.
    for (const char* table : {"school_classes", "timegrid_units", "untis_lessons", "holidays", "school_years"}) {
        // The one class left is c3. Lessons survive although the mappings go, because
        // untis_lessons has no foreign key to a class.
        EXPECT_EQ(count(QString::fromUtf8(table)), 1) << table;
    }
}

// Pupil s2 shares assessment a1 and checklist k1 with the deleted s1. Its grade and tick must
// stay, which shows that a cascade does not run sideways through a common parent.
TEST_F(SchemaCascadeTest, APupilTakesItsGradesOverridesEventsStatusesAndTicks)
{
    // Grade g4 hangs on an assessment here, so its date must be NULL: the table demands exactly
    // one of the two.
    const QStringList more{
        QStringLiteral("INSERT INTO students VALUES ('s2', 'c1', 'f', 'l', NULL, 1)"),
        QStringLiteral("INSERT INTO grades VALUES ('g4', 's2', 'a1', NULL, 'de', 'v', NULL, 1)"),
        QStringLiteral("INSERT INTO checklist_states VALUES ('k1:s2', 'k1', 's2', 1, 1)"),
    };
    auto add = [&more](DbScope& scope) { return runAll(scope, more); };
    test::waitFor(db().transaction(add));

    test::waitFor(db().remove(QStringLiteral("DELETE FROM students WHERE id = 's1'")));

    // Taken together, the two counts say that a single grade is left and that it belongs to s2.
    EXPECT_EQ(count(QStringLiteral("grades")), 1);
    EXPECT_EQ(count(QStringLiteral("grades"), QStringLiteral("student_id = 's2'")), 1);
    EXPECT_EQ(count(QStringLiteral("checklist_states")), 1);
    for (const char* table : {"grade_overrides", "student_events", "daily_student_statuses"}) {
        EXPECT_EQ(count(QString::fromUtf8(table)), 0) << table;
    }
    // A cascade runs from parent to child only, so the assessment and the checklists remain
    // although rows that pointed to them are gone.
    EXPECT_EQ(count(QStringLiteral("assessments")), 1);
    EXPECT_EQ(count(QStringLiteral("checklists")), 2);
}

TEST_F(SchemaCascadeTest, AnAssessmentTakesOnlyItsGradesAndAChecklistOnlyItsTicks)
{
    // Adds a tick of the same pupil on another checklist, so that deleting k1 has something it
    // must leave alone.
    test::waitFor(db().insert(QStringLiteral("INSERT INTO checklist_states VALUES ('k3:s1', 'k3', 's1', 1, 1)")));

    test::waitFor(db().remove(QStringLiteral("DELETE FROM assessments WHERE id = 'a1'")));
    test::waitFor(db().remove(QStringLiteral("DELETE FROM checklists WHERE id = 'k1'")));

    EXPECT_EQ(count(QStringLiteral("grades"), QStringLiteral("id = 'g1'")), 0);
    // Its assessment_id is NULL, and a NULL foreign key refers to no parent row, so no assessment
    // can take it along.
    EXPECT_EQ(count(QStringLiteral("grades"), QStringLiteral("id = 'g2'")), 1);  // the daily grade stays
    EXPECT_EQ(count(QStringLiteral("checklist_states")), 1);
    EXPECT_EQ(count(QStringLiteral("checklist_states"), QStringLiteral("id = 'k3:s1'")), 1);
    // The pupil is the other parent of these grades and ticks and is not touched when they go.
    EXPECT_EQ(count(QStringLiteral("students")), 1);
}
