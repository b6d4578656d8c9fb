/*
 * Checks which checklist and room-element commands may overlap and which are turned away as busy.
 * A WriteGate in the recording repository keeps started writes pending while further commands are
 * issued. The gate must be set before the first command and opened before a pending one is
 * awaited, or the wait could not finish. The recorded writes then show that a busy command never
 * reached the repository.
 */
#include "packages/class_register/checklists/checklist_commands.h"
#include "packages/class_register/room_elements/room_element_commands.h"
#include "packages/class_register/tests/checklist_and_room_element_fakes.h"
#include "packages/core/app_error.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::RecordingChecklistRepository;
using test::RecordingRoomElementRepository;

template<typename T>
bool isBusy(const WriteOutcome<T>& outcome)
{
    return std::holds_alternative<WriteBusy>(outcome);
}

// The key of a tick is checklist plus student, so the opposite value for the same cell is still
// busy. Rename and create share another key: the pending rename blocks the create but no tick.
TEST(ChecklistCommandsTest, TicksAreBusyOnlyForTheSameCell)
{
    auto repository = std::make_shared<RecordingChecklistRepository>();
    ChecklistCommands commands(std::make_shared<ChecklistService>(repository));
    gradetest::WriteGate gate;
    repository->gate = &gate;
    auto first = commands.toggle("k1", "s1", true);
    EXPECT_TRUE(isBusy(test::waitFor(commands.toggle("k1", "s1", false))));
    auto otherStudent = commands.toggle("k1", "s2", true);
    auto rename = commands.rename("k1", "Neu");
    EXPECT_TRUE(isBusy(test::waitFor(commands.create("c1", "Geld"))));
    gate.open();
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(first))));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(otherStudent))));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(rename))));
    EXPECT_EQ(repository->writes, (QStringList{"toggle k1 s1", "toggle k1 s2", "rename k1 Neu"}));

    // The gate is removed so that the next write runs straight into the error, which must come
    // back as a WriteFailure and not as an exception.
    repository->gate = nullptr;
    repository->error = std::make_exception_ptr(StateError(QStringLiteral("kaputt")));
    EXPECT_TRUE(std::holds_alternative<WriteFailure>(test::waitFor(commands.remove("k1"))));
}

// The pending create blocks saving the layout, while deletes of "a" and "b" run beside it and only
// a second delete of "a" is busy.
TEST(RoomElementCommandsTest, DeletesAreKeyedByElementAndCreateSharesTheKeyWithSave)
{
    auto repository = std::make_shared<RecordingRoomElementRepository>();
    RoomElementCommands commands(std::make_shared<RoomElementService>(repository));
    gradetest::WriteGate gate;
    repository->gate = &gate;
    auto create = commands.createElement("c1", "door", 0, 0);
    EXPECT_TRUE(isBusy(test::waitFor(commands.saveElementLayout({}))));
    auto deleteA = commands.deleteElement("a");
    auto deleteB = commands.deleteElement("b");
    EXPECT_TRUE(isBusy(test::waitFor(commands.deleteElement("a"))));
    gate.open();
    // Tasks can only be moved, so the list holds pointers to them. It also needs all three
    // commands to return the same task type.
    for (auto* running : {&create, &deleteA, &deleteB}) {
        EXPECT_TRUE(isWriteOk(test::waitFor(std::move(*running))));
    }
    EXPECT_EQ(repository->writes, (QStringList{"create c1 door", "delete a", "delete b"}));
}

}  // namespace
}  // namespace sorvantik
