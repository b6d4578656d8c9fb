/*
 * Checks the student writes from StudentCommands through StudentService down to a fake repository.
 * It covers the arguments that arrive, the outcomes that replace thrown errors, and the lock that
 * lets one write run at a time. The list from sixWrites lets the error and lock tests put each
 * write through the same checks.
 */
#include "packages/class_register/students/student_commands.h"
#include "packages/class_register/tests/student_fakes.h"
#include "packages/core/app_error.h"
#include "packages/core/readonly_mode_exception.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace sorvantik {
namespace {

using test::student;

// A plain struct rather than a GoogleTest fixture, so a test can make a fresh one inside a loop.
// The repository has to be declared first, because the commands are built on it.
struct StudentCommandsFixture
{
    std::shared_ptr<test::FakeStudentRepository> repository = std::make_shared<test::FakeStudentRepository>();
    StudentCommands commands{std::make_shared<StudentService>(repository)};
};

using Write = std::function<QCoro::Task<WriteOutcome<>>(StudentCommands&)>;

// One call of each of the six writes.
const std::vector<std::pair<QString, Write>>& sixWrites()
{
    // Built once and kept for the whole run, so the returned reference stays valid. The commands
    // object is a parameter, which lets the same entries run against different fixtures.
    static const std::vector<std::pair<QString, Write>> writes{
        {"addStudents",
         [](auto& c) {
             return c.addStudents("c1", {{"Anna", "Berg"}});
         }},
        {"updateStudent", [](auto& c) { return c.updateStudent(student("s1"), "Anne", "Berg"); }},
        {"deleteStudent", [](auto& c) { return c.deleteStudent(student("s1")); }},
        {"copyStudents", [](auto& c) { return c.copyStudents({student("s1")}, "c2"); }},
        {"moveStudents", [](auto& c) { return c.moveStudents({"s1"}, "c2"); }},
        {"updateStudentPositions",
         [](auto& c) {
             return c.updateStudentPositions({{"s1", FieldPatch<XyPos>::clear()}});
         }},
    };
    return writes;
}

TEST(StudentCommandsTest, EachWriteReachesTheRepositoryWithItsArguments)
{
    StudentCommandsFixture f;
    // One pair occurs twice; the comparison shows that duplicates are neither merged nor rejected
    // and that the order is kept.
    const QList<NamePair> names{{"Jörg", "Müller"}, {"Anna", "Berg"}, {"Anna", "Berg"}};
    EXPECT_TRUE(isWriteOk(test::waitFor(f.commands.addStudents("c1", names))));
    EXPECT_EQ(f.repository->added, std::make_pair(QStringLiteral("c1"), names));

    EXPECT_TRUE(isWriteOk(test::waitFor(f.commands.updateStudent(student("s1"), "Anne", "Bergmann"))));
    // Only the new names are compared here, not which student was renamed.
    EXPECT_EQ(f.repository->renamed, std::make_pair(QStringLiteral("Anne"), QStringLiteral("Bergmann")));

    EXPECT_TRUE(isWriteOk(test::waitFor(f.commands.deleteStudent(student("s3")))));
    EXPECT_EQ(f.repository->deleted, QStringList{"s3"});

    EXPECT_TRUE(isWriteOk(test::waitFor(f.commands.copyStudents({student("s1"), student("s2")}, "c2"))));
    // Copying takes whole students but is recorded by their ids, whereas moving takes ids from the
    // start.
    EXPECT_EQ(f.repository->copied, std::make_pair(QStringList{"s1", "s2"}, QStringLiteral("c2")));

    EXPECT_TRUE(isWriteOk(test::waitFor(f.commands.moveStudents({"s2"}, "c3"))));
    EXPECT_EQ(f.repository->moved, std::make_pair(QStringList{"s2"}, QStringLiteral("c3")));

    // Covers the three forms of a patch: a new seat, a removed seat and an unchanged one. The
    // unchanged entry is passed on as well, not filtered out on the way.
    const SeatPositions seats{{"s1", FieldPatch<XyPos>::set(XyPos(12, 3.5))},
                              {"s2", FieldPatch<XyPos>::clear()},
                              {"s3", FieldPatch<XyPos>::keep()}};
    EXPECT_TRUE(isWriteOk(test::waitFor(f.commands.updateStudentPositions(seats))));
    EXPECT_EQ(f.repository->seats, seats);
}

TEST(StudentCommandsTest, AddingNoNamesIsOk)
{
    StudentCommandsFixture f;
    EXPECT_TRUE(isWriteOk(test::waitFor(f.commands.addStudents("c1", {}))));
    // An empty list is still handed to the repository instead of being cut short. The assertion
    // must come first, since the next line reads through the optional.
    ASSERT_TRUE(f.repository->added);
    EXPECT_TRUE(f.repository->added->second.isEmpty());
}

TEST(StudentCommandsTest, FailuresBecomeOutcomesForEveryWrite)
{
    for (const auto& [name, write] : sixWrites()) {
        SCOPED_TRACE(name.toStdString());
        // A new fixture for each write, so the empty record checked at the end speaks for this
        // write alone.
        StudentCommandsFixture f;
        // Read-only mode has an outcome of its own and does not appear as a general failure.
        f.repository->error = std::make_exception_ptr(ReadonlyModeException());
        EXPECT_TRUE(std::holds_alternative<WriteReadonly>(test::waitFor(write(f.commands))));

        // The same commands object is used again after a failed write. Getting a failure here, not
        // WriteBusy, also shows that an error releases the lock.
        f.repository->error = std::make_exception_ptr(StateError(QStringLiteral("kaputt")));
        const auto outcome = test::waitFor(write(f.commands));
        ASSERT_TRUE(std::holds_alternative<WriteFailure>(outcome));
        // The outcome keeps the original exception, so a caller can still raise it with its own
        // type.
        EXPECT_THROW(std::get<WriteFailure>(outcome).rethrow(), StateError);
        EXPECT_TRUE(f.repository->writes.isEmpty());
    }
}

TEST(StudentCommandsTest, EveryWriteIsBusyWhileASeatSaveRuns)
{
    StudentCommandsFixture f;
    // Holds a repository write until it is opened. The repository gets only a plain pointer, so
    // the gate must outlive the waiting save.
    gradetest::WriteGate gate;
    f.repository->gate = &gate;
    // Not waited for yet: the save starts with the call and halts at the gate, which leaves the
    // shared lock taken.
    auto seatSave = f.commands.updateStudentPositions({{"s1", FieldPatch<XyPos>::set(XyPos(1, 2))}});
    ASSERT_TRUE(f.commands.isActive(EntrancyKey::shared()));
    // Includes a second seat save, so the lock also turns away a repeat of the running write. A
    // refused write returns at once and does not queue.
    for (const auto& [name, write] : sixWrites()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(write(f.commands))));
    }
    // Must come before the wait, because the save cannot finish while the gate is closed.
    gate.open();
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(seatSave))));
    // One entry only: the six refused writes never got as far as the repository.
    EXPECT_EQ(f.repository->writes, QStringList{"updateStudentPositions"});

    // The lock is free again once the save has ended, so the next write goes through.
    EXPECT_TRUE(isWriteOk(test::waitFor(f.commands.moveStudents({"s1"}, "c2"))));
    EXPECT_EQ(f.repository->writes, (QStringList{"updateStudentPositions", "moveStudents"}));
}

}  // namespace
}  // namespace sorvantik
