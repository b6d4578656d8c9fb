/*
 * Checks how a screen is remembered and brought back. Navigation arguments are first reduced to a
 * target of identifiers, then the target is expanded into the locations to stack, and finally each
 * location is resolved against loaded data into waiting, leaving for the dashboard or showing a
 * screen with rebuilt arguments. The helpers make entities with predictable ids, so a test can
 * decide whether a target's class, student or assessment exists.
 */
#include "app/core/router/resume_targets.h"

#include "app/core/router/route_args.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sorvantik {
namespace {

// The default id matches the `classId` "c1" used by the targets below.
SchoolClassEntity schoolClass(const QString& id = QStringLiteral("c1"))
{
    SchoolClassEntity entity;
    entity.id = id;
    entity.name = QStringLiteral("7b");
    return entity;
}

StudentEntity student(const QString& id)
{
    StudentEntity entity;
    entity.id = id;
    entity.firstName = id;
    return entity;
}

AssessmentEntity assessment(const QString& id)
{
    AssessmentEntity entity;
    entity.id = id;
    entity.name = QStringLiteral("Test");
    return entity;
}

// The ids run from "s0" to the one before `count`: students(7) ends at "s6", students(3) at "s2".
// The tests for a missing student rely on this.
QList<StudentUIModel> students(int count)
{
    QList<StudentUIModel> list;
    for (int i = 0; i < count; ++i) {
        list.append(StudentUIModel(student(QStringLiteral("s%1").arg(i))));
    }
    return list;
}

const CalendarDay kDay = CalendarDay::of(2025, 3, 14);

// The arguments carry whole entities, but the target keeps only their ids: quick grading goes in
// with seven students and comes out with "c1" and the cursor. The path given as second parameter
// becomes the target's location.
TEST(ResumeTargetsTest, FromExtraTakesIdentifiersOnlyAndSharesTheCursor)
{
    const auto cursor = std::make_shared<ResumeCursor>(ResumeCursor{.studentIndex = 4, .initialDate = kDay});
    const auto restored = std::make_shared<const ResumeTarget>(
        ResumeTarget{.location = QStringLiteral("/dashboard/seating-plan"), .classId = QStringLiteral("c9")});
    struct Row
    {
        const char* name;
        std::optional<RouteExtra> extra;
        const char* path;
        std::optional<ResumeTarget> expected;
    };
    const std::vector<Row> rows{
        {"none", std::nullopt, "/dashboard/konto", std::nullopt},
        {"classDetails", ClassDetailsArgs{schoolClass()}, "/dashboard/class-details",
         ResumeTarget{.location = "/dashboard/class-details", .classId = "c1"}},
        {"quickGrading", QuickGradingArgs{schoolClass(), students(7), cursor}, "/dashboard/quick-grading",
         ResumeTarget{.location = "/dashboard/quick-grading", .classId = "c1", .cursor = cursor}},
        {"quickAssessmentGrading", QuickAssessmentGradingArgs{schoolClass(), students(2), assessment("a1")},
         "/dashboard/quick-assessment-grading",
         ResumeTarget{.location = "/dashboard/quick-assessment-grading", .classId = "c1", .assessmentId = "a1"}},
        {"studentDetails", StudentDetailsArgs{student("s3"), schoolClass()}, "/dashboard/student-details",
         ResumeTarget{.location = "/dashboard/student-details", .classId = "c1", .studentId = "s3"}},
        {"seatingPlanWithDate", SeatingPlanArgs{schoolClass(), kDay}, "/dashboard/seating-plan",
         ResumeTarget{.location = "/dashboard/seating-plan", .classId = "c1", .date = kDay}},
        {"seatingPlanWithoutDate", SeatingPlanArgs{schoolClass(), std::nullopt}, "/dashboard/seating-plan",
         ResumeTarget{.location = "/dashboard/seating-plan", .classId = "c1"}},
    };
    for (const Row& row : rows) {
        const auto target = resumeTargetFromExtra(row.extra, QString::fromUtf8(row.path));
        // ASSERT rather than EXPECT, because the lines below dereference `row.expected`; a target
        // where none was expected would otherwise read an empty optional.
        ASSERT_EQ(target != nullptr, row.expected.has_value()) << row.name;
        if (!target) {
            continue;
        }
        EXPECT_EQ(target->location, row.expected->location) << row.name;
        EXPECT_EQ(target->classId, row.expected->classId) << row.name;
        EXPECT_EQ(target->studentId, row.expected->studentId) << row.name;
        EXPECT_EQ(target->assessmentId, row.expected->assessmentId) << row.name;
        EXPECT_EQ(target->date, row.expected->date) << row.name;
        // Comparing shared pointers compares addresses, so a copy with equal values would fail.
        // Sharing matters because progress written to the cursor must be visible through the
        // remembered target.
        EXPECT_EQ(target->cursor, row.expected->cursor) << row.name;  // the same object
    }
    // A target passed along is the same target again.
    EXPECT_EQ(resumeTargetFromExtra(RouteExtra(restored), QStringLiteral("/dashboard/class-details")), restored);
}

TEST(ResumeTargetsTest, LocationsStartAtTheClassDetails)
{
    // The class details come first so that going back from the resumed screen has a page to land
    // on. When they are the target themselves, they appear once, not twice.
    EXPECT_EQ(resumeLocations(ResumeTarget{.location = "/dashboard/quick-grading"}),
              (QStringList{"/dashboard/class-details", "/dashboard/quick-grading"}));
    EXPECT_EQ(resumeLocations(ResumeTarget{.location = "/dashboard/class-details"}),
              (QStringList{"/dashboard/class-details"}));
}

TEST(ResumeTargetsTest, TheDashboardOpensOnClassesOnlyUnderAResumedScreen)
{
    // No field is set: the kind of the extra alone selects the tab, whatever the target contains.
    const auto target = std::make_shared<const ResumeTarget>();
    EXPECT_EQ(initialTabFor(RouteExtra(target)), MainTab::classes);
    EXPECT_EQ(initialTabFor(RouteExtra(ClassDetailsArgs{schoolClass()})), MainTab::timetable);
    EXPECT_EQ(initialTabFor(std::nullopt), MainTab::timetable);
}

// The baseline in which the boot, class and students are complete; cases then spoil one part of
// it. `assessments` keeps its default, so a case that needs them has to set them itself.
ResumeData ready(int studentCount = 7)
{
    ResumeData data;
    data.bootReady = true;
    data.schoolClass = AsyncValue<SchoolClassUIModel>::data(SchoolClassUIModel::fromEntity(schoolClass()));
    data.students = AsyncValue<QList<StudentUIModel>>::data(students(studentCount));
    return data;
}

template<typename T>
AsyncValue<T> failed()
{
    return AsyncValue<T>::error(std::make_exception_ptr(std::runtime_error("kaputt")));
}

// The target is an assessment screen because that one depends on the class, the students and the
// assessments together, so a single target can exercise the loading and failure of each source.
TEST(ResumeTargetsTest, TheResolverWaitsForTheBootAndTheDataAndLeavesOnAnyFailure)
{
    const ResumeTarget target{.location = "/dashboard/quick-assessment-grading", .classId = "c1", .assessmentId = "a1"};
    const QString path = target.location;
    struct Row
    {
        const char* name;
        ResumeData data;
        // 0 waits, 1 leaves for the dashboard and 2 shows the screen. Reordering the alternatives
        // of ResumeDecision means changing these numbers.
        int expected;  // index of ResumeDecision
    };
    // Complete data must not be enough on its own while the boot is still running.
    ResumeData notReady = ready();
    notReady.bootReady = false;
    ResumeData classLoading = ready();
    classLoading.schoolClass = AsyncValue<SchoolClassUIModel>::loading();
    ResumeData assessmentsLoading = ready();
    assessmentsLoading.assessments = AsyncValue<QList<AssessmentUIModel>>::loading();
    ResumeData classFailed = ready();
    classFailed.schoolClass = failed<SchoolClassUIModel>();
    // The students are still loading here, yet the row expects 1 and not 0: a failure decides at
    // once instead of waiting for the other sources.
    classFailed.students = AsyncValue<QList<StudentUIModel>>::loading();
    ResumeData studentsFailed = ready();
    studentsFailed.students = failed<QList<StudentUIModel>>();
    ResumeData assessmentsFailed = ready();
    assessmentsFailed.assessments = failed<QList<AssessmentUIModel>>();
    // The list has loaded without error but lacks "a1", which counts like a failure and not as a
    // reason to keep waiting.
    ResumeData assessmentGone = ready();
    assessmentGone.assessments = AsyncValue<QList<AssessmentUIModel>>::data({AssessmentUIModel(assessment("a2"))});
    // The wanted "a1" stands second, so taking the first assessment instead of searching by id
    // would be noticed below.
    ResumeData present = ready();
    present.assessments = AsyncValue<QList<AssessmentUIModel>>::data(
        {AssessmentUIModel(assessment("a2")), AssessmentUIModel(assessment("a1"))});
    const std::vector<Row> rows{
        {"notReady", notReady, 0},
        {"classLoading", classLoading, 0},
        {"assessmentsLoading", assessmentsLoading, 0},
        {"classFailedWhileStudentsLoad", classFailed, 1},
        {"studentsFailed", studentsFailed, 1},
        {"assessmentsFailed", assessmentsFailed, 1},
        {"assessmentGone", assessmentGone, 1},
        {"present", present, 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(decideResume(target, path, row.data).index(), static_cast<size_t>(row.expected)) << row.name;
    }
    const auto shown = std::get<ResumeShow>(decideResume(target, path, present));
    const auto& args = std::get<QuickAssessmentGradingArgs>(shown.argument);
    EXPECT_EQ(args.existingAssessment.id, QStringLiteral("a1"));
    EXPECT_EQ(args.students.size(), 7);
}

// The location passed in picks the screen, not the one stored in the target, since one target
// serves both the class details and the screen stacked above them.
TEST(ResumeTargetsTest, TheResolverBuildsTheScreenOfItsOwnRouteFromTheTargetsIdentifiers)
{
    const auto cursor = std::make_shared<ResumeCursor>(ResumeCursor{.studentIndex = 4, .initialDate = kDay});
    const ResumeTarget grading{.location = "/dashboard/quick-grading", .classId = "c1", .cursor = cursor};

    // Under the class details the student list of the class, not a second quick grading.
    const auto below = std::get<ResumeShow>(decideResume(grading, "/dashboard/class-details", ready()));
    EXPECT_EQ(std::get<ClassDetailsArgs>(below.argument).schoolClass.id, QStringLiteral("c1"));

    // At its own location the shared cursor.
    const auto at = std::get<ResumeShow>(decideResume(grading, "/dashboard/quick-grading", ready()));
    EXPECT_EQ(std::get<QuickGradingArgs>(at.argument).cursor, cursor);

    // Without a cursor a new one at the first student without a date.
    const ResumeTarget noCursor{.location = "/dashboard/quick-grading", .classId = "c1"};
    const auto fresh = std::get<ResumeShow>(decideResume(noCursor, "/dashboard/quick-grading", ready()));
    const auto& freshCursor = std::get<QuickGradingArgs>(fresh.argument).cursor;
    // Stops the test here, as the next lines dereference the cursor.
    ASSERT_NE(freshCursor, nullptr);
    EXPECT_EQ(freshCursor->studentIndex, 0);
    EXPECT_EQ(freshCursor->initialDate, std::nullopt);

    // The seating plan's date belongs to its own target only.
    const ResumeTarget seating{.location = "/dashboard/seating-plan", .classId = "c1", .date = kDay};
    const auto plan = std::get<ResumeShow>(decideResume(seating, "/dashboard/seating-plan", ready()));
    EXPECT_EQ(std::get<SeatingPlanArgs>(plan.argument).initialDate, kDay);

    // A student that is gone, or an unknown location, leads to the dashboard.
    const ResumeTarget details{.location = "/dashboard/student-details", .classId = "c1", .studentId = "s4"};
    const auto found = std::get<ResumeShow>(decideResume(details, details.location, ready()));
    EXPECT_EQ(std::get<StudentDetailsArgs>(found.argument).student.id, QStringLiteral("s4"));
    // The same target with two student counts: "s4" is among the seven above, but with three the
    // list ends at "s2".
    EXPECT_TRUE(std::holds_alternative<ResumeToDashboard>(decideResume(details, details.location, ready(3))));
    // All the data is present here, so only the location can cause the way out.
    EXPECT_TRUE(std::holds_alternative<ResumeToDashboard>(decideResume(details, "/dashboard/konto", ready())));
}

}  // namespace
}  // namespace sorvantik
