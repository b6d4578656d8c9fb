#pragma once

#include "app/core/router/route_args.h"

#include <QCoroTask>
#include <QVariant>

#include <optional>

namespace sorvantik {

class Router;

// Opens the work screens below "/dashboard" with their typed arguments. Each pushes its page on
// the current one and ends when that page is closed, with the result it was closed with.
class AppNav
{
public:
    static QCoro::Task<std::optional<QVariant>> classDetails(Router& router, const SchoolClassEntity& schoolClass);
    // A new cursor at the first student, carrying the initial date.
    static QCoro::Task<std::optional<QVariant>> quickGrading(Router& router, const SchoolClassEntity& schoolClass,
                                                             const QList<StudentUIModel>& students,
                                                             std::optional<CalendarDay> initialDate = std::nullopt);
    static QCoro::Task<std::optional<QVariant>> quickAssessmentGrading(Router& router,
                                                                       const SchoolClassEntity& schoolClass,
                                                                       const QList<StudentUIModel>& students,
                                                                       const AssessmentEntity& existingAssessment);
    static QCoro::Task<std::optional<QVariant>> studentDetails(Router& router, const SchoolClassEntity& schoolClass,
                                                               const StudentEntity& student);
    static QCoro::Task<std::optional<QVariant>> seatingPlan(Router& router, const SchoolClassEntity& schoolClass,
                                                            std::optional<CalendarDay> initialDate = std::nullopt);
};

}  // namespace sorvantik
