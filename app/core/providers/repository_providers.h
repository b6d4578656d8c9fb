#pragma once

#include "app/core/providers/i_holiday_repository.h"
#include "app/core/providers/i_untis_lesson_repository.h"
#include "packages/class_register/classes/i_class_repository.h"
#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/class_register/classes/i_webuntis_mapping_repository.h"
#include "packages/class_register/students/i_daily_student_status_repository.h"
#include "packages/class_register/students/i_student_event_repository.h"
#include "packages/class_register/students/i_student_repository.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// The repositories that the composition root's adapters and the class register are built over. Their
// implementations belong to the parts that store classes, holidays and lessons; until such a part
// is in the build its provider stays unbound (reading it fails with a StateError naming it).
extern const Provider<std::shared_ptr<IClassRepository>> classRepositoryProvider;
extern const Provider<std::shared_ptr<IWebUntisMappingRepository>> webUntisMappingRepositoryProvider;
extern const Provider<std::shared_ptr<IHolidayRepository>> holidayRepositoryProvider;
extern const Provider<std::shared_ptr<IUntisLessonRepository>> untisLessonRepositoryProvider;
extern const Provider<std::shared_ptr<IStudentRepository>> studentRepositoryProvider;
extern const Provider<std::shared_ptr<IStudentEventRepository>> studentEventRepositoryProvider;
extern const Provider<std::shared_ptr<IDailyStudentStatusRepository>> dailyStudentStatusRepositoryProvider;
// The session's settings rows (SettingsRepositoryImpl over the session's database and key).
extern const Provider<std::shared_ptr<ISettingsRepository>> settingsRepositoryProvider;

}  // namespace sorvantik
