#pragma once

#include "app/features/export/class_export_data.h"
#include "packages/class_register/checklists/checklist_entity.h"
#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/assessment_entity.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/class_register/room_elements/room_element_entity.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_entity.h"
#include "packages/class_register/students/student_event_entity.h"
#include "packages/core/time/instant.h"
#include "packages/core/school_year/school_year_config.h"
#include "packages/holidays/holiday_entity.h"
#include "packages/timetable/schedule_entity.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QList>
#include <QMap>
#include <QString>

namespace sorvantik {

// One class with everything stored under it, each list in the order the reads give it.
struct ClassExportBundle
{
    SchoolClassEntity schoolClass;
    // Pupils, assessments, grades, overrides, daily statuses and events.
    ClassExportData lists;
    QList<ChecklistEntity> checklists;
    QList<ChecklistStateEntity> checklistStates;
    QList<RoomElementEntity> roomElements;
    QList<ScheduleEntity> schedules;
};

// All of the teacher's data as one read saw it, decrypted: what the full export is made of.
struct FullExportData
{
    QList<ClassExportBundle> classes;
    // The stored bounds only, no defaults.
    QMap<QString, SchoolYearConfig> bounds;
    QString country = QStringLiteral("DE");
    // The own entries (manual and hidden ones), by start day; downloaded holidays are not exported.
    QList<HolidayEntity> holidays;
    QList<AppSettingEntity> settings;
    QList<TimegridUnitEntity> timegrid;
    Instant exportedAt;
};

}  // namespace sorvantik
