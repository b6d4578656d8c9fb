/*
 * Checks the pupil repository end to end: tests store pupils through the repository or the
 * fixture's addStudent, then look both at the decoded entities it lists and at the raw columns
 * underneath. Writes that change nothing are recognised by two traces, an updated_at still at 0
 * and an outbox that stays empty after clearOutbox. Calls that return tasks go through waitFor, so
 * each step has finished before the next one reads. The watch test instead polls with waitUntil,
 * because its lists arrive through a callback.
 */
#include "app/features/students/data/tests/student_storage_fixture.h"
#include "packages/observability/tests/recording_reporter.h"

#include <gtest/gtest.h>

namespace sorvantik::test {
namespace {

using StudentRepositoryTest = StudentStorageTest;

// A German teacher finds Öztürk among the O, not after Z.
TEST_F(StudentRepositoryTest, ListsSortByLastThenFirstNameInGermanOrder)
{
    struct Case
    {
        const char* name;
        // Kept out of sorted order on purpose, so insertion order cannot pass for the expected
        // one.
        QList<NamePair> stored;
        QStringList expected;
    };
    // Comparing plain code points would fail here: "adler" would follow "Zorn" because lower case
    // letters come after upper case ones, and "Özdemir" would follow "Zander" because Ö lies
    // beyond the ASCII letters.
    const QList<Case> cases = {
        {"case ignored in last names",
         {{"Anna", "Meier"}, {"Ben", "adler"}, {"Cem", "Zorn"}},
         {"adler,Ben", "Meier,Anna", "Zorn,Cem"}},
        {"umlaut beside its base letter",
         {{"Eva", "Özdemir"}, {"Finn", "Zander"}, {"Gil", "Ahrens"}, {"Ole", "Otto"}, {"Pia", "Yılmaz"}},
         {"Ahrens,Gil", "Otto,Ole", "Özdemir,Eva", "Yılmaz,Pia", "Zander,Finn"}},
        {"same last name by first name, case ignored",
         {{"bert", "Klein"}, {"Anton", "Klein"}, {"Carla", "klein"}},
         {"Klein,Anton", "Klein,bert", "klein,Carla"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a class of its own, so pupils stored by an earlier case cannot show up in
        // this list.
        const QString classId = addClass(QString::fromLatin1(c.name)).id;
        sorvantik::test::waitFor(students->addStudents(classId, c.stored));
        EXPECT_EQ(namesOf(classId), c.expected);
    }
}

TEST_F(StudentRepositoryTest, AddStoresCipherTextsWithOneInstantAndNoSeat)
{
    // An empty list must finish normally and leave the table empty.
    sorvantik::test::waitFor(students->addStudents(classA, {}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM students")), 0);

    sorvantik::test::waitFor(students->addStudents(classA, {{"Lieselotte", "Pfannkuchen"}, {"Ottokar", "Wunderlich"}}));
    // DISTINCT folds equal stamps together, so one result for two rows means both were written
    // with the same instant.
    EXPECT_EQ(texts(QStringLiteral("SELECT DISTINCT updated_at FROM students")).size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM students WHERE seat IS NULL AND class_id = '") + classA
                    + QStringLiteral("'")),
              2);
    EXPECT_EQ(namesOf(classA), (QStringList{"Pfannkuchen,Lieselotte", "Wunderlich,Ottokar"}));
    // The four names are pure ASCII, so a byte search would find them if they had been written as
    // UTF-8 text.
    const QByteArray file = rawFile();
    for (const char* clear : {"Lieselotte", "Pfannkuchen", "Ottokar", "Wunderlich"}) {
        EXPECT_FALSE(file.contains(clear)) << clear;
    }
}

TEST_F(StudentRepositoryTest, RenameRewritesOnlyTheChangedName)
{
    const QString id = addStudent(classA, QStringLiteral("Jana"), QStringLiteral("Roth"));
    const QString firstBefore = column(QStringLiteral("encrypted_first_name"), id);
    const QString lastBefore = column(QStringLiteral("encrypted_last_name"), id);
    // This snapshot is passed to both updates below, so the names it carries are the ones the new
    // names are compared with.
    const StudentEntity jana = studentOf(classA, id);

    // Drops what the setup queued, so the count below reflects the update alone.
    clearOutbox();
    // Both names equal the stored ones, so there must be neither a new stamp nor an outbox entry.
    sorvantik::test::waitFor(students->updateStudent(jana, QStringLiteral("Jana"), QStringLiteral("Roth")));
    EXPECT_EQ(column(QStringLiteral("updated_at"), id), "0");
    EXPECT_EQ(outboxCount(), 0);

    // With the last name alone changed, the first name's cipher text must stay identical character
    // for character, while the row still gets a new stamp.
    sorvantik::test::waitFor(students->updateStudent(jana, QStringLiteral("Jana"), QStringLiteral("Rot-Weiß")));
    EXPECT_EQ(column(QStringLiteral("encrypted_first_name"), id), firstBefore);
    EXPECT_NE(column(QStringLiteral("encrypted_last_name"), id), lastBefore);
    EXPECT_NE(column(QStringLiteral("updated_at"), id), "0");
    EXPECT_EQ(studentOf(classA, id).lastName, "Rot-Weiß");
}

TEST_F(StudentRepositoryTest, MoveIsOneUpdateThatKeepsCipherTextsAndDropsSeats)
{
    const QString moved = addStudent(classA, QStringLiteral("Ada"), QStringLiteral("Lang"), XyPos(1, 2));
    const QString already = addStudent(classB, QStringLiteral("Bo"), QStringLiteral("Kurz"), XyPos(3, 4));
    const QString firstBefore = column(QStringLiteral("encrypted_first_name"), moved);
    const QString lastBefore = column(QStringLiteral("encrypted_last_name"), moved);
    const QString seatOfAlready = column(QStringLiteral("seat"), already);

    clearOutbox();
    // Neither an empty selection nor a pupil who is already in the target class may cause a write.
    sorvantik::test::waitFor(students->moveStudents({}, classB));
    sorvantik::test::waitFor(students->moveStudents({already}, classB));
    EXPECT_EQ(outboxCount(), 0);
    EXPECT_EQ(column(QStringLiteral("updated_at"), already), "0");

    // In a mixed selection the rule applies per row: "moved" changes class and loses its seat at
    // (1, 2), while "already" keeps its seat at (3, 4) and its stamp of 0.
    sorvantik::test::waitFor(students->moveStudents({moved, already}, classB));
    EXPECT_EQ(column(QStringLiteral("class_id"), moved), classB);
    EXPECT_EQ(column(QStringLiteral("encrypted_first_name"), moved), firstBefore);
    EXPECT_EQ(column(QStringLiteral("encrypted_last_name"), moved), lastBefore);
    // "NULL" is the text this helper gives for an SQL NULL; a missing row would give an empty
    // string instead.
    EXPECT_EQ(column(QStringLiteral("seat"), moved), "NULL");
    EXPECT_EQ(column(QStringLiteral("seat"), already), seatOfAlready);
    EXPECT_EQ(column(QStringLiteral("updated_at"), already), "0");
    EXPECT_EQ(namesOf(classB), (QStringList{"Kurz,Bo", "Lang,Ada"}));
    EXPECT_FALSE(studentOf(classB, moved).seat.has_value());
}

TEST_F(StudentRepositoryTest, CopyMakesNewSeatlessPupilsInTheTargetClass)
{
    const QString source = addStudent(classA, QStringLiteral("Ida"), QStringLiteral("Berg"), XyPos(5, 6));
    sorvantik::test::waitFor(students->copyStudents({studentOf(classA, source)}, classB));
    const QList<StudentEntity> copies = sorvantik::test::waitFor(students->getStudentsForClass(classB));
    // Must be fatal, since first() on an empty list is undefined.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_NE(copies.first().id, source);
    EXPECT_EQ(copies.first().firstName, "Ida");
    EXPECT_EQ(copies.first().lastName, "Berg");
    EXPECT_FALSE(copies.first().seat.has_value());
    // The original keeps its seat; comparing the optional with a value also fails if the seat is
    // empty.
    EXPECT_EQ(studentOf(classA, source).seat, XyPos(5, 6));
}

TEST_F(StudentRepositoryTest, SeatWritesSkipUnchangedSeatsAndWriteTheRest)
{
    const QString seated = addStudent(classA, QStringLiteral("A"), QStringLiteral("Eins"), XyPos(10, 20));
    const QString seatless = addStudent(classA, QStringLiteral("B"), QStringLiteral("Zwei"));
    const QString moving = addStudent(classA, QStringLiteral("C"), QStringLiteral("Drei"), XyPos(1, 1));
    const QString leaving = addStudent(classA, QStringLiteral("D"), QStringLiteral("Vier"), XyPos(2, 2));

    clearOutbox();
    sorvantik::test::waitFor(students->updateStudentPositions({}));
    // Three ways to ask for nothing: setting the seat a pupil already has, clearing one that is
    // already empty, and keep(), which leaves (1, 1) as it is.
    sorvantik::test::waitFor(students->updateStudentPositions({{seated, FieldPatch<XyPos>::set(XyPos(10, 20))},
                                                               {seatless, FieldPatch<XyPos>::clear()},
                                                               {moving, FieldPatch<XyPos>::keep()}}));
    EXPECT_EQ(outboxCount(), 0);
    // A single distinct value of 0 covers all four rows at once.
    EXPECT_EQ(texts(QStringLiteral("SELECT DISTINCT updated_at FROM students")), QStringList{"0"});

    // One batch mixes a skip, a move from (1, 1) to (7.5, 1), a clear and an unknown id. The
    // unknown id must neither stop the other writes nor create a row, hence the final count of 4.
    sorvantik::test::waitFor(
        students->updateStudentPositions({{seated, FieldPatch<XyPos>::set(XyPos(10, 20))},
                                          {moving, FieldPatch<XyPos>::set(XyPos(7.5, 1))},
                                          {leaving, FieldPatch<XyPos>::clear()},
                                          {QStringLiteral("nobody"), FieldPatch<XyPos>::set(XyPos(0, 0))}}));
    EXPECT_EQ(column(QStringLiteral("updated_at"), seated), "0");
    EXPECT_NE(column(QStringLiteral("updated_at"), moving), "0");
    EXPECT_EQ(column(QStringLiteral("seat"), leaving), "NULL");
    EXPECT_EQ(studentOf(classA, moving).seat, XyPos(7.5, 1));
    // Pins the stored wire text, including the whole number written as 1.0. The seat opens under a
    // context built from the pupil's own id.
    EXPECT_EQ(encryption->decryptField(column(QStringLiteral("seat"), moving), StudentMapper::seatContext(moving)),
              R"({"x":7.5,"y":1.0})");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM students")), 4);
}

TEST_F(StudentRepositoryTest, DamagedSeatIsSkippedInListsThenHealedBySeatWrite)
{
    const QString damaged = addStudent(classA, QStringLiteral("Kai"), QStringLiteral("Bruch"), XyPos(1, 1));
    addStudent(classA, QStringLiteral("Lea"), QStringLiteral("Heil"));
    // A valid cipher text of another row: it does not open under this row's id.
    const QString foreign =
        encryption->encryptField(XyPos(9, 9).toWire(), StudentMapper::seatContext(QStringLiteral("other")));
    sorvantik::test::waitFor(
        db->update(QStringLiteral("UPDATE students SET seat = ? WHERE id = ?"), sqlArgs(foreign, damaged)));
    // The whole pupil drops out of the list, although only the seat is unreadable; the other pupil
    // is still delivered.
    EXPECT_EQ(namesOf(classA), QStringList{"Heil,Lea"});

    // Has to exist before the write, so that the warning is logged while it is capturing.
    LogCapture capture;
    // (1, 1) is also the seat the pupil had before the damage. An unreadable seat cannot count as
    // unchanged, so this write must go through.
    sorvantik::test::waitFor(students->updateStudentPositions({{damaged, FieldPatch<XyPos>::set(XyPos(1, 1))}}));
#ifndef NDEBUG
    // The warning is looked for in builds without NDEBUG only; the healed row below is checked in
    // every build.
    bool warned = false;
    for (const QString& line : LogCapture::lines()) {
        warned = warned
                 || line.contains(QStringLiteral("students[\"") + damaged
                                  + QStringLiteral("\"] seat unlesbar – wird überschrieben (Heilung)"));
    }
    EXPECT_TRUE(warned);
#endif
    EXPECT_EQ(namesOf(classA), (QStringList{"Bruch,Kai", "Heil,Lea"}));
    EXPECT_EQ(studentOf(classA, damaged).seat, XyPos(1, 1));
}

TEST_F(StudentRepositoryTest, DeleteTakesTheRowAndWhatHangsOnIt)
{
    const QString id = addStudent(classA, QStringLiteral("Uwe"), QStringLiteral("Weg"));
    // A dependent row that has to vanish together with its pupil.
    sorvantik::test::waitFor(
        db->insert(QStringLiteral("INSERT INTO student_events (id, student_id, date, event_type, updated_at) "
                                  "VALUES ('e1', ?, '2025-01-10', 'homework_missing', 0)"),
                   sqlArgs(id)));
    sorvantik::test::waitFor(students->deleteStudent(studentOf(classA, id)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM students")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM student_events")), 0);
}

TEST_F(StudentRepositoryTest, WatchReEmitsEveryChangeAndDecodesUnchangedRowsFromTheCache)
{
    addStudent(classA, QStringLiteral("Mia"), QStringLiteral("Sommer"));
    QList<QStringList> emissions;
    // The callback holds emissions by reference. Declared after that list, the subscription is
    // destroyed before it, and it must live to the end of the test to keep delivering.
    const Subscription watching = students->watchStudentsForClass(classA).listen([&](const QList<StudentEntity>& list) {
        QStringList names;
        for (const StudentEntity& student : list) {
            names.append(student.firstName);
        }
        emissions.append(names);
    });
    // Waiting for the first list before writing keeps the deliveries apart, so that sizes 1, 2 and
    // 3 each belong to a known cause.
    ASSERT_TRUE(waitUntil([&] { return emissions.size() == 1; }));
    EXPECT_EQ(students->mapper().cachedCount(), 1);

    // A write in another class leaves this list equal; it is delivered again all the same.
    addStudent(classB, QStringLiteral("Tom"), QStringLiteral("Winter"));
    ASSERT_TRUE(waitUntil([&] { return emissions.size() == 2; }));
    EXPECT_EQ(emissions.at(1), QStringList{"Mia"});
    // Still one cached entry: Mia's row was not cached a second time, and Tom's row in the other
    // class added none.
    EXPECT_EQ(students->mapper().cachedCount(), 1);

    sorvantik::test::waitFor(students->addStudents(classA, {{"Nils", "Herbst"}}));
    ASSERT_TRUE(waitUntil([&] { return emissions.size() == 3; }));
    // The new pupil comes first because Herbst sorts before Sommer.
    EXPECT_EQ(emissions.at(2), (QStringList{"Nils", "Mia"}));
}

}  // namespace
}  // namespace sorvantik::test
