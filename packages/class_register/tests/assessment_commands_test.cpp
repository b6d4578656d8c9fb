/*
 * Tests the commands that add, update and delete assessments against a repository that records
 * each write as a line of text. Commands go through a real AssessmentService, so the recorded
 * lines show which arguments arrive at storage. The cases cover the range of valid weights, the
 * refusal of invalid ones before storage is reached, and the busy answer while another write is
 * held open by a gate.
 */
#include "packages/class_register/grades/assessment_commands.h"
#include "packages/class_register/tests/grade_fakes.h"
#include "packages/class_register/tests/grade_test_support.h"
#include "packages/core/app_error.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvantik {
namespace {

using namespace gradetest;

struct AssessmentCommandsFixture : testing::Test
{
    // Declared before commands, whose initializer reads it; the tests keep this handle to inspect
    // the writes.
    std::shared_ptr<RecordingAssessmentRepository> repository = std::make_shared<RecordingAssessmentRepository>();
    AssessmentCommands commands{std::make_shared<AssessmentService>(repository)};
    const AssessmentEntity existing = assessment("a1", AssessmentType::written, 1);

    // Everything but the weight is fixed, so a differing outcome can only come from the weight.
    QCoro::Task<WriteOutcome<>> add(double weight)
    {
        return commands.addAssessment("c1", QString::fromUtf8("Klausur 1"), AssessmentType::written, 1,
                                      day("2024-10-01"), weight);
    }

    static void expectWeightRefused(const WriteOutcome<>& outcome)
    {
        // A failed ASSERT leaves only this helper, not the calling test; it keeps std::get from
        // throwing on another outcome.
        ASSERT_TRUE(std::holds_alternative<WriteFailure>(outcome));
        try {
            std::get<WriteFailure>(outcome).rethrow();
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message(), "Gewichtung muss zwischen 0.1 und 10.0 liegen");
            EXPECT_EQ(error.argumentName(), "weight");
        }
    }
};

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST_F(AssessmentCommandsFixture, WeightsFromATenthToTenAreValid)
{
    for (const double weight : {0.1, 0.5, 1.0, 2.5, 10.0}) {
        EXPECT_TRUE(AssessmentCommands::isValidWeight(weight)) << weight;
    }
    // NaN compares false with every number, so a check for "below 0.1 or above 10" would let it
    // through; this list demands that it is refused.
    for (const double weight : {0.09, 0.0, -1.0, 10.01, 11.0, nan, infinity, -infinity}) {
        EXPECT_FALSE(AssessmentCommands::isValidWeight(weight)) << weight;
    }
}

TEST_F(AssessmentCommandsFixture, ValidWeightsAreStoredExactly)
{
    EXPECT_TRUE(isWriteOk(test::waitFor(add(0.1))));
    EXPECT_TRUE(isWriteOk(test::waitFor(add(10.0))));
    // The record prints 10.0 as 10; both writes succeed because the first has finished before the
    // second starts.
    EXPECT_EQ(repository->writes, (QStringList{"addAssessment c1 Klausur 1 written 1 2024-10-01 0.1",
                                               "addAssessment c1 Klausur 1 written 1 2024-10-01 10"}));
}

TEST_F(AssessmentCommandsFixture, InvalidWeightsAreRefusedWithoutTouchingStorage)
{
    for (const double weight : {0.09, 10.01, nan, infinity, -infinity}) {
        SCOPED_TRACE(weight);
        expectWeightRefused(test::waitFor(add(weight)));
        // Updating must refuse the same weights with the same error as adding.
        expectWeightRefused(
            test::waitFor(commands.updateAssessment(std::nullopt, existing, "Test", 1, AssessmentType::oral, weight)));
    }
    EXPECT_TRUE(repository->writes.isEmpty());
}

TEST_F(AssessmentCommandsFixture, AnInvalidWeightIsRefusedEvenWhileAWriteRuns)
{
    WriteGate gate;
    repository->gate = &gate;
    // This write has to stay pending until gate.open(), or the delete below would find nothing
    // running.
    auto running = add(2.0);
    // Refused before the entrancy key is asked: a failure, not busy.
    expectWeightRefused(test::waitFor(add(0.0)));
    // The delete has nothing invalid about it, so it gets as far as the busy check and is turned
    // away there.
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(commands.deleteAssessment(existing))));
    gate.open();
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(running))));
}

TEST_F(AssessmentCommandsFixture, UpdateAndDeleteReachTheRepository)
{
    EXPECT_TRUE(isWriteOk(
        test::waitFor(commands.updateAssessment(std::nullopt, existing, "Referat", 2, AssessmentType::oral, 1.5))));
    EXPECT_TRUE(isWriteOk(test::waitFor(
        commands.updateAssessment(day("2025-03-03"), existing, "Referat", 2, AssessmentType::oral, 1.5))));
    EXPECT_TRUE(isWriteOk(test::waitFor(commands.deleteAssessment(existing))));
    EXPECT_EQ(repository->writes,
              (QStringList{"updateAssessment <none> a1 Referat 2 oral 1.5",
                           "updateAssessment 2025-03-03 a1 Referat 2 oral 1.5", "deleteAssessment a1"}));
}

}  // namespace
}  // namespace sorvantik
