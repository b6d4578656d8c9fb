#pragma once

#include "packages/holidays/i_holiday_repository.h"
#include "app/core/providers/i_untis_lesson_range_port.h"
#include "packages/class_register/checklists/i_checklist_repository.h"
#include "packages/class_register/classes/i_class_repository.h"
#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/class_register/classes/i_webuntis_mapping_repository.h"
#include "packages/class_register/students/i_daily_student_status_repository.h"
#include "packages/class_register/students/i_student_event_repository.h"
#include "packages/class_register/students/i_student_repository.h"
#include "packages/class_register/room_elements/i_room_element_repository.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// The repositories of the session, known here by their ports: the features define the class and
// pupil repositories (app/features/classes/data, app/features/students/data; both class ports are
// one ClassRepositoryImpl of the session), holidays/ here the holiday repository.
extern const Provider<std::shared_ptr<IClassRepository>> classRepositoryProvider;
extern const Provider<std::shared_ptr<IWebUntisMappingRepository>> webUntisMappingRepositoryProvider;
// Checklists and room elements of the session, over its database and data key.
extern const Provider<std::shared_ptr<IChecklistRepository>> checklistRepositoryProvider;
extern const Provider<std::shared_ptr<IRoomElementRepository>> roomElementRepositoryProvider;
extern const Provider<std::shared_ptr<IHolidayRepository>> holidayRepositoryProvider;
// The imported lessons' repository (defined by app/core/webuntis).
extern const Provider<std::shared_ptr<IUntisLessonRangePort>> untisLessonRepositoryProvider;
// The pupils, their markers and daily statuses of the session.
extern const Provider<std::shared_ptr<IStudentRepository>> studentRepositoryProvider;
extern const Provider<std::shared_ptr<IStudentEventRepository>> studentEventRepositoryProvider;
extern const Provider<std::shared_ptr<IDailyStudentStatusRepository>> dailyStudentStatusRepositoryProvider;
// The session's settings rows (SettingsRepositoryImpl over the session's database and key; defined in
// app/core/settings).
extern const Provider<std::shared_ptr<ISettingsRepository>> settingsRepositoryProvider;

}  // namespace sorvantik
