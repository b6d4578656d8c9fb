/*
 * Translates both ways between the typed argument of a work screen and a target made mostly of
 * identifiers. resumeTargetFromExtra reduces an open screen's argument to a target,
 * resumeLocations lists what to open for it, and decideResume looks the identifiers up again in
 * the loaded data and builds the argument. No state is kept: a decision depends on target, path
 * and data alone, so it can be asked again after each change.
 */
#include "app/core/router/resume_targets.h"

#include <algorithm>

namespace sorvantik {

namespace {

const QString kClassDetails = QStringLiteral("/dashboard/class-details");
const QString kQuickGrading = QStringLiteral("/dashboard/quick-grading");
const QString kQuickAssessmentGrading = QStringLiteral("/dashboard/quick-assessment-grading");
const QString kStudentDetails = QStringLiteral("/dashboard/student-details");
const QString kSeatingPlan = QStringLiteral("/dashboard/seating-plan");

std::shared_ptr<ResumeTarget> targetAt(const QString& path, const QString& classId)
{
    auto target = std::make_shared<ResumeTarget>();
    target->location = path;
    target->classId = classId;
    return target;
}

}  // namespace

std::shared_ptr<const ResumeTarget> resumeTargetFromExtra(const std::optional<RouteExtra>& extra, const QString& path)
{
    if (!extra) {
        return nullptr;
    }
    return std::visit(
        [&path](const auto& argument) -> std::shared_ptr<const ResumeTarget> {
            using A = std::decay_t<decltype(argument)>;
            // An extra that is already a target is passed on unchanged, so a page still waiting to
            // be resumed can be captured again without loss.
            if constexpr (std::is_same_v<A, std::shared_ptr<const ResumeTarget>>) {
                return argument;
            } else {
                // Every other alternative has a schoolClass member; a new one without it fails to
                // compile here.
                auto target = targetAt(path, argument.schoolClass.id);
                if constexpr (std::is_same_v<A, QuickGradingArgs>) {
                    // The pointer is shared, the position is not copied: when the screen moves to
                    // index 4, a target taken earlier says 4 too.
                    target->cursor = argument.cursor;
                } else if constexpr (std::is_same_v<A, QuickAssessmentGradingArgs>) {
                    target->assessmentId = argument.existingAssessment.id;
                } else if constexpr (std::is_same_v<A, StudentDetailsArgs>) {
                    target->studentId = argument.student.id;
                } else if constexpr (std::is_same_v<A, SeatingPlanArgs>) {
                    target->date = argument.initialDate;
                }
                return target;
            }
        },
        *extra);
}

QStringList resumeLocations(const ResumeTarget& target)
{
    // A target at "/dashboard/seating-plan" gives class-details, then seating-plan; one at
    // class-details itself gives a single entry instead of opening it twice.
    QStringList locations{kClassDetails};
    if (target.location != kClassDetails) {
        locations.append(target.location);
    }
    return locations;
}

ResumeDecision decideResume(const ResumeTarget& target, const QString& path, const ResumeData& data)
{
    if (!data.bootReady) {
        return ResumeLoading{};
    }
    // One error settles it even while other values still load, so this test stands before the one
    // for missing values.
    const bool failed =
        data.schoolClass.hasError() || data.students.hasError() || (data.assessments && data.assessments->hasError());
    if (failed) {
        return ResumeToDashboard{};
    }
    const SchoolClassUIModel* schoolClass = data.schoolClass.valueOrNull();
    const QList<StudentUIModel>* students = data.students.valueOrNull();
    const QList<AssessmentUIModel>* assessments = data.assessments ? data.assessments->valueOrNull() : nullptr;
    if (!schoolClass || !students || (data.assessments && !assessments)) {
        return ResumeLoading{};
    }
    const bool atTarget = path == target.location;
    const SchoolClassEntity& entity = schoolClass->entity;
    if (path == kClassDetails) {
        return ResumeShow{ClassDetailsArgs{entity}};
    }
    if (path == kQuickGrading) {
        // Away from the target's location, or without a cursor, grading starts with a new one at
        // student index 0.
        auto cursor = atTarget && target.cursor ? target.cursor : std::make_shared<ResumeCursor>();
        return ResumeShow{QuickGradingArgs{entity, *students, cursor}};
    }
    if (path == kQuickAssessmentGrading) {
        if (!atTarget || !target.assessmentId || !assessments) {
            return ResumeToDashboard{};
        }
        const auto found = std::find_if(assessments->begin(), assessments->end(), [&](const AssessmentUIModel& a) {
            return a.entity().id == *target.assessmentId;
        });
        if (found == assessments->end()) {
            return ResumeToDashboard{};
        }
        return ResumeShow{QuickAssessmentGradingArgs{entity, *students, found->entity()}};
    }
    if (path == kStudentDetails) {
        if (!target.studentId) {
            return ResumeToDashboard{};
        }
        // An id missing from the loaded list, for example of a student removed meanwhile, leads to
        // the dashboard.
        const auto found = std::find_if(students->begin(), students->end(), [&](const StudentUIModel& student) {
            return student.student().id == *target.studentId;
        });
        if (found == students->end()) {
            return ResumeToDashboard{};
        }
        return ResumeShow{StudentDetailsArgs{found->student(), entity}};
    }
    if (path == kSeatingPlan) {
        return ResumeShow{SeatingPlanArgs{entity, atTarget ? target.date : std::nullopt}};
    }
    return ResumeToDashboard{};
}

}  // namespace sorvantik
