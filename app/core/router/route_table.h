#pragma once

#include <QString>

#include <span>

namespace sorvantik {

// topLevel routes replace the work-area frame; the shell frames "/dashboard" and its children,
// which stack inside the shell.
enum class RouteLevel { topLevel, shell, shellChild };

// Which typed argument a sub-route's own screen needs (none: the route takes no argument).
enum class RouteArgument { none, classDetails, quickGrading, quickAssessmentGrading, studentDetails, seatingPlan };

struct RouteDef
{
    QString path;
    // The name a module registers the route's page under.
    QString screen;
    RouteLevel level;
    RouteArgument argument;
};

// The application's routes in their fixed order: the top-level screens, the shell, then
// "/dashboard" and its children.
std::span<const RouteDef> routeTable();

// The route of a path (without query), or null when none matches.
const RouteDef* matchRoute(const QString& path);
// The shell itself (no path of its own).
const RouteDef& shellRoute();

}  // namespace sorvantik
