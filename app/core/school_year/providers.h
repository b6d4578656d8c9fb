#pragma once

#include "app/core/providers/neighbour_providers.h"
#include "packages/core/school_year/school_year_config.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"
#include "packages/school_year/i_school_year_bounds_queries.h"
#include "packages/school_year/i_school_year_view_commands.h"
#include "packages/school_year/i_school_year_view_queries.h"
#include "packages/school_year/school_year_bounds_commands.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace sorvantik {

// The members of the session's school-year capability; the boot chain's rollover reads the view pair.
extern const Provider<std::shared_ptr<SchoolYearBoundsCommands>> schoolYearBoundsCommandsProvider;
extern const Provider<std::shared_ptr<ISchoolYearViewQueries>> schoolYearViewQueriesProvider;
extern const Provider<std::shared_ptr<ISchoolYearViewCommands>> schoolYearViewCommandsProvider;

// The stored bounds by label, again after every change.
extern const StreamProvider<QMap<QString, SchoolYearConfig>> schoolYearRowsProvider;
// The bounds queries (schoolYearBoundsQueriesProvider) and the stored bounds that fit their labels
// (schoolYearConfigProvider) are declared in app/core/providers/neighbour_providers.h.
// The labels of the years that have classes, and of those that have holidays.
extern const StreamProvider<QSet<QString>> classYearsProvider;
extern const StreamProvider<QSet<QString>> holidayYearsProvider;
// The years to offer in pickers, newest first: every year with classes, bounds or holidays (each
// empty while unknown or failed), plus the current year and the next.
extern const Provider<QStringList> availableSchoolYearsProvider;

}  // namespace sorvantik
