/*
 * Wires the school-year services together and hands them out as command and query objects. One
 * bounds service is shared by the bounds commands, the bounds queries and the view service, which
 * asks it for the validated years before it can name the current one.
 */
#include "packages/school_year/school_year_capability.h"

#include "packages/school_year/src/school_year_bounds_service.h"
#include "packages/school_year/src/school_year_view_service.h"

namespace sorvantik {

SchoolYearCapability buildSchoolYearCapability(std::shared_ptr<ILocalPrefsStore> localPrefs,
                                               std::shared_ptr<ISchoolYearRepository> repository,
                                               std::shared_ptr<ISemesterShiftPreview> semesterShiftPreview,
                                               std::shared_ptr<ISettingsRepository> settingsRepository,
                                               std::function<CalendarDay()> today)
{
    auto bounds = std::make_shared<SchoolYearBoundsService>(std::move(repository), std::move(semesterShiftPreview),
                                                            std::move(settingsRepository));
    // bounds is copied here, not moved, because the returned struct still needs it twice.
    auto view = std::make_shared<SchoolYearViewService>(std::move(localPrefs), bounds, std::move(today));
    // The values fill the struct by position, in the order its fields are declared.
    return SchoolYearCapability{std::make_shared<SchoolYearBoundsCommands>(bounds), bounds,
                                std::make_shared<SchoolYearViewCommands>(view), view};
}

}  // namespace sorvantik
