#pragma once

#include "app/core/providers/neighbour_providers.h"
#include "packages/class_register/checklists/checklist_commands.h"
#include "packages/class_register/checklists/checklist_entity.h"
#include "packages/class_register/checklists/i_checklist_queries.h"
#include "packages/class_register/classes/class_commands.h"
#include "packages/class_register/classes/i_class_queries.h"
#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/injection/family.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace sorvantik {

// The class and checklist members of the session's class-register capability: one object each
// for the whole session, so their entrancy keys hold across screens.
extern const Provider<std::shared_ptr<IClassQueries>> classQueriesProvider;
extern const Provider<std::shared_ptr<ClassCommands>> classCommandsProvider;
extern const Provider<std::shared_ptr<IChecklistQueries>> checklistQueriesProvider;
extern const Provider<std::shared_ptr<ChecklistCommands>> checklistCommandsProvider;

// All classes of every year, in the order the class stream gives them.
extern const StreamProvider<QList<SchoolClassUIModel>> classesProvider;
// One class by id: classProvider (app/core/providers/neighbour_providers.h). Discarded when
// unwatched, like every family below.
// The class's checklists, oldest write first.
extern const Family<StreamProvider<QList<ChecklistEntity>>, QString> checklistsForClassProvider;
// The checklists that are not hidden; never loading or failed: the last known list, else empty.
extern const Family<Provider<QList<ChecklistEntity>>, QString> visibleChecklistsProvider;
// Checked flag by checklist state id ("<checklist id>:<student id>"); never loading or failed.
extern const Family<Provider<QHash<QString, bool>>, QString> checklistStatesProvider;

// The classes of the viewed school year (exact label match), in the order of classesProvider's
// last known list (empty before the first).
extern const Provider<QList<SchoolClassUIModel>> activeYearClassUiModelsProvider;
extern const Provider<QList<SchoolClassEntity>> activeYearClassesProvider;

}  // namespace sorvantik
