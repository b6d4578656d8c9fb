/*
 * Checks the preview of moving the first semester's end. It counts the daily grades that would
 * change semester, and the assessments whose stored semester disagrees with their date under the
 * new end. The fixture fills two classes of the year 24/25 and one of 23/24 with days close to the
 * boundary, and each test sends a label with an old and a new end through preview() and compares
 * the counts.
 */
#include "packages/class_register/grades/semester_shift_preview_service.h"
#include "packages/class_register/tests/class_fakes.h"
#include "packages/class_register/tests/grade_fakes.h"
#include "packages/class_register/tests/grade_test_support.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using namespace gradetest;

struct SemesterShiftPreviewFixture : testing::Test
{
    std::shared_ptr<test::FakeClassRepository> classes = std::make_shared<test::FakeClassRepository>();
    std::shared_ptr<RecordingGradeRepository> grades = std::make_shared<RecordingGradeRepository>();
    std::shared_ptr<RecordingAssessmentRepository> assessments = std::make_shared<RecordingAssessmentRepository>();
    // Built from the three repositories above, so it must be declared after them.
    SemesterShiftPreviewService service{classes, grades, assessments};

    SemesterShiftPreviewFixture()
    {
        classes->classes = {test::schoolClass("c1"), test::schoolClass("c2"), test::schoolClass("old", "23/24")};
        // Daily grades around the first semester's end (31 January); one with a stored semester.
        auto stored = dailyGrade("3", day("2025-02-03"));
        // 3 February lies between the two ends used below, but the stored semester fixes this
        // grade, so it must not count as shifted.
        stored.semester = 2;
        // With the end moving from 31 January to 14 February, the first grade is in semester 1
        // both times, while the second and third move. The third has no value and still counts.
        grades->gradesByClass["c1"] = {dailyGrade("2", day("2025-01-31")), dailyGrade("2", day("2025-02-01")),
                                       dailyGrade("", day("2025-02-14")), stored};
        // 10 February moves; 15 February is one day past the new end and stays in semester 2.
        grades->gradesByClass["c2"] = {dailyGrade("4", day("2025-02-10")), dailyGrade("4", day("2025-02-15"))};
        // Belongs to another school year, so the preview must neither count nor read it.
        grades->gradesByClass["old"] = {dailyGrade("4", day("2024-02-10"))};
        // An assessment grade on a moving day: assessments keep their stored semester.
        auto a1 = assessment("a1", AssessmentType::written, 2);
        a1.date = day("2025-02-05");
        // Has to follow the assignment to c2 above, which would replace the list and drop this
        // grade.
        grades->gradesByClass["c2"].append(assessmentGrade(a1, "3"));
        auto a2 = assessment("a2", AssessmentType::written, 1);
        a2.date = day("2025-02-05");  // already stored against its date
        // a3 is dated 1 October and stored as semester 1, so it agrees under either end.
        assessments->assessmentsByClass["c2"] = {a1, a2, assessment("a3", AssessmentType::oral, 1)};
    }

    SemesterShiftReport preview(const QString& label, const QString& oldEnd, const QString& newEnd)
    {
        return test::waitFor(service.preview(label, yearConfig(oldEnd), yearConfig(newEnd)));
    }
};

TEST_F(SemesterShiftPreviewFixture, CountsDailyGradesThatChangeSemesterAndMismatchedAssessments)
{
    // Moving the end to 14 February: 1, 14 (note only) and 10 February move into semester 1.
    const SemesterShiftReport report = preview("24/25", "2025-01-31", "2025-02-14");
    EXPECT_EQ(report.shiftedParticipationCount, 3);
    // a1 (stored 2, dated 5 February) now disagrees; a2 now agrees.
    EXPECT_EQ(report.mismatchedAssessmentCount, 1);
    // One read per class of the label, in class order, and none for the class of 23/24.
    EXPECT_EQ(grades->readClasses, (QStringList{"c1", "c2"}));
    EXPECT_TRUE(grades->writes.isEmpty());
}

TEST_F(SemesterShiftPreviewFixture, TheSameBoundsShiftNothingButStillShowMismatches)
{
    // No daily grade moves when both ends are equal, but mismatches are judged against the new end
    // alone, so a2 is still reported.
    const SemesterShiftReport report = preview("24/25", "2025-01-31", "2025-01-31");
    EXPECT_EQ(report.shiftedParticipationCount, 0);
    EXPECT_EQ(report.mismatchedAssessmentCount, 1);  // a2: stored 1, dated after the end
}

TEST_F(SemesterShiftPreviewFixture, ReadsThatWaitForTheDatabaseCountTheSame)
{
    // Each read now finishes only after a trip through the event loop, so the counts must survive
    // the preview being suspended between classes.
    grades->suspendReads = true;
    assessments->suspendReads = true;
    const SemesterShiftReport report = preview("24/25", "2025-01-31", "2025-02-14");
    EXPECT_EQ(report.shiftedParticipationCount, 3);
    EXPECT_EQ(report.mismatchedAssessmentCount, 1);
    EXPECT_EQ(grades->readClasses, (QStringList{"c1", "c2"}));
}

TEST_F(SemesterShiftPreviewFixture, ALabelWithoutClassesCountsNothing)
{
    // An unknown label is no error: it gives a default report, and no grades are read.
    EXPECT_EQ(preview("30/31", "2025-01-31", "2025-02-14"), SemesterShiftReport{});
    EXPECT_TRUE(grades->readClasses.isEmpty());
}

}  // namespace
}  // namespace sorvantik
