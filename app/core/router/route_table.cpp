/*
 * Holds the fixed list of routes and answers lookups in it. The list is built once, on first use,
 * and is not changed afterwards, so the pointers, references and spans handed out stay valid while
 * the program runs, and pages can keep a RouteDef pointer without owning it.
 */
#include "app/core/router/route_table.h"

#include <array>

namespace sorvantik {

namespace {

using enum RouteLevel;
using enum RouteArgument;

const std::array<RouteDef, 18>& routes()
{
    // An extra row must raise 18, or the table does not compile; a missing row leaves an entry
    // with an empty path, which matchRoute skips.
    static const std::array<RouteDef, 18> table{{
        {QStringLiteral("/login"), QStringLiteral("LoginScreen"), topLevel, none},
        {QStringLiteral("/lock"), QStringLiteral("LockScreen"), topLevel, none},
        {QStringLiteral("/schema-wall"), QStringLiteral("SchemaWallScreen"), topLevel, none},
        {QStringLiteral("/recovery"), QStringLiteral("RecoveryKeyScreen"), topLevel, none},
        {QStringLiteral("/crypto-bootstrap"), QStringLiteral("CryptoBootstrapScreen"), topLevel, none},
        {QStringLiteral("/recovery-check"), QStringLiteral("RecoveryCheckScreen"), topLevel, none},
        {QStringLiteral("/recovery-rotation"), QStringLiteral("RecoveryRotationScreen"), topLevel, none},
        {QStringLiteral("/onboarding"), QStringLiteral("OnboardingScreen"), topLevel, none},
        {QStringLiteral("/forgot-password"), QStringLiteral("PasswordRecoveryScreen"), topLevel, none},
        {QStringLiteral("/web-login"), QStringLiteral("WebLoginScreen"), topLevel, none},
        {QString(), QStringLiteral("WorkAreaShell"), shell, none},
        {QStringLiteral("/dashboard"), QStringLiteral("MainNavigationScreen"), shellChild, none},
        {QStringLiteral("/dashboard/class-details"), QStringLiteral("StudentListScreen"), shellChild, classDetails},
        {QStringLiteral("/dashboard/quick-grading"), QStringLiteral("QuickGradingScreen"), shellChild, quickGrading},
        {QStringLiteral("/dashboard/quick-assessment-grading"), QStringLiteral("QuickAssessmentGradingScreen"),
         shellChild, quickAssessmentGrading},
        {QStringLiteral("/dashboard/student-details"), QStringLiteral("StudentDetailScreen"), shellChild,
         studentDetails},
        {QStringLiteral("/dashboard/seating-plan"), QStringLiteral("SeatingPlanScreen"), shellChild, seatingPlan},
        {QStringLiteral("/dashboard/konto"), QStringLiteral("AccountScreen"), shellChild, none},
    }};
    return table;
}

}  // namespace

std::span<const RouteDef> routeTable()
{
    return routes();
}

const RouteDef* matchRoute(const QString& path)
{
    // Paths are compared whole: "/dashboard/konto" needs its own row, and a query left on the path
    // matches nothing. The shell's empty path is skipped, so an empty argument gives null.
    for (const RouteDef& route : routes()) {
        if (!route.path.isEmpty() && route.path == path) {
            return &route;
        }
    }
    return nullptr;
}

const RouteDef& shellRoute()
{
    // Ten top-level rows fill indexes 0 to 9, so the shell is at 10; a row inserted before it
    // shifts this index.
    return routes()[10];
}

}  // namespace sorvantik
