/*
 * Runs class commands against a fake repository and checks the outcome each one returns. Errors
 * from the service or the repository arrive as variants of WriteOutcome, and successful commands
 * can carry a value. The commands of one ClassCommands object exclude each other, which the tests
 * show by holding a write at a gate and issuing more commands meanwhile. The list of recorded
 * writes proves which commands got through.
 */
#include "packages/class_register/classes/class_commands.h"
#include "packages/class_register/tests/class_fakes.h"
#include "packages/core/readonly_mode_exception.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::schoolClass;

// Rethrows the stored exception to reach its message. An empty text means the outcome was no
// WriteFailure at all, which includes busy and readonly; an exception of another type gives the
// marker text, so a comparison with a real message fails visibly.
QString failureMessage(const WriteOutcome<>& outcome)
{
    const auto* failure = std::get_if<WriteFailure>(&outcome);
    if (!failure) {
        return {};
    }
    try {
        failure->rethrow();
    } catch (const AppError& error) {
        return error.message();
    } catch (...) {
    }
    return QStringLiteral("<not an AppError>");
}

// The service comes from the base class, which is constructed before the commands member that uses
// it.
struct ClassCommandsFixture : test::ClassServiceFixture
{
    ClassCommands commands{service};
};

// An external reference whose second id is 0 is refused by a rule, with no repository error set.
// After that the same injected-error path gives WriteReadonly for ReadonlyModeException and
// WriteFailure with the unchanged message for StateError.
TEST(ClassCommandsTest, RuleViolationsAndRepositoryFaultsBecomeOutcomes)
{
    ClassCommandsFixture f;
    const auto refused = test::waitFor(f.commands.linkExternalClass(QStringLiteral("c1"), ExternalClassRef{4, 0}));
    EXPECT_EQ(failureMessage(refused), QStringLiteral("Dieser Eintrag trägt keine WebUntis-Kennung."));

    f.classes->error = std::make_exception_ptr(ReadonlyModeException());
    EXPECT_TRUE(std::holds_alternative<WriteReadonly>(
        test::waitFor(f.commands.setRoomSize(QStringLiteral("c1"), QStringLiteral("M")))));

    f.classes->error = std::make_exception_ptr(StateError(QStringLiteral("Datenbank versiegelt")));
    EXPECT_EQ(failureMessage(test::waitFor(f.commands.deleteClassWithAllData(schoolClass("c1")))),
              QStringLiteral("Datenbank versiegelt"));

    f.classes->error = nullptr;
    EXPECT_TRUE(isWriteOk(test::waitFor(f.commands.mergeClasses(schoolClass("a"), schoolClass("b")))));
    // Only the merge is listed: neither the refused link nor the two failed writes left an entry.
    EXPECT_EQ(f.classes->writes, QStringList{"mergeClasses"});
}

// The receipt set on the repository must come back inside WriteOk. Its count covers both lists:
// two ids plus one make 3.
TEST(ClassCommandsTest, PromotionAnswersWithItsReceipt)
{
    ClassCommandsFixture f;
    f.classes->receipt = PromotionReceipt{"25/26", {"n1", "n2"}, {"e1"}};
    const auto outcome = test::waitFor(f.commands.promoteClasses(PromotionPlan{"25/26", {}, {}}));
    ASSERT_TRUE(isWriteOk(outcome));
    EXPECT_EQ(std::get<WriteOk<PromotionReceipt>>(outcome).value.classCount(), 3);
}

// All class commands share a single key, so a pending import blocks commands on unrelated classes
// too.
TEST(ClassCommandsTest, EveryClassCommandIsBusyWhileAnotherOneRuns)
{
    ClassCommandsFixture f;
    gradetest::WriteGate gate;
    f.classes->gate = &gate;
    ClassImportMap choices;
    choices.set(ClassImportEntry{{1, 2}, "5a", "Mathe"}, CreateAsNew{});
    auto import = f.commands.importClassesWithMappings(QStringLiteral("25/26"), choices);
    // Asserted first, because the busy checks below mean nothing unless the import is really still
    // running.
    ASSERT_TRUE(f.commands.isActive(EntrancyKey::shared()));

    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(f.commands.deleteClassWithAllData(schoolClass("c1")))));
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(f.commands.addClass(ClassDraft{.name = "6a"}))));
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(
        test::waitFor(f.commands.updateClass(schoolClass("c1"), ClassUpdate{.name = "6b"}))));

    gate.open();
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(import))));
    EXPECT_EQ(f.classes->writes, QStringList{"importClassesWithMappings"});

    // Once the import has ended the next command runs.
    EXPECT_TRUE(isWriteOk(test::waitFor(f.commands.deleteClassWithAllData(schoolClass("c1")))));
    // The gate is still set but stays open, so this delete passes. The earlier delete of the same
    // class was refused and is not repeated later.
    EXPECT_EQ(f.classes->writes, (QStringList{"importClassesWithMappings", "deleteClassWithAllData"}));
}

// The running state belongs to the ClassCommands object and not to the service both use. Both
// writes wait at the same gate, so the second starts while the first is pending and would be busy
// if the state were shared.
TEST(ClassCommandsTest, TwoCommandObjectsNeverBlockEachOther)
{
    ClassCommandsFixture f;
    ClassCommands other{f.service};
    gradetest::WriteGate gate;
    f.classes->gate = &gate;
    auto first = f.commands.setRoomSize(QStringLiteral("c1"), QStringLiteral("S"));
    auto second = other.setRoomSize(QStringLiteral("c2"), QStringLiteral("L"));
    gate.open();
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(first))));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(second))));
}

}  // namespace
}  // namespace sorvantik
