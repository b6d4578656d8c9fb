/*
 * Supplies screens with class and checklist data as providers layered on one another. Members of
 * the class-register capability form the base, stream providers run their queries, and plain
 * providers filter or reshape the latest stream value. Each layer reaches the one below through
 * ref.watch, so a new emission or a change of viewed year recomputes what depends on it.
 */
#include "app/features/classes/providers.h"

#include "app/core/school_year/active_year.h"
#include "app/core/utils/async_join.h"
#include "app/features/grades/internal_providers.h"
#include "packages/core/checklist_state_id.h"

namespace sorvantik {

namespace {

// The body names checklistQueriesProvider, which is defined further down; that works because the
// lambda runs when a class id is asked for, not while this object is constructed.
const Family<StreamProvider<QList<ChecklistStateEntity>>, QString> checklistStatesStreamProvider(
    QStringLiteral("checklistStatesStreamProvider"),
    [](Ref& ref, const QString& classId) { return ref.watch(checklistQueriesProvider)->watchStatesForClass(classId); },
    Lifetime::autoDispose);

}  // namespace

const Provider<std::shared_ptr<IClassQueries>> classQueriesProvider =
    klassenbuchMember(QStringLiteral("classQueriesProvider"), &KlassenbuchCapability::classQueries);
const Provider<std::shared_ptr<ClassCommands>> classCommandsProvider =
    klassenbuchMember(QStringLiteral("classCommandsProvider"), &KlassenbuchCapability::classCommands);
const Provider<std::shared_ptr<IChecklistQueries>> checklistQueriesProvider =
    klassenbuchMember(QStringLiteral("checklistQueriesProvider"), &KlassenbuchCapability::checklistQueries);
const Provider<std::shared_ptr<ChecklistCommands>> checklistCommandsProvider =
    klassenbuchMember(QStringLiteral("checklistCommandsProvider"), &KlassenbuchCapability::checklistCommands);

// Takes the default lifetime, unlike the per-class families, which pass Lifetime::autoDispose.
const StreamProvider<QList<SchoolClassUIModel>> classesProvider(QStringLiteral("classesProvider"), [](Ref& ref) {
    return ref.watch(classQueriesProvider)->watchClasses().map(&SchoolClassUIModel::fromEntities);
});

const Family<StreamProvider<SchoolClassUIModel>, QString> classProvider(
    QStringLiteral("classProvider"),
    [](Ref& ref, const QString& classId) {
        return ref.watch(classQueriesProvider)->watchClass(classId).map(&SchoolClassUIModel::fromEntity);
    },
    Lifetime::autoDispose);

const Family<StreamProvider<QList<ChecklistEntity>>, QString> checklistsForClassProvider(
    QStringLiteral("checklistsForClassProvider"),
    [](Ref& ref, const QString& classId) { return ref.watch(checklistQueriesProvider)->watchForClass(classId); },
    Lifetime::autoDispose);

// Derived from the full list, so hiding a checklist drops it here once the stream emits, while
// checklistsForClassProvider still holds it.
const Family<Provider<QList<ChecklistEntity>>, QString> visibleChecklistsProvider(
    QStringLiteral("visibleChecklistsProvider"),
    [](Ref& ref, const QString& classId) {
        QList<ChecklistEntity> visible;
        for (const ChecklistEntity& checklist :
             displayOr(ref.watch(checklistsForClassProvider(classId)), QList<ChecklistEntity>())) {
            if (!checklist.hidden) {
                visible.append(checklist);
            }
        }
        return visible;
    },
    Lifetime::autoDispose);

// One map serves all checklists of the class. A pair with no stored row is absent rather than
// false, so readers must pass their own default. Should two rows share an id, the later one wins.
const Family<Provider<QHash<QString, bool>>, QString> checklistStatesProvider(
    QStringLiteral("checklistStatesProvider"),
    [](Ref& ref, const QString& classId) {
        QHash<QString, bool> checked;
        for (const ChecklistStateEntity& state :
             displayOr(ref.watch(checklistStatesStreamProvider(classId)), QList<ChecklistStateEntity>())) {
            checked.insert(checklistStateId(state.checklistId, state.studentId), state.checked);
        }
        return checked;
    },
    Lifetime::autoDispose);

// Both the year and the class list are watched, so either one changing rebuilds the result.
const Provider<QList<SchoolClassUIModel>>
    activeYearClassUiModelsProvider(QStringLiteral("activeYearClassUiModelsProvider"), [](Ref& ref) {
        const QString viewed = ref.watch(activeYearProvider);
        QList<SchoolClassUIModel> ofYear;
        for (const SchoolClassUIModel& model : displayOr(ref.watch(classesProvider), QList<SchoolClassUIModel>())) {
            if (model.schoolYear() == viewed) {
                ofYear.append(model);
            }
        }
        return ofYear;
    });

// Built from the UI models rather than from the queries, so both lists hold the same classes in
// the same order.
const Provider<QList<SchoolClassEntity>>
    activeYearClassesProvider(QStringLiteral("activeYearClassesProvider"), [](Ref& ref) {
        QList<SchoolClassEntity> classes;
        for (const SchoolClassUIModel& model : ref.watch(activeYearClassUiModelsProvider)) {
            classes.append(model.entity);
        }
        return classes;
    });

}  // namespace sorvantik
