/*
 * Checks that buildKlassenbuchCapability turns a set of repositories into a complete capability.
 * One test compares the order of the members and checks that each was made. The other calls the
 * checklist and room element members and reads back what the recording repositories noted, which
 * shows that commands and queries reach the repository they were built with.
 */
#include "packages/class_register/klassenbuch_capability.h"
#include "packages/class_register/tests/checklist_and_room_element_fakes.h"
#include "packages/class_register/tests/class_fakes.h"
#include "packages/class_register/tests/student_fakes.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// GoogleTest makes a new fixture for each test, so recorded calls do not carry over. Members are
// initialised in declaration order, and that order matters here: the repositories aggregate copies
// the pointers declared above it.
struct KlassenbuchCapabilityFixture : testing::Test
{
    // Held under its concrete recording type, because the tests read fields that the aggregate
    // below need not expose. Both pointers share one object, so calls made through the capability
    // show up here.
    std::shared_ptr<test::RecordingChecklistRepository> checklists =
        std::make_shared<test::RecordingChecklistRepository>();
    std::shared_ptr<test::RecordingRoomElementRepository> roomElements =
        std::make_shared<test::RecordingRoomElementRepository>();
    std::shared_ptr<test::FakeClassRepository> classes = std::make_shared<test::FakeClassRepository>();
    // The daily-entry, event and status repositories are only held by what the builder makes.
    KlassenbuchRepositories repositories{
        .assessments = std::make_shared<gradetest::RecordingAssessmentRepository>(),
        .checklists = checklists,
        .classes = classes,
        .dailyEntries = nullptr,
        .dailyStudentStatuses = nullptr,
        .gradeOverrides = std::make_shared<gradetest::RecordingGradeOverrideRepository>(),
        .grades = std::make_shared<gradetest::RecordingGradeRepository>(),
        .roomElements = roomElements,
        .settings = std::make_shared<test::FakeSettingsRepository>(),
        .studentEvents = nullptr,
        .students = std::make_shared<test::FakeStudentRepository>(),
        .webUntisMappings = std::make_shared<test::FakeWebUntisMappingRepository>(),
    };
    // Has to stay below the repositories, since its initialiser reads them; declared earlier, it
    // would use a member that is not yet constructed.
    KlassenbuchCapability capability = buildKlassenbuchCapability(repositories);
};

// Guards against a member that is added, removed, moved or left null. If checklistCommands and
// checklistQueries changed places in the struct, the binding would still compile, but entries 2
// and 3 would report different addresses.
TEST_F(KlassenbuchCapabilityFixture, HasItsEighteenMembersInOrderEachMade)
{
    // The binding compiles only for exactly eighteen members; the addresses show their order.
    auto& [assessmentCommands, assessmentQueries, checklistCommands, checklistQueries, classCommands, classQueries,
           dailyEntryCommands, dailyStudentStatusQueries, gradeCommands, gradeOverrideCommands, gradeOverrideQueries,
           gradeQueries, roomElementCommands, roomElementQueries, semesterShiftPreview, studentCommands,
           studentEventQueries, studentQueries] = capability;
    // Addresses are kept as untyped pointers so that members of different types fit into one
    // vector.
    struct Member
    {
        const void* bound;
        const void* declared;
        // Tells whether the pointer held by the member is set, which the two addresses alone
        // cannot show.
        bool made;
    };
    // Both parameters are references on purpose of identity: taken by value, they would yield the
    // addresses of copies, and the comparison would fail even for a correct order.
    auto member = [](const auto& bound, const auto& declared) {
        return Member{&bound, &declared, declared != nullptr};
    };
    const std::vector<Member> members{
        member(assessmentCommands, capability.assessmentCommands),
        member(assessmentQueries, capability.assessmentQueries),
        member(checklistCommands, capability.checklistCommands),
        member(checklistQueries, capability.checklistQueries),
        member(classCommands, capability.classCommands),
        member(classQueries, capability.classQueries),
        member(dailyEntryCommands, capability.dailyEntryCommands),
        member(dailyStudentStatusQueries, capability.dailyStudentStatusQueries),
        member(gradeCommands, capability.gradeCommands),
        member(gradeOverrideCommands, capability.gradeOverrideCommands),
        member(gradeOverrideQueries, capability.gradeOverrideQueries),
        member(gradeQueries, capability.gradeQueries),
        member(roomElementCommands, capability.roomElementCommands),
        member(roomElementQueries, capability.roomElementQueries),
        member(semesterShiftPreview, capability.semesterShiftPreview),
        member(studentCommands, capability.studentCommands),
        member(studentEventQueries, capability.studentEventQueries),
        member(studentQueries, capability.studentQueries),
    };
    // The index in the message follows the list above, counted from zero, so "member 2" is
    // checklistCommands.
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(members[i].bound, members[i].declared) << "member " << i;
        EXPECT_TRUE(members[i].made) << "member " << i;
    }
}

TEST_F(KlassenbuchCapabilityFixture, ChecklistAndRoomElementMembersWorkOverTheirRepositories)
{
    // The returned value is dropped; the check is that the class id has reached the repository as
    // soon as the call returns.
    capability.checklistQueries->watchForClass(QStringLiteral("c1"));
    EXPECT_EQ(checklists->watchedClasses, QStringList{"c1"});
    EXPECT_TRUE(isWriteOk(test::waitFor(capability.checklistCommands->toggle("k1", "s1", true))));
    EXPECT_TRUE(isWriteOk(test::waitFor(capability.checklistCommands->create("c1", "Geld"))));
    // One list holds both writes in call order. The entry for toggle names the two ids but not the
    // checked flag, so the flag is not covered here.
    EXPECT_EQ(checklists->writes, (QStringList{"toggle k1 s1", "create c1 Geld"}));

    // Room elements are fetched once rather than watched, so the call is waited for before the
    // record is read.
    test::waitFor(capability.roomElementQueries->getElementsForClass(QStringLiteral("c1")));
    EXPECT_EQ(roomElements->readClasses, QStringList{"c1"});
    EXPECT_TRUE(isWriteOk(test::waitFor(capability.roomElementCommands->createElement("c1", "door", 0, 0))));
    EXPECT_TRUE(isWriteOk(test::waitFor(capability.roomElementCommands->deleteElement("e1"))));
    // The record holds the class and the element type; the two zero coordinates passed to
    // createElement do not appear in it.
    EXPECT_EQ(roomElements->writes, (QStringList{"create c1 door", "delete e1"}));
}

}  // namespace
}  // namespace sorvantik
