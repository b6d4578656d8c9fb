/*
 * Defines the providers through which screens reach pupils, their events, daily statuses and room
 * elements. The first six each expose one member of the class-register capability. The stream
 * families take a query port from those and open a watch for one key, a class id, a pupil id or a
 * class with a day, mapping entities to UI models where needed. The two grouped families open no
 * watch of their own: they build on the class-wide lists and sort their items by pupil.
 */
#include "app/features/students/providers.h"

#include "app/core/utils/grouped_value.h"
#include "app/features/grades/internal_providers.h"

namespace sorvantik {

namespace {

// Wraps each entity in a UI model and keeps the order of the query; an empty list gives an empty
// list.
QList<StudentUIModel> studentModels(const QList<StudentEntity>& students)
{
    QList<StudentUIModel> models;
    models.reserve(students.size());
    for (const StudentEntity& student : students) {
        models.append(StudentUIModel(student));
    }
    return models;
}

}  // namespace

// The header's extern declarations give these constants external linkage. Without them, a const
// object at namespace scope would be visible in this source file only.
const Provider<std::shared_ptr<IStudentQueries>> studentQueriesProvider =
    klassenbuchMember(QStringLiteral("studentQueriesProvider"), &KlassenbuchCapability::studentQueries);
const Provider<std::shared_ptr<StudentCommands>> studentCommandsProvider =
    klassenbuchMember(QStringLiteral("studentCommandsProvider"), &KlassenbuchCapability::studentCommands);
const Provider<std::shared_ptr<IStudentEventQueries>> studentEventQueriesProvider =
    klassenbuchMember(QStringLiteral("studentEventQueriesProvider"), &KlassenbuchCapability::studentEventQueries);
const Provider<std::shared_ptr<IDailyStudentStatusQueries>> dailyStudentStatusQueriesProvider = klassenbuchMember(
    QStringLiteral("dailyStudentStatusQueriesProvider"), &KlassenbuchCapability::dailyStudentStatusQueries);
const Provider<std::shared_ptr<IRoomElementQueries>> roomElementQueriesProvider =
    klassenbuchMember(QStringLiteral("roomElementQueriesProvider"), &KlassenbuchCapability::roomElementQueries);
const Provider<std::shared_ptr<RoomElementCommands>> roomElementCommandsProvider =
    klassenbuchMember(QStringLiteral("roomElementCommandsProvider"), &KlassenbuchCapability::roomElementCommands);

const Family<StreamProvider<QList<StudentUIModel>>, QString> studentsForClassProvider(
    QStringLiteral("studentsForClassProvider"),
    [](Ref& ref, const QString& classId) {
        // The query streams entities, and map() runs studentModels on each list it delivers, so
        // watchers see UI models only.
        return ref.watch(studentQueriesProvider)->watchStudentsForClass(classId).map(&studentModels);
    },
    Lifetime::autoDispose);

const Family<StreamProvider<QStringList>, QString> unreadableStudentsForClassProvider(
    QStringLiteral("unreadableStudentsForClassProvider"),
    [](Ref& ref, const QString& classId) {
        // Bare ids need no mapping, as there is no readable entity to wrap.
        return ref.watch(studentQueriesProvider)->watchUnreadableStudentIds(classId);
    },
    Lifetime::autoDispose);

const Family<StreamProvider<QList<StudentEventUIModel>>, QString> eventsForClassProvider(
    QStringLiteral("eventsForClassProvider"),
    [](Ref& ref, const QString& classId) {
        return ref.watch(studentEventQueriesProvider)->watchEventsForClass(classId).map(&StudentEventUIModel::listOf);
    },
    Lifetime::autoDispose);

const Family<StreamProvider<QList<StudentEventUIModel>>, QString> eventsForStudentProvider(
    QStringLiteral("eventsForStudentProvider"),
    [](Ref& ref, const QString& studentId) {
        // Keyed by pupil id, not by class id. Both keys are QString, so the compiler does not
        // notice if the wrong one is passed.
        return ref.watch(studentEventQueriesProvider)
            ->watchEventsForStudent(studentId)
            .map(&StudentEventUIModel::listOf);
    },
    Lifetime::autoDispose);

// A plain Provider, not a StreamProvider: it computes its value from another provider's current
// AsyncValue, which is why the result is an AsyncValue as well.
const Family<Provider<AsyncValue<ByStudent<StudentEventUIModel>>>, QString> groupedEventsProvider(
    QStringLiteral("groupedEventsProvider"),
    [](Ref& ref, const QString& classId) {
        // Watching the list family with the same class id lets the flat and the grouped view share
        // one query. Events of pupils s2, s1, s2 become s2 with two events, then s1 with one.
        return groupedValue<ByStudent<StudentEventUIModel>>(
            ref.watch(eventsForClassProvider(classId)),
            [](const StudentEventUIModel& marker) { return marker.event.studentId; });
    },
    Lifetime::autoDispose);

const Family<StreamProvider<QList<DailyStudentStatusEntity>>, QString> statusesForStudentProvider(
    QStringLiteral("statusesForStudentProvider"),
    [](Ref& ref, const QString& studentId) {
        // Statuses go out as the entities the query delivers; unlike events, they have no UI model
        // here.
        return ref.watch(dailyStudentStatusQueriesProvider)->watchStatusesForStudent(studentId);
    },
    Lifetime::autoDispose);

const Family<StreamProvider<QList<DailyStudentStatusEntity>>, QString> statusesForClassProvider(
    QStringLiteral("statusesForClassProvider"),
    [](Ref& ref, const QString& classId) {
        return ref.watch(dailyStudentStatusQueriesProvider)->watchStatusesForClass(classId);
    },
    Lifetime::autoDispose);

const Family<Provider<AsyncValue<ByStudent<DailyStudentStatusEntity>>>, QString> groupedStatusesProvider(
    QStringLiteral("groupedStatusesProvider"),
    [](Ref& ref, const QString& classId) {
        // The pupil id is read straight from the status, whereas an event model holds it one level
        // deeper, in its event.
        return groupedValue<ByStudent<DailyStudentStatusEntity>>(
            ref.watch(statusesForClassProvider(classId)),
            [](const DailyStudentStatusEntity& status) { return status.studentId; });
    },
    Lifetime::autoDispose);

// The key carries both parts, so two days of one class are two members with a watch each.
const Family<StreamProvider<QList<DailyStudentStatusEntity>>, ClassDayKey> statusesForClassAndDateProvider(
    QStringLiteral("statusesForClassAndDateProvider"),
    [](Ref& ref, const ClassDayKey& key) {
        return ref.watch(dailyStudentStatusQueriesProvider)->watchStatusesForClassAndDate(key.classId, key.date);
    },
    Lifetime::autoDispose);

const Family<StreamProvider<QList<RoomElementEntity>>, QString> roomElementsProvider(
    QStringLiteral("roomElementsProvider"),
    [](Ref& ref, const QString& classId) {
        // Elements belong to the class and not to a pupil, so there is no grouped counterpart.
        return ref.watch(roomElementQueriesProvider)->watchElementsForClass(classId);
    },
    Lifetime::autoDispose);

}  // namespace sorvantik
