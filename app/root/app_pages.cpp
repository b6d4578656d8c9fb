#include "app/root/app_pages.h"

#include "app/core/presentation/shell_pages.h"
#include "app/features/classes/presentation/class_pages.h"
#include "app/features/settings/settings_pages.h"
#include "app/features/students/presentation/student_pages.h"

namespace sorvantik {

void registerAppPages(Router& router)
{
    registerShellPages(router);
    registerClassPages(router);
    registerSettingsPages(router);
    registerStudentPages(router);
}

std::vector<Override> featureSessionBindings()
{
    return classSessionBindings();
}

}  // namespace sorvantik
