#pragma once

#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/class_register/grades/assessment_ui_model.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/core/async/session_life.h"
#include "packages/holidays/i_holiday_commands.h"
#include "packages/injection/family.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"
#include "packages/retention/i_retention_queries.h"
#include "packages/retention/retention_snooze.h"
#include "packages/school_year/i_school_year_bounds_queries.h"
#include "packages/school_year/i_semester_shift_preview.h"
#include "packages/settings/region_selection.h"
#include "packages/timetable/i_imported_lesson_places.h"
#include "packages/timetable/lesson_days/i_lesson_day_queries.h"
#include "packages/timetable/timegrid/i_timegrid_repository.h"
#include "packages/webuntis/ports/i_web_untis_sync.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace sorvantik {

// Services of later parts, known here only by name.
class UntisFetchSite;
class WebLoginChannelFactory;
class AuthService;

// Providers of services that other parts of the app own. Where a part is not in this build yet
// its provider stays unbound (reading it fails with a StateError naming it); that part binds it.

// Session-only: the session's alive token; the session layer (app/core/session) defines it.
extern const Provider<std::shared_ptr<SessionLife>> sessionLifeProvider;
// Root-shared: where WebUntis is fetched (defined by app/core/webuntis), the web login's WebSocket channel factory
// (defined by app/core/auth/web_login) and the sign-in service (defined by app/core/auth/sign_in). A session container
// reads them from the root at first use.
extern const Provider<std::shared_ptr<UntisFetchSite>> untisFetchSiteProvider;
extern const Provider<std::shared_ptr<WebLoginChannelFactory>> webLoginChannelFactoryProvider;
extern const Provider<std::shared_ptr<AuthService>> authServiceProvider;
// The synchronised accent colour (ARGB), none while the setting is absent.
extern const Provider<std::optional<quint32>> syncedThemeColorProvider;
// The session's WebUntis service (defined by app/core/webuntis).
extern const Provider<std::shared_ptr<IWebUntisSync>> webUntisSyncPortProvider;
// Where the imported lessons of a class lie (defined by app/core/webuntis): the timetable's lengths
// leave their periods free.
extern const Provider<std::shared_ptr<IImportedLessonPlaces>> importedLessonPlacesProvider;
// The stored time grid (defined by app/core/timetable).
extern const Provider<std::shared_ptr<ITimegridRepository>> timegridRepositoryProvider;
// Keeps the holidays of the relevant school years downloaded while it is listened to.
extern const Provider<std::monostate> holidayCoverageWatcherProvider;
// The session's holiday writes; the holiday download binds it.
extern const Provider<std::shared_ptr<IHolidayCommands>> holidayCommandsProvider;
extern const Provider<std::shared_ptr<IRetentionQueries>> retentionQueriesProvider;
// The snooze of the retention question, over the device-local preferences.
extern const Provider<std::shared_ptr<RetentionSnooze>> retentionSnoozeProvider;
// The session's lesson days of a class; the timetable (app/core/timetable) defines it.
extern const Provider<std::shared_ptr<ILessonDayQueries>> lessonDayQueriesProvider;
// The watched students of one class (discarded when unwatched); the students feature defines it.
extern const Family<StreamProvider<QList<StudentUIModel>>, QString> studentsForClassProvider;
// One class by id, an error while no class has the id; the classes feature defines it.
extern const Family<StreamProvider<SchoolClassUIModel>, QString> classProvider;
// The assessments of one class; the grades feature defines it.
extern const Family<StreamProvider<QList<AssessmentUIModel>>, QString> assessmentsForClassProvider;
// The class register's semester-shift preview; the composition root binds the school-year port to it,
// the grades feature defines it.
extern const Provider<std::shared_ptr<ISemesterShiftPreview>> semesterShiftPreviewServiceProvider;

// The settings (app/core/settings) and the school year (app/core/school_year) stand on these
// providers; what the holidays here read of them they define.
// All synchronised setting rows, decrypted, again after every change.
extern const StreamProvider<QList<AppSettingEntity>> settingsStreamProvider;
// The region of the latest rows (kept while the rows reload or fail); "DE" while none arrived.
extern const Provider<RegionSelection> regionSelectionProvider;
// The viewed school year: the stored choice when there is one, else the school year that today
// falls in (also while the stored choice is still loading, or failed before it ever arrived).
extern const Provider<QString> activeYearProvider;
// The school-year capability's bound queries.
extern const Provider<std::shared_ptr<ISchoolYearBoundsQueries>> schoolYearBoundsQueriesProvider;
// The stored bounds that fit their labels (the last rows while they reload or failed, none before
// the first) with the region's country.
extern const Provider<SchoolYearConfigSet> schoolYearConfigProvider;

}  // namespace sorvantik
