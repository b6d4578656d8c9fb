/*
 * Runs the checklist and room element repositories against the database of the shared class
 * fixture. The tests write through the repositories, then look at the result through their reads,
 * through plain SQL and through the outbox, where a write that changes nothing must leave no
 * entry. Damaged cipher texts are planted by direct UPDATE statements, which go round the
 * repositories, to show that reads fail and that the next write repairs the row. Most steps build
 * on the state left by the one before, so their order matters.
 */
#include "app/features/classes/data/tests/class_storage_fixture.h"
#include "app/features/classes/data/seed_default_room_elements.h"
#include "packages/core/checklist_state_id.h"

namespace sorvantik::test {
namespace {

using ChecklistRepositoryTest = ClassStorageTest;
using RoomElementRepositoryTest = ClassStorageTest;

QStringList names(const QList<ChecklistEntity>& list)
{
    QStringList result;
    for (const ChecklistEntity& entity : list) {
        result.append(entity.name);
    }
    return result;
}

TEST_F(ChecklistRepositoryTest, OrderFollowsTheLastWriteAndEqualRenamesWriteNothing)
{
    const SchoolClassEntity a = addClass(QStringLiteral("A"));
    for (const char* name : {"Geld", "Brief", "Ausflug"}) {
        sorvantik::test::waitFor(checklists->create(a.id, QString::fromLatin1(name)));
    }
    // Written in the same second: the id decides, so the order is stable.
    sorvantik::test::waitFor(db->update(QStringLiteral("UPDATE checklists SET updated_at = 5")));
    // With all three times equal to 5, any order other than by id would show up here.
    auto list = sorvantik::test::waitFor(checklists->getForClass(a.id));
    QStringList ids;
    for (const auto& entity : list) {
        ids.append(entity.id);
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));

    const QString first = list.first().id;
    clearOutbox();
    // Renaming to the name already stored must be recognised as no change, although the name is
    // encrypted in the table.
    sorvantik::test::waitFor(checklists->rename(first, list.first().name));
    EXPECT_EQ(outboxCount(), 0);
    // A real rename lifts the time from 5 to now, which moves the checklist from first to last
    // place.
    sorvantik::test::waitFor(checklists->rename(first, QStringLiteral("Umbenannt")));
    EXPECT_EQ(names(sorvantik::test::waitFor(checklists->getForClass(a.id))).last(), QStringLiteral("Umbenannt"));
    // The second id is chosen on purpose: should this write fall in the same second as the rename,
    // the id decides, and ids[1] sorts after ids[0]. It is last either way.
    sorvantik::test::waitFor(checklists->setHidden(ids.at(1), true));
    list = sorvantik::test::waitFor(checklists->getForClass(a.id));
    EXPECT_EQ(list.last().id, ids.at(1));
    EXPECT_TRUE(list.last().hidden);

    // An unreadable name fails the list until a rename overwrites it.
    sorvantik::test::waitFor(
        db->update(QStringLiteral("UPDATE checklists SET encrypted_name = 'kaputt' WHERE id = ?"), {first}));
    EXPECT_THROW(sorvantik::test::waitFor(checklists->getForClass(a.id)), DecryptFailure);
    // The rename must get past the unreadable old name instead of failing on the comparison with
    // it.
    sorvantik::test::waitFor(checklists->rename(first, QStringLiteral("Geheilt")));
    EXPECT_EQ(sorvantik::test::waitFor(checklists->getForClass(a.id)).size(), 3);
    // The name may reach the database file only as cipher text.
    EXPECT_FALSE(rawFile().contains("Geheilt"));
    // An unknown id is passed over without an exception.
    sorvantik::test::waitFor(checklists->rename(QStringLiteral("fehlt"), QStringLiteral("x")));
}

TEST_F(ChecklistRepositoryTest, TogglingUpsertsOneRowThatUntickingKeeps)
{
    const SchoolClassEntity a = addClass(QStringLiteral("A"));
    const QString student = addStudent(a.id, QStringLiteral("Ada"), QStringLiteral("L"));
    EXPECT_TRUE(sorvantik::test::waitFor(checklists->getStatesForClass(a.id)).isEmpty());
    sorvantik::test::waitFor(checklists->create(a.id, QStringLiteral("Geld")));
    const QString checklist = texts(QStringLiteral("SELECT id FROM checklists")).first();
    sorvantik::test::waitFor(checklists->toggle(checklist, student, true));
    // Emptied after the first tick, so that what follows is captured from the untick alone.
    clearOutbox();
    sorvantik::test::waitFor(checklists->toggle(checklist, student, false));
    EXPECT_EQ(sorvantik::test::waitFor(checklists->getStatesForClass(a.id)),
              (QList<ChecklistStateEntity>{{checklist, student, false}}));
    // The row id is derived from checklist and student, so the second toggle meets the row of the
    // first.
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM checklist_states")),
              QStringList{checklistStateId(checklist, student)});
    // An update, not a delete and insert: no delete is captured.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log WHERE operation_type = 'DELETE'")), 0);
    // Removing a checklist takes its states along, including unticked ones.
    sorvantik::test::waitFor(checklists->remove(checklist));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM checklist_states")), 0);
}

TEST_F(RoomElementRepositoryTest, SeedingTwiceKeepsTheFirstElements)
{
    const SchoolClassEntity a = addClass(QStringLiteral("A"));
    // A layout save inserts nothing, so this works only because adding the class has already
    // seeded the board. Moving it to (100, 0) makes it differ from the seed place (680, 20), and
    // an overwrite by the second seeding would be noticed.
    sorvantik::test::waitFor(
        elements->saveElementLayout({{a.id + QStringLiteral(":tafel"), {QStringLiteral("board"), false, 100, 0}}}));
    sorvantik::test::waitFor(seedDefaultRoomElements(*db, *encryption, a.id));
    const auto list = sorvantik::test::waitFor(elements->getElementsForClass(a.id));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.first().pos, XyPos(100, 0));
    // DO NOTHING covers only the id: a class that does not exist still fails.
    EXPECT_ANY_THROW(sorvantik::test::waitFor(seedDefaultRoomElements(*db, *encryption, QStringLiteral("fehlt"))));
}

TEST_F(RoomElementRepositoryTest, LayoutWritesOnlyChangedExistingElements)
{
    const SchoolClassEntity a = addClass(QStringLiteral("A"));
    const QString board = a.id + QStringLiteral(":tafel");
    const QString desk = a.id + QStringLiteral(":pult");
    // Drops the entries left by creating the class, so the count below covers the layout save
    // alone.
    clearOutbox();
    // Board and desk are sent exactly as seeded: 680 is (1600 - 240) / 2 and 740 is (1600 - 120) /
    // 2. The third id has no row and must not create one.
    sorvantik::test::waitFor(
        elements->saveElementLayout({{board, {QStringLiteral("board"), false, 680, 20}},
                                     {desk, {QStringLiteral("desk"), false, 740, 80}},
                                     {QStringLiteral("gelöscht"), {QStringLiteral("door"), false, 0, 0}}}));
    EXPECT_EQ(outboxCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM room_elements")), 2);

    // Only turned: rewritten. An unreadable position heals.
    sorvantik::test::waitFor(
        db->update(QStringLiteral("UPDATE room_elements SET encrypted_pos = 'kaputt' WHERE id = ?"), {desk}));
    EXPECT_THROW(sorvantik::test::waitFor(elements->getElementsForClass(a.id)), DecryptFailure);
    // The board differs only in its direction. The desk is sent to its old place, yet has to be
    // written, because its stored position can no longer be compared.
    sorvantik::test::waitFor(elements->saveElementLayout(
        {{board, {QStringLiteral("board"), true, 680, 20}}, {desk, {QStringLiteral("desk"), false, 740, 80}}}));
    const auto list = sorvantik::test::waitFor(elements->getElementsForClass(a.id));
    EXPECT_TRUE(list.at(0).vertical);
    EXPECT_EQ(list.at(1).pos, XyPos(740, 80));
}

TEST_F(RoomElementRepositoryTest, CreatedElementsLieHorizontalAndPositionsAreBoundToTheirRow)
{
    const SchoolClassEntity a = addClass(QStringLiteral("A"));
    const QString door = sorvantik::test::waitFor(elements->createElement(a.id, QStringLiteral("door"), 120, 0));
    sorvantik::test::waitFor(db->update(QStringLiteral("UPDATE room_elements SET encrypted_pos = NULL WHERE id = ?"),
                                        {a.id + QStringLiteral(":pult")}));
    // A NULL position must come back as an element without a position, not as a failed read. The
    // three elements are the two seeds and the door.
    auto list = sorvantik::test::waitFor(elements->getElementsForClass(a.id));
    ASSERT_EQ(list.size(), 3);
    EXPECT_FALSE(list.at(1).pos);
    EXPECT_FALSE(list.at(2).vertical);
    EXPECT_EQ(list.at(2).pos, XyPos(120, 0));
    // A position copied to another row does not open there.
    sorvantik::test::waitFor(db->update(
        QStringLiteral(
            "UPDATE room_elements SET encrypted_pos = (SELECT encrypted_pos FROM room_elements WHERE id = ?) "
            "WHERE id = ?"),
        sqlArgs(door, a.id + QStringLiteral(":tafel"))));
    // The copied text is intact, but it was encrypted under the door's id and is now opened under
    // the board's.
    EXPECT_THROW(sorvantik::test::waitFor(elements->getElementsForClass(a.id)), DecryptFailure);
    // An element needs an existing class: the insert fails instead of leaving a row without one.
    EXPECT_ANY_THROW(
        sorvantik::test::waitFor(elements->createElement(QStringLiteral("fehlt"), QStringLiteral("door"), 0, 0)));
    sorvantik::test::waitFor(elements->deleteElement(door));
    // The second delete finds no row and must still complete.
    sorvantik::test::waitFor(elements->deleteElement(door));
}

}  // namespace
}  // namespace sorvantik::test
