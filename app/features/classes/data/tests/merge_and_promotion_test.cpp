/*
 * Tests the two operations that carry a class's data to another class. A merge moves the source's
 * rows to the target and removes the source, while a promotion copies pupils into new or existing
 * classes and leaves the source in place. Rows are set up through the repositories, helper inserts
 * and raw SQL, then read back partly as raw columns, because ids, NULLs and owners matter as much
 * as decrypted values. Moving or copying a row has to respect that encrypted fields and link ids
 * depend on the id they were made for.
 */
#include "packages/schema/assessments_table.h"
#include "packages/schema/grades_table.h"
#include "packages/schema/schedules_table.h"
#include "app/core/database/tables/table_writes.h"
#include "app/features/classes/data/tests/class_storage_fixture.h"

namespace sorvantik::test {
namespace {

class MergeAndPromotionTest : public ClassStorageTest
{
protected:
    // Returns the raw seat texts, with the word NULL for a student without a seat. The query sets
    // no order, so with several students callers count entries and do not rely on positions.
    QStringList seatsOf(const QString& classId)
    {
        return texts(QStringLiteral("SELECT COALESCE(seat, 'NULL') FROM students WHERE class_id = ?"), {classId});
    }
    // Decrypts with the student's own id. For a copied pupil this succeeds only if the name was
    // encrypted anew for the new id; a copied cipher text would fail to open.
    QString firstNameOf(const QString& studentId)
    {
        const QString cipher =
            texts(QStringLiteral("SELECT encrypted_first_name FROM students WHERE id = ?"), {studentId}).first();
        return encryption->decryptField(
            cipher, FieldCryptoContext{studentId, FieldId(QStringLiteral("students.encrypted_first_name"))});
    }
};

TEST_F(MergeAndPromotionTest, MergeMovesStudentsWithoutSeatsAndReLinksCourses)
{
    const SchoolClassEntity source = addClass(QStringLiteral("Quelle"));
    const SchoolClassEntity target = addClass(QStringLiteral("Ziel"));
    // Both pupils have a seat at first, so exactly one NULL after the merge shows that the moved
    // pupil lost hers and the target's pupil kept his.
    const QString ada = addStudent(source.id, QStringLiteral("Ada"), QStringLiteral("L"), XyPos(20, 20));
    addStudent(target.id, QStringLiteral("Bob"), QStringLiteral("M"), XyPos(160, 20));
    sorvantik::test::waitFor(checklists->create(source.id, QStringLiteral("Geld")));
    // The source's assessment with Ada's grade on it, and its lesson: they would go with the source.
    const Instant now = Instant::now();
    // The assessment goes in before the grade because foreign keys are on and the grade refers to
    // it.
    sorvantik::test::waitFor(insertRow<db::AssessmentsTable>(
        *db, db::Assessment{QStringLiteral("a1"), source.id, QStringLiteral("x"), QStringLiteral("x"), 1,
                            QStringLiteral("x"), CalendarDay::parse(QStringLiteral("2024-10-07")), now}));
    sorvantik::test::waitFor(insertRow<db::GradesTable>(*db, db::Grade{QStringLiteral("g1"), ada, QStringLiteral("a1"),
                                                                       std::nullopt, QStringLiteral("noten_1_6"),
                                                                       QStringLiteral("x"), std::nullopt, now}));
    sorvantik::test::waitFor(insertRow<db::SchedulesTable>(
        *db, db::Schedule{QStringLiteral("l1"), source.id, 1, 1, QStringLiteral("x"), QStringLiteral("x"),
                          CalendarDay::parse(QStringLiteral("2024-08-01")),
                          CalendarDay::parse(QStringLiteral("2025-07-31")), now, false}));
    // Shared course: the target keeps its own link. Two primary source links: only the first
    // re-created one is primary.
    sorvantik::test::waitFor(classes->addWebUntisMapping(target.id, 1, 10, false));
    sorvantik::test::waitFor(classes->addWebUntisMapping(source.id, 1, 10, true));
    sorvantik::test::waitFor(classes->addWebUntisMapping(source.id, 2, 20, true));
    sorvantik::test::waitFor(classes->addWebUntisMapping(source.id, 3, 30, true));

    sorvantik::test::waitFor(classes->mergeClasses(source, target));

    const QStringList seats = seatsOf(target.id);
    ASSERT_EQ(seats.size(), 2);
    // Seats do not move along, since a place in the source's room means nothing in the target's
    // and could already be taken there.
    EXPECT_EQ(seats.count(QStringLiteral("NULL")), 1);
    EXPECT_EQ(sorvantik::test::waitFor(checklists->getForClass(target.id)).size(), 1);
    const auto links = sorvantik::test::waitFor(classes->getMappingsForClass(target.id));
    // Four links go in and three remain: course 1 was linked to both classes and collapses into
    // one link.
    ASSERT_EQ(links.size(), 3);
    QHash<int, bool> primaryByCourse;
    for (const auto& link : links) {
        primaryByCourse.insert(link.untisClassId, link.isPrimary);
        // The class id is part of the link id, so the id has to be derived again for the target.
        // Changing only class_id would leave an id that a later link to the same course would not
        // match.
        EXPECT_EQ(link.id, encryption->deterministicId(
                               RecordIdInput::untisMapping(target.id, link.untisClassId, link.untisSubjectId)));
    }
    // Course 1 keeps the target's false although the source's link said true. Course 2 is the
    // first link re-created and stays primary; course 3 was primary too but is demoted, so the
    // target ends up with one primary link.
    EXPECT_EQ(primaryByCourse, (QHash<int, bool>{{1, false}, {2, true}, {3, false}}));
    EXPECT_THROW(sorvantik::test::waitFor(classes->getClass(source.id)), StateError);
    EXPECT_EQ(texts(QStringLiteral("SELECT class_id FROM assessments")), QStringList{target.id});
    EXPECT_EQ(texts(QStringLiteral("SELECT class_id FROM schedules")), QStringList{target.id});
    // The grade still points to Ada's old id, which shows that students are moved and keep their
    // identity.
    EXPECT_EQ(texts(QStringLiteral("SELECT student_id FROM grades WHERE assessment_id = 'a1'")), QStringList{ada});
    // The source's seeds went with it; the target keeps its own.
    EXPECT_EQ(texts(QStringLiteral("SELECT DISTINCT class_id FROM room_elements")), QStringList{target.id});
}

// Runs one plan with a new and an existing target, first with seating and checklists and then
// without. A new class takes over the source's settings; an existing class only receives pupils.
TEST_F(MergeAndPromotionTest, PromotionToNewAndExistingClasses)
{
    SchoolClassEntity source = addClass(QStringLiteral("5a"), QStringLiteral("24/25"), QStringLiteral("Mathe"));
    sorvantik::test::waitFor(
        classes->updateClass(source, ClassUpdate{{}, {}, {}, 30, 40, 60, {}, {}, FieldPatch<int>::set(200)}));
    sorvantik::test::waitFor(classes->updateRoomSize(source.id, QStringLiteral("L")));
    // Read again so that the plan carries the weights, colour and room size just written, not the
    // values from before.
    source = sorvantik::test::waitFor(classes->getClass(source.id));
    const SchoolClassEntity other = addClass(QStringLiteral("5b"));
    const SchoolClassEntity existing = addClass(QStringLiteral("6b"), QStringLiteral("25/26"));
    const QString ada = addStudent(source.id, QStringLiteral("Ada"), QStringLiteral("L"), XyPos(20, 20));
    addStudent(other.id, QStringLiteral("Bob"), QStringLiteral("M"), XyPos(20, 20));
    sorvantik::test::waitFor(checklists->create(source.id, QStringLiteral("Elternbrief")));
    // This link is there to show that it is not carried over: the new class is expected to have
    // none.
    sorvantik::test::waitFor(classes->addWebUntisMapping(source.id, 1, 10, true));
    // An unreadable position is copied without one; the promotion still succeeds.
    sorvantik::test::waitFor(
        db->update(QStringLiteral("UPDATE room_elements SET encrypted_pos = 'kaputt' WHERE id = ?"),
                   {source.id + QStringLiteral(":pult")}));

    struct Case
    {
        const char* name;
        PromotionOptions options;
    };
    // Both rounds work on the same database. Each creates another 6a, while the existing 6b
    // collects pupils from both.
    for (const Case& c : {Case{"with seating and checklists", {true, true}}, Case{"without", {false, false}}}) {
        SCOPED_TRACE(c.name);
        PromotionPlan plan{QStringLiteral("25/26"),
                           {ClassPromotion{source, QStringLiteral("6a"), NewClass{QStringLiteral("25/26")}},
                            ClassPromotion{other, QStringLiteral("6b"), ExistingClass{existing.id, existing.name}}},
                           c.options};
        const PromotionReceipt receipt = sorvantik::test::waitFor(classes->promoteClasses(plan));
        ASSERT_EQ(receipt.createdClassIds.size(), 1);
        EXPECT_EQ(receipt.receivingClassIds, QStringList{existing.id});
        EXPECT_EQ(receipt.targetYear, QStringLiteral("25/26"));

        const SchoolClassEntity created = sorvantik::test::waitFor(classes->getClass(receipt.createdClassIds.first()));
        EXPECT_EQ(created.name, QStringLiteral("6a"));
        EXPECT_EQ(created.subject, QStringLiteral("Mathe"));
        EXPECT_EQ(created.schoolYear, QStringLiteral("25/26"));
        EXPECT_EQ(std::tuple(created.semester1OralWeight, created.semester2OralWeight, created.semester1Weight),
                  std::tuple(30, 40, 60));
        EXPECT_EQ(created.color, 200);
        EXPECT_EQ(created.roomSize, QStringLiteral("L"));

        const QStringList copiedIds = texts(QStringLiteral("SELECT id FROM students WHERE class_id = ?"), {created.id});
        ASSERT_EQ(copiedIds.size(), 1);
        // The pupil is copied under a new id, so the original stays with the source class.
        EXPECT_NE(copiedIds.first(), ada);
        EXPECT_EQ(firstNameOf(copiedIds.first()), QStringLiteral("Ada"));
        EXPECT_EQ(seatsOf(created.id).first() != QStringLiteral("NULL"), c.options.seating);
        // Into an existing class seats never carry.
        EXPECT_EQ(seatsOf(existing.id).count(QStringLiteral("NULL")), seatsOf(existing.id).size());

        const auto elementRows = texts(QStringLiteral("SELECT id FROM room_elements WHERE class_id = ?"), {created.id});
        EXPECT_EQ(elementRows.size(), 2);
        // The id tells where the elements come from. With seating they are copies under other ids;
        // without it the new class has its own seeds, whose ids end in the fixed suffix.
        EXPECT_EQ(elementRows.contains(created.id + QStringLiteral(":tafel")), !c.options.seating);
        if (c.options.seating) {
            // Of the two copied elements only the one with the damaged position has none; the
            // other keeps its place.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM room_elements WHERE class_id = '") + created.id
                            + QStringLiteral("' AND encrypted_pos IS NULL")),
                      1);
        }
        EXPECT_EQ(sorvantik::test::waitFor(checklists->getForClass(created.id)).size(), c.options.checklists ? 1 : 0);
        EXPECT_TRUE(sorvantik::test::waitFor(classes->getMappingsForClass(created.id)).isEmpty());
    }
    // Promoting twice into one existing class duplicates its pupils.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM students WHERE class_id = '") + existing.id + u'\''), 2);
    EXPECT_FALSE(rawFile().contains("Elternbrief"));
}

// A name that cannot be read stops the promotion, unlike an unreadable element position, which is
// dropped. Everything is undone together: there is still one class, so no 6a, and still two
// students, so no copy of Ada, whose own fields are readable.
TEST_F(MergeAndPromotionTest, AnUnreadableNameRollsTheWholePromotionBack)
{
    const SchoolClassEntity source = addClass(QStringLiteral("5a"));
    addStudent(source.id, QStringLiteral("Ada"), QStringLiteral("L"));
    const QString broken = addStudent(source.id, QStringLiteral("Bob"), QStringLiteral("M"));
    sorvantik::test::waitFor(
        db->update(QStringLiteral("UPDATE students SET encrypted_last_name = 'kaputt' WHERE id = ?"), {broken}));
    const PromotionPlan plan{QStringLiteral("25/26"),
                             {ClassPromotion{source, QStringLiteral("6a"), NewClass{QStringLiteral("25/26")}}},
                             PromotionOptions{}};
    EXPECT_THROW(sorvantik::test::waitFor(classes->promoteClasses(plan)), DecryptFailure);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM school_classes")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM students")), 2);
}

}  // namespace
}  // namespace sorvantik::test
