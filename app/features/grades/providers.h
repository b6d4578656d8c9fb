#pragma once

#include "app/core/providers/neighbour_providers.h"
#include "packages/class_register/grades/assessment_commands.h"
#include "packages/class_register/grades/assessment_ui_model.h"
#include "packages/class_register/grades/daily_entry_commands.h"
#include "packages/class_register/grades/grade_commands.h"
#include "packages/class_register/grades/overrides/grade_override_commands.h"
#include "packages/class_register/grades/grade_ui_model.h"
#include "packages/class_register/grades/ports/i_assessment_queries.h"
#include "packages/class_register/grades/ports/i_grade_override_queries.h"
#include "packages/class_register/grades/ports/i_grade_queries.h"
#include "packages/class_register/grades/week_coverage.h"
#include "packages/core/async/async_value.h"
#include "packages/injection/family.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"

#include <QHash>
#include <QList>

#include <memory>

namespace sorvantik {

// The query and command objects of the session's class-register capability.
extern const Provider<std::shared_ptr<IGradeQueries>> gradeQueriesProvider;
extern const Provider<std::shared_ptr<GradeCommands>> gradeCommandsProvider;
extern const Provider<std::shared_ptr<IAssessmentQueries>> assessmentQueriesProvider;
extern const Provider<std::shared_ptr<AssessmentCommands>> assessmentCommandsProvider;
extern const Provider<std::shared_ptr<IGradeOverrideQueries>> gradeOverrideQueriesProvider;
extern const Provider<std::shared_ptr<GradeOverrideCommands>> gradeOverrideCommandsProvider;
extern const Provider<std::shared_ptr<DailyEntryCommands>> dailyEntryCommandsProvider;

// Watched lists, one member per key, discarded when nothing watches them any more.

// The grades of the class's students; loading until the student list has loaded once.
extern const Family<StreamProvider<QList<GradeUIModel>>, QString> gradesForClassProvider;
extern const Family<StreamProvider<QList<GradeUIModel>>, QString> studentGradesProvider;
// gradesForClassProvider by student id, in source order; loading and error pass through.
extern const Family<Provider<AsyncValue<QHash<QString, QList<GradeUIModel>>>>, QString> groupedGradesProvider;
// assessmentsForClassProvider (app/core/providers/neighbour_providers.h): empty for a class id that
// is not in the class list.
extern const Family<StreamProvider<QList<GradeOverrideEntity>>, QString> studentOverridesProvider;
extern const Family<StreamProvider<QList<GradeOverrideEntity>>, QString> overridesForClassProvider;
extern const Family<Provider<AsyncValue<QHash<QString, QList<GradeOverrideEntity>>>>, QString> groupedOverridesProvider;
// The coverage of one day, and of the Monday-to-Sunday week that holds the day.
extern const Family<StreamProvider<WeekCoverage>, CalendarDay> coverageDayProvider;
extern const Family<StreamProvider<WeekCoverage>, CalendarDay> coverageWeekProvider;

}  // namespace sorvantik
