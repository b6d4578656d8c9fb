#pragma once

#include "app/core/providers/neighbour_providers.h"
#include "packages/class_register/room_elements/i_room_element_queries.h"
#include "packages/class_register/room_elements/room_element_commands.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/i_daily_student_status_queries.h"
#include "packages/class_register/students/i_student_event_queries.h"
#include "packages/class_register/students/i_student_queries.h"
#include "packages/class_register/students/student_commands.h"
#include "packages/class_register/students/student_event_ui_model.h"
#include "packages/core/async/async_value.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/insertion_ordered_map.h"
#include "packages/injection/family.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"

#include <QList>
#include <QString>

#include <memory>

namespace sorvantik {

// The pupil ports and commands of the session's class-register capability.
extern const Provider<std::shared_ptr<IStudentQueries>> studentQueriesProvider;
extern const Provider<std::shared_ptr<StudentCommands>> studentCommandsProvider;
extern const Provider<std::shared_ptr<IStudentEventQueries>> studentEventQueriesProvider;
extern const Provider<std::shared_ptr<IDailyStudentStatusQueries>> dailyStudentStatusQueriesProvider;
extern const Provider<std::shared_ptr<IRoomElementQueries>> roomElementQueriesProvider;
extern const Provider<std::shared_ptr<RoomElementCommands>> roomElementCommandsProvider;

// One class on one day: equal keys share one watch.
struct ClassDayKey
{
    QString classId;
    CalendarDay date;

    friend bool operator==(const ClassDayKey&, const ClassDayKey&) = default;
    friend bool operator<(const ClassDayKey& a, const ClassDayKey& b)
    {
        return a.classId != b.classId ? a.classId < b.classId : a.date < b.date;
    }
};

template<typename T>
using ByStudent = InsertionOrderedMap<QString, QList<T>>;

// Watched lists, one member per key, discarded when nothing watches them any more. The class's
// pupils (studentsForClassProvider, declared with the neighbours' providers) are defined here.
// The ids of the class's pupil rows that cannot be read, which that list leaves out.
extern const Family<StreamProvider<QStringList>, QString> unreadableStudentsForClassProvider;
extern const Family<StreamProvider<QList<StudentEventUIModel>>, QString> eventsForClassProvider;
// Newest day first.
extern const Family<StreamProvider<QList<StudentEventUIModel>>, QString> eventsForStudentProvider;
// eventsForClassProvider by pupil, in order of first appearance; loading and error pass through.
extern const Family<Provider<AsyncValue<ByStudent<StudentEventUIModel>>>, QString> groupedEventsProvider;
// Newest day first.
extern const Family<StreamProvider<QList<DailyStudentStatusEntity>>, QString> statusesForStudentProvider;
extern const Family<StreamProvider<QList<DailyStudentStatusEntity>>, QString> statusesForClassProvider;
extern const Family<Provider<AsyncValue<ByStudent<DailyStudentStatusEntity>>>, QString> groupedStatusesProvider;
extern const Family<StreamProvider<QList<DailyStudentStatusEntity>>, ClassDayKey> statusesForClassAndDateProvider;
extern const Family<StreamProvider<QList<RoomElementEntity>>, QString> roomElementsProvider;

}  // namespace sorvantik
