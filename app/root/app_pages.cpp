/*
 * Joins what the feature modules contribute to the app: their pages go onto one router, their
 * session bindings into one list. Neither function keeps state; each calls the modules' own
 * functions one after another and passes the router in or the combined list out.
 */
#include "app/root/app_pages.h"

#include "app/core/presentation/shell_pages.h"
#include "app/core/retention/retention_providers.h"
#include "app/features/account/account_pages.h"
#include "app/features/classes/presentation/class_pages.h"
#include "app/features/grades/presentation/grade_pages.h"
#include "app/features/onboarding/onboarding_pages.h"
#include "app/features/settings/retention/retention_action_flow.h"
#include "app/features/settings/settings_pages.h"
#include "app/features/students/presentation/seating/seating_pages.h"
#include "app/features/students/presentation/student_pages.h"
#include "app/features/timetable/presentation/timetable_pages.h"
#include "app/features/web_login/web_login_pages.h"

namespace sorvantik {

void registerAppPages(Router& router)
{
    registerShellPages(router);
    registerTimetablePages(router);
    registerClassPages(router);
    registerSettingsPages(router);
    registerWebLoginPages(router);
    registerAccountPages(router);
    registerStudentPages(router);
    registerSeatingPages(router);
    registerGradePages(router);
    registerOnboardingPages(router);
}

std::vector<Override> featureSessionBindings()
{
    std::vector<Override> bindings = classSessionBindings();
    // The bindings are moved out of a temporary list, which the range-based loop keeps alive until
    // it ends. The order stays fixed: class bindings first, then retention, then settings.
    for (Override& binding : retentionSessionBindings()) {
        bindings.push_back(std::move(binding));
    }
    for (Override& binding : settingsSessionBindings()) {
        bindings.push_back(std::move(binding));
    }
    return bindings;
}

}  // namespace sorvantik
