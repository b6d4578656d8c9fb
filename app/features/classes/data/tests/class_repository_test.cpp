/*
 * Runs the class repository against an encrypted database and checks three things: the entities it
 * reads back, the bytes in the database file, and the rows it leaves in the outbox. Setup goes
 * through the repository where seeds and encryption matter, while raw SQL puts rows into states
 * the repository would not write itself. Calls are asynchronous, so waitFor turns them into a
 * value or a thrown exception before the next step. Tests that count outbox rows must clear the
 * outbox after their setup writes, because adding or linking a class fills it as well.
 */
#include "app/features/classes/data/tests/class_storage_fixture.h"

#include "tests/support/wait_until.h"

#include <QUuid>

namespace sorvantik::test {
namespace {

using ClassRepositoryTest = ClassStorageTest;

TEST_F(ClassRepositoryTest, AddedClassIsEncryptedAndSeeded)
{
    const SchoolClassEntity added =
        addClass(QStringLiteral("Zauberklasse"), QStringLiteral("24/25"), QStringLiteral("Alchemiekunde"));
    EXPECT_EQ(added.name, QStringLiteral("Zauberklasse"));
    EXPECT_EQ(added.subject, QStringLiteral("Alchemiekunde"));
    // addClass passes no weight, so 50 is the default for a new class.
    EXPECT_EQ(added.semester1OralWeight, 50);
    EXPECT_EQ(added.examGradingSystem->id(), QStringLiteral("noten_1_6"));
    EXPECT_FALSE(added.roomSize);
    // The room size is set before the file is read, so that the search for clear text below covers
    // this column too.
    sorvantik::test::waitFor(classes->updateRoomSize(added.id, QStringLiteral("LH")));

    const QByteArray raw = rawFile();
    // The quotes belong to the searched text: the bare letters LH could turn up in cipher text by
    // chance. 680.0 is the x coordinate of the first seeded element, so positions are covered
    // along with names and grading systems.
    for (const char* clear : {"Zauberklasse", "Alchemiekunde", "noten_1_6", "fuenf_stufen", "\"LH\"", "680.0"}) {
        EXPECT_FALSE(raw.contains(clear)) << clear;
    }
    const auto seeded = sorvantik::test::waitFor(elements->getElementsForClass(added.id));
    ASSERT_EQ(seeded.size(), 2);
    // Seed ids are the class id plus a fixed suffix, which lets other tests address a seeded
    // element without looking it up.
    EXPECT_EQ(seeded.at(0).id, added.id + QStringLiteral(":tafel"));
    EXPECT_EQ(seeded.at(0).pos, XyPos(680, 20));
    EXPECT_EQ(seeded.at(1).id, added.id + QStringLiteral(":pult"));
    EXPECT_EQ(seeded.at(1).pos, XyPos(740, 80));
    EXPECT_EQ(sorvantik::test::waitFor(classes->getClass(added.id)).roomSize, QStringLiteral("LH"));
}

// A field is encrypted for one row id and one column. Text moved from row A to row B is intact and
// under the right key, yet it must fail to open because B's id is part of the context it is
// decrypted with.
TEST_F(ClassRepositoryTest, CipherTextCopiedToAnotherRowDoesNotOpen)
{
    const SchoolClassEntity a = addClass(QStringLiteral("A"));
    const SchoolClassEntity b = addClass(QStringLiteral("B"));
    // The first argument names the row copied from, the second the row overwritten.
    sorvantik::test::waitFor(db->update(
        QStringLiteral("UPDATE school_classes SET encrypted_name = (SELECT encrypted_name FROM school_classes WHERE "
                       "id = ?) WHERE id = ?"),
        sqlArgs(a.id, b.id)));
    // The list skips the row (it heals at its next write); the single read fails.
    const auto listed = sorvantik::test::waitFor(classes->getClasses());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().id, a.id);
    EXPECT_THROW(sorvantik::test::waitFor(classes->getClass(b.id)), DecryptFailure);
}

// Separates three failures of a single read: text that decrypts but names no known grading system
// gives FormatException, a missing row gives StateError, and text that does not decrypt gives
// DecryptFailure, as the test above shows.
TEST_F(ClassRepositoryTest, UnknownGradingSystemIsSkippedByTheListAndFailsTheSingleRead)
{
    const SchoolClassEntity a = addClass(QStringLiteral("A"));
    // The bad id is encrypted with the proper context for this row and column. Otherwise
    // decryption would fail first and the grading system lookup would never be reached.
    sorvantik::test::waitFor(
        db->update(QStringLiteral("UPDATE school_classes SET exam_grading_system = ? WHERE id = ?"),
                   sqlArgs(encryption->encryptField(QStringLiteral("gibt_es_nicht"),
                                                    ClassMapper::context<&db::SchoolClass::examGradingSystem>(a.id)),
                           a.id)));
    EXPECT_TRUE(sorvantik::test::waitFor(classes->getClasses()).isEmpty());
    EXPECT_THROW(sorvantik::test::waitFor(classes->getClass(a.id)), FormatException);
    EXPECT_THROW(sorvantik::test::waitFor(classes->getClass(QStringLiteral("fehlt"))), StateError);
}

// An update is compared with the entity passed in, and a patch that changes nothing must leave
// both the timestamp and the outbox alone. Writing anyway would queue a needless sync entry.
TEST_F(ClassRepositoryTest, UpdateWritesOnlyWhatDiffersFromTheClassPassedIn)
{
    struct Case
    {
        const char* name;
        ClassUpdate update;
        bool writes;
    };
    // ClassUpdate is filled by position: name, subject, school year, the two semester oral
    // weights, the first semester's weight, the exam system, one more field, and colour. Empty
    // braces leave a field alone. Subject and colour can be absent, so they take a FieldPatch,
    // which tells clearing apart from not touching.
    const Case cases[] = {
        {"same name, set of current subject, clear of absent colour",
         ClassUpdate{QStringLiteral("A"),
                     FieldPatch<QString>::set(QStringLiteral("Mathe")),
                     {},
                     {},
                     {},
                     {},
                     {},
                     {},
                     FieldPatch<int>::clear()},
         false},
        {"same exam system", ClassUpdate{{}, {}, {}, {}, {}, {}, QStringLiteral("noten_1_6"), {}, {}}, false},
        {"same weight", ClassUpdate{{}, {}, {}, 50, {}, {}, {}, {}, {}}, false},
        {"clear subject", ClassUpdate{{}, FieldPatch<QString>::clear(), {}, {}, {}, {}, {}, {}, {}}, true},
        {"new weight", ClassUpdate{{}, {}, {}, {}, 70, {}, {}, {}, {}}, true},
        {"new year", ClassUpdate{{}, {}, QStringLiteral("25/26"), {}, {}, {}, {}, {}, {}}, true},
        {"set colour", ClassUpdate{{}, {}, {}, {}, {}, {}, {}, {}, FieldPatch<int>::set(120)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a class of its own, so a write in one case cannot change the starting
        // values of the next.
        const SchoolClassEntity stored =
            addClass(QStringLiteral("A"), QStringLiteral("24/25"), QStringLiteral("Mathe"));
        // The timestamp is forced to 1 because an update may run within the same clock tick as the
        // insert; equal stamps would then hide a real write. The entity is read again afterwards
        // so that it carries this 1.
        sorvantik::test::waitFor(
            db->update(QStringLiteral("UPDATE school_classes SET updated_at = 1 WHERE id = ?"), {stored.id}));
        const SchoolClassEntity before = sorvantik::test::waitFor(classes->getClass(stored.id));
        // Must follow the setup writes, so that the rows counted below come from updateClass
        // alone.
        clearOutbox();
        sorvantik::test::waitFor(classes->updateClass(before, c.update));
        const SchoolClassEntity after = sorvantik::test::waitFor(classes->getClass(stored.id));
        EXPECT_EQ(after.updatedAt != before.updatedAt, c.writes);
        EXPECT_EQ(outboxCount() > 0, c.writes);
    }
    // Clearing one field must not disturb its neighbours: the subject goes, while name and school
    // year stay as they were.
    const SchoolClassEntity stored = addClass(QStringLiteral("B"), QStringLiteral("24/25"), QStringLiteral("Mathe"));
    sorvantik::test::waitFor(
        classes->updateClass(stored, ClassUpdate{{}, FieldPatch<QString>::clear(), {}, {}, {}, {}, {}, {}, {}}));
    const SchoolClassEntity cleared = sorvantik::test::waitFor(classes->getClass(stored.id));
    EXPECT_FALSE(cleared.subject);
    EXPECT_EQ(cleared.name, QStringLiteral("B"));
    EXPECT_EQ(cleared.schoolYear, QStringLiteral("24/25"));
}

// Storing the same code twice is a no-op, but only if the stored value can be read. An unreadable
// value counts as different, so the write goes ahead and repairs the row.
TEST_F(ClassRepositoryTest, RoomSizeOfTheStoredCodeWritesNothingAndAnUnreadableOneHeals)
{
    const SchoolClassEntity a = addClass(QStringLiteral("A"));
    sorvantik::test::waitFor(classes->updateRoomSize(a.id, QStringLiteral("S")));
    clearOutbox();
    sorvantik::test::waitFor(classes->updateRoomSize(a.id, QStringLiteral("S")));
    EXPECT_EQ(outboxCount(), 0);
    // This text is no valid cipher text. Setting S again must replace it, although S was also the
    // last code properly stored.
    sorvantik::test::waitFor(
        db->update(QStringLiteral("UPDATE school_classes SET encrypted_room_size = 'kaputt' WHERE id = ?"), {a.id}));
    sorvantik::test::waitFor(classes->updateRoomSize(a.id, QStringLiteral("S")));
    EXPECT_EQ(sorvantik::test::waitFor(classes->getClass(a.id)).roomSize, QStringLiteral("S"));
    // An unknown class id is ignored here, unlike in getClass: an exception would surface through
    // waitFor and fail the test.
    sorvantik::test::waitFor(classes->updateRoomSize(QStringLiteral("fehlt"), QStringLiteral("S")));
}

// The second count is the number of students in the given years: 2 for 23/24 alone, 2 + 1 = 3 for
// both years. An empty list and a year without classes both give zero counts instead of an error.
TEST_F(ClassRepositoryTest, CascadeCountsOfYears)
{
    EXPECT_EQ(sorvantik::test::waitFor(classes->countCascadeOfYears({})), CascadeCounts{});
    const SchoolClassEntity a = addClass(QStringLiteral("A"), QStringLiteral("23/24"));
    const SchoolClassEntity b = addClass(QStringLiteral("B"), QStringLiteral("24/25"));
    addStudent(a.id, QStringLiteral("Ada"), QStringLiteral("L"));
    addStudent(a.id, QStringLiteral("Bob"), QStringLiteral("M"));
    addStudent(b.id, QStringLiteral("Cem"), QStringLiteral("N"));
    EXPECT_EQ(sorvantik::test::waitFor(classes->countCascadeOfYears({QStringLiteral("23/24")})), (CascadeCounts{0, 2}));
    EXPECT_EQ(
        sorvantik::test::waitFor(classes->countCascadeOfYears({QStringLiteral("23/24"), QStringLiteral("24/25")})),
        (CascadeCounts{0, 3}));
    EXPECT_EQ(sorvantik::test::waitFor(classes->countCascadeOfYears({QStringLiteral("19/20")})), CascadeCounts{});
    EXPECT_EQ(sorvantik::test::waitFor(classes->countClasses()), 2);
}

// An import creates classes from entries and links existing classes in the same call. The
// repository stores the primary flag of a link as given and does not work it out itself.
TEST_F(ClassRepositoryTest, ImportWritesTheCarriedPrimaryFlag)
{
    const SchoolClassEntity b = addClass(QStringLiteral("B"));
    // The service counts links made earlier in the same run: only the first becomes primary.
    sorvantik::test::waitFor(classes->importClassesWithMappings(
        QStringLiteral("24/25"), QStringLiteral("noten_1_6"), QStringLiteral("fuenf_stufen"),
        {ClassImportEntry{ExternalClassRef{7, 70}, QStringLiteral("7a"), QStringLiteral("Bio")}},
        {ClassImportLink{b.id, ExternalClassRef{1, 10}, true}, ClassImportLink{b.id, ExternalClassRef{2, 20}, false}}));
    const auto linksOfB = sorvantik::test::waitFor(classes->getMappingsForClass(b.id));
    ASSERT_EQ(linksOfB.size(), 2);
    EXPECT_EQ(std::count_if(linksOfB.begin(), linksOfB.end(), [](const auto& link) { return link.isPrimary; }), 1);
    // The link id is derived from the class id and both WebUntis ids, so the same course linked to
    // the same class always has the same id.
    EXPECT_EQ(linksOfB.first().id, encryption->deterministicId(RecordIdInput::untisMapping(b.id, 1, 10)));

    const auto ofYear = sorvantik::test::waitFor(classes->getMappingsForSchoolYear(QStringLiteral("24/25")));
    // Two links of B plus one for the imported 7a; B counts because addClass puts it in 24/25 by
    // default.
    EXPECT_EQ(ofYear.size(), 3);
    // The new class's id is not known here, so it is found through the one link that does not
    // belong to B.
    const auto created =
        std::find_if(ofYear.begin(), ofYear.end(), [&](const auto& link) { return link.classId != b.id; });
    ASSERT_NE(created, ofYear.end());
    EXPECT_TRUE(created->isPrimary);
    EXPECT_EQ(sorvantik::test::waitFor(classes->getClass(created->classId)).name, QStringLiteral("7a"));
    // An imported class gets the same two seeded elements as one added by hand.
    EXPECT_EQ(sorvantik::test::waitFor(elements->getElementsForClass(created->classId)).size(), 2);
    EXPECT_FALSE(rawFile().contains("Bio"));
}

// Repeating a link is a no-op only while the flag is unchanged; a different flag updates the
// existing link.
TEST_F(ClassRepositoryTest, LinkingAgainWithTheSameFlagWritesNothing)
{
    const SchoolClassEntity a = addClass(QStringLiteral("A"));
    sorvantik::test::waitFor(classes->addWebUntisMapping(a.id, 3, 30, true));
    clearOutbox();
    sorvantik::test::waitFor(classes->addWebUntisMapping(a.id, 3, 30, true));
    EXPECT_EQ(outboxCount(), 0);
    sorvantik::test::waitFor(classes->addWebUntisMapping(a.id, 3, 30, false));
    EXPECT_FALSE(sorvantik::test::waitFor(classes->getMappingsForClass(a.id)).first().isPrimary);
}

TEST_F(ClassRepositoryTest, DeletingAClassCascadesToEverythingKeyedToIt)
{
    const SchoolClassEntity a = addClass(QStringLiteral("A"));
    // A second class shows that the delete stays within its own class: its two seeded elements
    // must survive.
    const SchoolClassEntity keep = addClass(QStringLiteral("B"));
    const QString student = addStudent(a.id, QStringLiteral("Ada"), QStringLiteral("L"));
    sorvantik::test::waitFor(checklists->create(a.id, QStringLiteral("Elternbrief")));
    // The id is read from the table, which holds just this one checklist.
    const QString checklist = texts(QStringLiteral("SELECT id FROM checklists")).first();
    sorvantik::test::waitFor(checklists->toggle(checklist, student, true));
    sorvantik::test::waitFor(classes->addWebUntisMapping(a.id, 3, 30, true));
    sorvantik::test::waitFor(classes->deleteClassWithAllData(a));
    for (const char* table : {"students", "checklists", "checklist_states", "web_untis_mappings"}) {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0) << table;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM room_elements")), 2);
    EXPECT_EQ(sorvantik::test::waitFor(classes->getClasses()).size(), 1);
}

// Deleting a class reaches the two watches differently: the list emits again without it, while the
// watch on that class reports an error.
TEST_F(ClassRepositoryTest, WatchedClassesFollowWritesAndTheSingleWatchErrsWhenGone)
{
    // Declared before the subscription whose callback captures it by reference, so it is destroyed
    // after it. The same holds for errors below.
    QList<int> sizes;
    const Subscription listing =
        classes->watchClasses().listen([&](const QList<SchoolClassEntity>& list) { sizes.append(int(list.size())); });
    const SchoolClassEntity a = addClass(QStringLiteral("A"));
    int errors = 0;
    const Subscription single =
        classes->watchClass(a.id).listen([](const SchoolClassEntity&) {}, [&](std::exception_ptr) { ++errors; });
    sorvantik::test::waitFor(classes->deleteClassWithAllData(a));
    EXPECT_TRUE(waitUntil([&] { return errors > 0; }));
    // Notifications arrive later than the write, hence the waiting. A last size of 0 could also be
    // the list from before the add, so the check for a size of 1 proves that the add was seen.
    EXPECT_TRUE(waitUntil([&] { return !sizes.isEmpty() && sizes.last() == 0; }));
    EXPECT_TRUE(sizes.contains(1));
}

}  // namespace
}  // namespace sorvantik::test
