/*
 * Runs the write commands for grades and grade overrides through their services against recording
 * repositories. Each test checks two things: the outcome variant a command returns, and the exact
 * lines of text that reached the repository. To make overlap predictable, a test starts one write,
 * holds it at a WriteGate, expects the next command to come back as WriteBusy, and then opens the
 * gate and awaits the first.
 */
#include "packages/class_register/grades/grade_commands.h"
#include "packages/class_register/grades/overrides/grade_override_commands.h"
#include "packages/class_register/tests/grade_fakes.h"
#include "packages/core/app_error.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using namespace gradetest;

struct GradeCommandsFixture : testing::Test
{
    // Shared with the service, so a test can set the gate or the error and read the record
    // afterwards. Must stay above commands, whose initializer uses it.
    std::shared_ptr<RecordingGradeRepository> repository = std::make_shared<RecordingGradeRepository>();
    GradeCommands commands{std::make_shared<GradeService>(repository)};
};

TEST_F(GradeCommandsFixture, WritesReachTheRepository)
{
    EXPECT_TRUE(isWriteOk(
        test::waitFor(commands.saveAssessmentGrade("a1", QStringLiteral("gut"), "s1", Decimal::parse(u"2.5")))));
    EXPECT_TRUE(isWriteOk(test::waitFor(commands.saveAssessmentGrade("a1", std::nullopt, "s2", std::nullopt))));
    // Deleting a grade that does not exist is no error.
    EXPECT_TRUE(isWriteOk(test::waitFor(commands.deleteAssessmentGrade("a9", "s1"))));
    EXPECT_EQ(repository->writes,
              (QStringList{"addGrade a1 gut s1 2.5", "addGrade a1 <none> s2 <none>", "deleteAssessmentGrade a9 s1"}));
}

TEST_F(GradeCommandsFixture, ASecondWriteWhileOneRunsIsBusy)
{
    WriteGate gate;
    // Has to be set before the first save, because a write looks for the gate as soon as it runs.
    repository->gate = &gate;
    // Not awaited yet: this call must mark the commands as busy by itself, or the second save
    // would not be refused.
    auto first = commands.saveAssessmentGrade("a1", std::nullopt, "s1", Decimal(2));
    auto second = test::waitFor(commands.saveAssessmentGrade("a1", std::nullopt, "s2", Decimal(3)));
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(second));
    // Every write of the object shares the key.
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(commands.deleteAssessmentGrade("a1", "s1"))));

    // The gate stays open from here on, so the delete below runs through without waiting.
    gate.open();
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(first))));
    EXPECT_TRUE(isWriteOk(test::waitFor(commands.deleteAssessmentGrade("a1", "s1"))));
    // Neither refused call left a line: not the save for s2, and not the delete tried while the
    // gate was closed.
    EXPECT_EQ(repository->writes, (QStringList{"addGrade a1 <none> s1 2", "deleteAssessmentGrade a1 s1"}));
}

TEST_F(GradeCommandsFixture, FailuresAndTheReadOnlyModeBecomeOutcomes)
{
    repository->error = std::make_exception_ptr(StateError(QStringLiteral("kaputt")));
    const auto failed = test::waitFor(commands.saveAssessmentGrade("a1", std::nullopt, "s1", Decimal(2)));
    // An assertion that ends the test, since std::get below would throw on any other alternative.
    ASSERT_TRUE(std::holds_alternative<WriteFailure>(failed));
    EXPECT_THROW(std::get<WriteFailure>(failed).rethrow(), StateError);

    // The failed save must also have ended the busy state, otherwise this delete would return
    // WriteBusy instead of WriteReadonly.
    repository->error = std::make_exception_ptr(ReadonlyModeException());
    EXPECT_TRUE(std::holds_alternative<WriteReadonly>(test::waitFor(commands.deleteAssessmentGrade("a1", "s1"))));
}

TEST(GradeOverrideCommandsTest, SetAndRemoveOneAtATime)
{
    auto repository = std::make_shared<RecordingGradeOverrideRepository>();
    GradeOverrideCommands commands(std::make_shared<GradeOverrideService>(repository));
    WriteGate gate;
    repository->gate = &gate;

    auto first = commands.set("punkte_0_15", GradeOverrideKind::total, QStringLiteral("Nachprüfung"),
                              GradeScope::semester1, "s1", Decimal(12));
    // Kind and scope both differ from the running set, and the remove is still refused: the
    // commands object is busy as a whole, not per override.
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(
        test::waitFor(commands.remove(GradeOverrideKind::oral, GradeScope::year, "s1"))));
    gate.open();
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(first))));
    EXPECT_TRUE(isWriteOk(test::waitFor(commands.remove(GradeOverrideKind::oral, GradeScope::year, "s1"))));
    EXPECT_EQ(repository->writes,
              (QStringList{QString::fromUtf8("setOverride punkte_0_15 total Nachprüfung semester_1 s1 12"),
                           "removeOverride oral year s1"}));
}

}  // namespace
}  // namespace sorvantik
