/*
 * Wires the class register together by putting services over the repositories and handing them out
 * in one struct. Where an area has both reads and writes, a single service instance sits behind
 * its command object and is also given out as its query interface. Daily entries have no service
 * in between, and the semester shift preview works on three repositories directly.
 */
#include "packages/class_register/klassenbuch_capability.h"

#include "packages/class_register/checklists/checklist_service.h"
#include "packages/class_register/classes/class_service.h"
#include "packages/class_register/grades/assessment_service.h"
#include "packages/class_register/grades/overrides/grade_override_service.h"
#include "packages/class_register/grades/grade_service.h"
#include "packages/class_register/grades/semester_shift_preview_service.h"
#include "packages/class_register/room_elements/room_element_service.h"
#include "packages/class_register/students/daily_student_status_service.h"
#include "packages/class_register/students/student_event_service.h"
#include "packages/class_register/students/student_service.h"

namespace sorvantik {

KlassenbuchCapability buildKlassenbuchCapability(const KlassenbuchRepositories& repositories)
{
    // Besides its own repository, the class service gets the settings, the mappings and the grade
    // repository itself, not the grade service.
    auto classService = std::make_shared<ClassService>(repositories.classes, repositories.settings, repositories.grades,
                                                       repositories.webUntisMappings);
    auto gradeService = std::make_shared<GradeService>(repositories.grades);
    auto assessmentService = std::make_shared<AssessmentService>(repositories.assessments);
    // Kept as the concrete type because set and remove are missing from IGradeOverrideQueries; the
    // assignment to gradeOverrideQueries below narrows it to the reads.
    auto overrideService = std::make_shared<GradeOverrideService>(repositories.gradeOverrides);
    auto studentService = std::make_shared<StudentService>(repositories.students);
    auto checklistService = std::make_shared<ChecklistService>(repositories.checklists);
    auto roomElementService = std::make_shared<RoomElementService>(repositories.roomElements);
    // Designated initialisers must follow the order in which KlassenbuchCapability declares its
    // fields, so a new field needs the same place in both. A field left out here still compiles
    // and stays a null pointer.
    return KlassenbuchCapability{
        .assessmentCommands = std::make_shared<AssessmentCommands>(assessmentService),
        .assessmentQueries = assessmentService,
        .checklistCommands = std::make_shared<ChecklistCommands>(checklistService),
        .checklistQueries = checklistService,
        .classCommands = std::make_shared<ClassCommands>(classService),
        .classQueries = classService,
        .dailyEntryCommands = std::make_shared<DailyEntryCommands>(repositories.dailyEntries),
        .dailyStudentStatusQueries = std::make_shared<DailyStudentStatusService>(repositories.dailyStudentStatuses),
        .gradeCommands = std::make_shared<GradeCommands>(gradeService),
        .gradeOverrideCommands = std::make_shared<GradeOverrideCommands>(overrideService),
        .gradeOverrideQueries = overrideService,
        .gradeQueries = gradeService,
        .roomElementCommands = std::make_shared<RoomElementCommands>(roomElementService),
        .roomElementQueries = roomElementService,
        .semesterShiftPreview = std::make_shared<SemesterShiftPreviewService>(repositories.classes, repositories.grades,
                                                                              repositories.assessments),
        .studentCommands = std::make_shared<StudentCommands>(studentService),
        .studentEventQueries = std::make_shared<StudentEventService>(repositories.studentEvents),
        .studentQueries = studentService,
    };
}

}  // namespace sorvantik
