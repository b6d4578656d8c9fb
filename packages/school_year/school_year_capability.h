/*
 * Bundles what callers need to read and change school years: one command object and one query
 * object for the stored bounds, and the same pair for the viewed year. The builder takes the
 * stores and the clock from outside, so tests can pass in-memory ones.
 */
#pragma once

#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/local_prefs_store.h"
#include "packages/school_year/i_school_year_bounds_queries.h"
#include "packages/school_year/i_school_year_repository.h"
#include "packages/school_year/i_school_year_view_queries.h"
#include "packages/school_year/i_semester_shift_preview.h"
#include "packages/school_year/school_year_bounds_commands.h"
#include "packages/school_year/school_year_view_commands.h"

#include <functional>
#include <memory>

namespace sorvantik {

// Every service and command object of school years, made once per session.
struct SchoolYearCapability
{
    // Callers that want a second save refused while one runs must share this object, as the busy
    // check works per object.
    std::shared_ptr<SchoolYearBoundsCommands> boundsCommands;
    std::shared_ptr<ISchoolYearBoundsQueries> boundsQueries;
    std::shared_ptr<SchoolYearViewCommands> viewCommands;
    // Points to the same service that viewCommands writes through.
    std::shared_ptr<ISchoolYearViewQueries> viewQueries;
};

// today gives today's calendar day at each call.
SchoolYearCapability buildSchoolYearCapability(std::shared_ptr<ILocalPrefsStore> localPrefs,
                                               std::shared_ptr<ISchoolYearRepository> repository,
                                               std::shared_ptr<ISemesterShiftPreview> semesterShiftPreview,
                                               std::shared_ptr<ISettingsRepository> settingsRepository,
                                               std::function<CalendarDay()> today);

}  // namespace sorvantik
