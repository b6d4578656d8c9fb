#pragma once

#include "app/core/router/route_args.h"
#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/class_register/grades/assessment_ui_model.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/core/async/async_value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace sorvantik {

// The resume target for a route argument shown under `path`, or none.
std::shared_ptr<const ResumeTarget> resumeTargetFromExtra(const std::optional<RouteExtra>& extra, const QString& path);

// The locations an unlock opens, in order, to restore the target: the class details first.
QStringList resumeLocations(const ResumeTarget& target);

// What the resume resolver shows: the loading page, a screen with its argument, or the way to
// "/dashboard" (loading page now, the dashboard after the frame).
struct ResumeLoading
{
};
struct ResumeToDashboard
{
};
struct ResumeShow
{
    RouteExtra argument;
};
using ResumeDecision = std::variant<ResumeLoading, ResumeToDashboard, ResumeShow>;

// The data the resolver joins; `assessments` is none when the target has no assessment id.
struct ResumeData
{
    bool bootReady = false;
    AsyncValue<SchoolClassUIModel> schoolClass = AsyncValue<SchoolClassUIModel>::loading();
    AsyncValue<QList<StudentUIModel>> students = AsyncValue<QList<StudentUIModel>>::loading();
    std::optional<AsyncValue<QList<AssessmentUIModel>>> assessments;
};

// The resolver's decision for a target shown under `path`. The screen is the one of the route it
// is shown under, built from the target's identifiers; the cursor, date and assessment apply only
// at the target's own location.
ResumeDecision decideResume(const ResumeTarget& target, const QString& path, const ResumeData& data);

}  // namespace sorvantik
