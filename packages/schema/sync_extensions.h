#pragma once

#include "packages/schema/app_settings_table.h"
#include "packages/schema/assessments_table.h"
#include "packages/schema/checklist_states_table.h"
#include "packages/schema/checklists_table.h"
#include "packages/schema/daily_student_statuses_table.h"
#include "packages/schema/grade_overrides_table.h"
#include "packages/schema/grades_table.h"
#include "packages/schema/holidays_table.h"
#include "packages/schema/room_elements_table.h"
#include "packages/schema/schedules_table.h"
#include "packages/schema/school_classes_table.h"
#include "packages/schema/school_years_table.h"
#include "packages/schema/student_events_table.h"
#include "packages/schema/students_table.h"
#include "packages/schema/sync_record.h"
#include "packages/schema/timegrid_units_table.h"
#include "packages/schema/untis_lessons_table.h"
#include "packages/schema/web_untis_mappings_table.h"

#include <tuple>

namespace sorvantik {

// The record functions of the 17 synchronised tables, named after their row types.
using SchoolClassSync = SyncRecord<db::SchoolClassesTable>;
using StudentSync = SyncRecord<db::StudentsTable>;
using GradeSync = SyncRecord<db::GradesTable>;
using GradeOverrideSync = SyncRecord<db::GradeOverridesTable>;
using ScheduleSync = SyncRecord<db::SchedulesTable>;
using HolidaySync = SyncRecord<db::HolidaysTable>;
using SchoolYearSync = SyncRecord<db::SchoolYearsTable>;
using RoomElementSync = SyncRecord<db::RoomElementsTable>;
using ChecklistSync = SyncRecord<db::ChecklistsTable>;
using ChecklistStateSync = SyncRecord<db::ChecklistStatesTable>;
using AppSettingSync = SyncRecord<db::AppSettingsTable>;
using AssessmentSync = SyncRecord<db::AssessmentsTable>;
using UntisLessonSync = SyncRecord<db::UntisLessonsTable>;
using StudentEventSync = SyncRecord<db::StudentEventsTable>;
using TimegridUnitSync = SyncRecord<db::TimegridUnitsTable>;
using WebUntisMappingSync = SyncRecord<db::WebUntisMappingsTable>;
using DailyStudentStatusSync = SyncRecord<db::DailyStudentStatusesTable>;

// The declarations of the synchronised tables in contract order.
using SyncedTableTypes = std::tuple<db::SchoolClassesTable, db::StudentsTable, db::GradesTable, db::GradeOverridesTable,
                                    db::SchedulesTable, db::HolidaysTable, db::SchoolYearsTable, db::RoomElementsTable,
                                    db::ChecklistsTable, db::ChecklistStatesTable, db::AppSettingsTable,
                                    db::AssessmentsTable, db::UntisLessonsTable, db::StudentEventsTable,
                                    db::TimegridUnitsTable, db::WebUntisMappingsTable, db::DailyStudentStatusesTable>;

}  // namespace sorvantik
