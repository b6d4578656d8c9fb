/*
 * Reads a resume target out of a route's extra value; the opening tab depends only on whether a
 * non-null one is there.
 */
#include "app/core/router/route_args.h"

namespace sorvantik {

std::shared_ptr<const ResumeTarget> resumeTargetIn(const std::optional<RouteExtra>& extra)
{
    if (!extra) {
        return nullptr;
    }
    const auto* target = std::get_if<std::shared_ptr<const ResumeTarget>>(&*extra);
    return target ? *target : nullptr;
}

MainTab initialTabFor(const std::optional<RouteExtra>& extra)
{
    return resumeTargetIn(extra) ? MainTab::classes : MainTab::timetable;
}

}  // namespace sorvantik
