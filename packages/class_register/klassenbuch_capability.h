/*
 * Declares what goes into the class register and what comes out of it: a bundle of repositories, a
 * bundle of command objects and query interfaces, and the one function that turns the first into
 * the second. In the result, writes are reached through command classes, while reads are abstract
 * interfaces, so a reader does not depend on the service behind them.
 */
#pragma once

#include "packages/class_register/checklists/checklist_commands.h"
#include "packages/class_register/checklists/i_checklist_queries.h"
#include "packages/class_register/checklists/i_checklist_repository.h"
#include "packages/class_register/classes/class_commands.h"
#include "packages/class_register/classes/i_class_queries.h"
#include "packages/class_register/classes/i_class_repository.h"
#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/class_register/classes/i_webuntis_mapping_repository.h"
#include "packages/class_register/grades/assessment_commands.h"
#include "packages/class_register/grades/daily_entry_commands.h"
#include "packages/class_register/grades/grade_commands.h"
#include "packages/class_register/grades/overrides/grade_override_commands.h"
#include "packages/class_register/grades/ports/i_assessment_queries.h"
#include "packages/class_register/grades/ports/i_assessment_repository.h"
#include "packages/class_register/grades/ports/i_daily_entry_repository.h"
#include "packages/class_register/grades/ports/i_grade_override_queries.h"
#include "packages/class_register/grades/ports/i_grade_override_repository.h"
#include "packages/class_register/grades/ports/i_grade_queries.h"
#include "packages/class_register/grades/ports/i_grade_repository.h"
#include "packages/class_register/room_elements/i_room_element_queries.h"
#include "packages/class_register/room_elements/i_room_element_repository.h"
#include "packages/class_register/room_elements/room_element_commands.h"
#include "packages/class_register/students/i_daily_student_status_queries.h"
#include "packages/class_register/students/i_daily_student_status_repository.h"
#include "packages/class_register/students/i_student_event_queries.h"
#include "packages/class_register/students/i_student_event_repository.h"
#include "packages/class_register/students/i_student_queries.h"
#include "packages/class_register/students/i_student_repository.h"
#include "packages/class_register/students/student_commands.h"
#include "packages/school_year/i_semester_shift_preview.h"

#include <memory>

namespace sorvantik {

// The repositories the class register is built over.
struct KlassenbuchRepositories
{
    // Each pointer in this struct has to be set before the build: RoomElementService, for one,
    // calls through its repository without testing it. Assessments serve both their own service
    // and the semester shift preview.
    std::shared_ptr<IAssessmentRepository> assessments;
    std::shared_ptr<IChecklistRepository> checklists;
    // Shared by the class service and the semester shift preview.
    std::shared_ptr<IClassRepository> classes;
    // Goes straight into DailyEntryCommands.
    std::shared_ptr<IDailyEntryRepository> dailyEntries;
    std::shared_ptr<IDailyStudentStatusRepository> dailyStudentStatuses;
    std::shared_ptr<IGradeOverrideRepository> gradeOverrides;
    // Used in three places: the grade service, the class service and the semester shift preview.
    std::shared_ptr<IGradeRepository> grades;
    std::shared_ptr<IRoomElementRepository> roomElements;
    // Feeds the class service alone, as webUntisMappings does; neither has an entry of its own in
    // the capability.
    std::shared_ptr<ISettingsRepository> settings;
    std::shared_ptr<IStudentEventRepository> studentEvents;
    std::shared_ptr<IStudentRepository> students;
    std::shared_ptr<IWebUntisMappingRepository> webUntisMappings;
};

// Every service and command object of the class register, made once per session. A command
// object is shared by every caller of the session, so its entrancy keys hold across screens.
struct KlassenbuchCapability
{
    // Shares its service with assessmentQueries, as the other pairs of commands and queries here
    // do.
    std::shared_ptr<AssessmentCommands> assessmentCommands;
    std::shared_ptr<IAssessmentQueries> assessmentQueries;
    std::shared_ptr<ChecklistCommands> checklistCommands;
    std::shared_ptr<IChecklistQueries> checklistQueries;
    std::shared_ptr<ClassCommands> classCommands;
    std::shared_ptr<IClassQueries> classQueries;
    // Has no query counterpart in this struct.
    std::shared_ptr<DailyEntryCommands> dailyEntryCommands;
    // Offered for reading alone, as studentEventQueries is; no command object goes with it.
    std::shared_ptr<IDailyStudentStatusQueries> dailyStudentStatusQueries;
    std::shared_ptr<GradeCommands> gradeCommands;
    std::shared_ptr<GradeOverrideCommands> gradeOverrideCommands;
    std::shared_ptr<IGradeOverrideQueries> gradeOverrideQueries;
    std::shared_ptr<IGradeQueries> gradeQueries;
    // Pass this instance on instead of making another: create and save are keyed by the object, so
    // a second one would not hold them apart.
    std::shared_ptr<RoomElementCommands> roomElementCommands;
    std::shared_ptr<IRoomElementQueries> roomElementQueries;
    // A running preview holds the repositories itself, so it can finish after this struct is gone.
    std::shared_ptr<ISemesterShiftPreview> semesterShiftPreview;
    std::shared_ptr<StudentCommands> studentCommands;
    std::shared_ptr<IStudentEventQueries> studentEventQueries;
    std::shared_ptr<IStudentQueries> studentQueries;
};

// Makes new objects on every call and caches nothing, so a second call in the same session would
// give command objects with separate keys.
KlassenbuchCapability buildKlassenbuchCapability(const KlassenbuchRepositories& repositories);

}  // namespace sorvantik
