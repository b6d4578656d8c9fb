/*
 * Turns typed arguments into pushes on the router: each function packs its values into the
 * argument struct of one screen, wraps that in a RouteExtra and pushes it with a fixed path. None
 * of them is a coroutine itself; they return the router's task as it is, so a caller awaits the
 * push directly.
 */
#include "app/core/router/app_nav.h"

#include "app/core/router/router.h"

namespace sorvantik {

QCoro::Task<std::optional<QVariant>> AppNav::classDetails(Router& router, const SchoolClassEntity& schoolClass)
{
    return router.push(QStringLiteral("/dashboard/class-details"), RouteExtra(ClassDetailsArgs{schoolClass}));
}

QCoro::Task<std::optional<QVariant>> AppNav::quickGrading(Router& router, const SchoolClassEntity& schoolClass,
                                                          const QList<StudentUIModel>& students,
                                                          std::optional<CalendarDay> initialDate)
{
    // Every call makes its own cursor, so opening the screen again starts at index 0. It is held
    // by a shared pointer, so copies of the arguments refer to one and the same position.
    auto cursor = std::make_shared<ResumeCursor>(ResumeCursor{.studentIndex = 0, .initialDate = initialDate});
    return router.push(QStringLiteral("/dashboard/quick-grading"),
                       RouteExtra(QuickGradingArgs{schoolClass, students, std::move(cursor)}));
}

QCoro::Task<std::optional<QVariant>> AppNav::quickAssessmentGrading(Router& router,
                                                                    const SchoolClassEntity& schoolClass,
                                                                    const QList<StudentUIModel>& students,
                                                                    const AssessmentEntity& existingAssessment)
{
    return router.push(QStringLiteral("/dashboard/quick-assessment-grading"),
                       RouteExtra(QuickAssessmentGradingArgs{schoolClass, students, existingAssessment}));
}

QCoro::Task<std::optional<QVariant>> AppNav::studentDetails(Router& router, const SchoolClassEntity& schoolClass,
                                                            const StudentEntity& student)
{
    // The struct takes the student first and the class second, the reverse of this function's
    // parameters.
    return router.push(QStringLiteral("/dashboard/student-details"),
                       RouteExtra(StudentDetailsArgs{student, schoolClass}));
}

QCoro::Task<std::optional<QVariant>> AppNav::seatingPlan(Router& router, const SchoolClassEntity& schoolClass,
                                                         std::optional<CalendarDay> initialDate)
{
    // An empty date is passed on as empty; no default day is filled in here.
    return router.push(QStringLiteral("/dashboard/seating-plan"),
                       RouteExtra(SeatingPlanArgs{schoolClass, initialDate}));
}

}  // namespace sorvantik
