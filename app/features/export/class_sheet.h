#pragma once

#include "app/features/export/class_export_data.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/assessment_entity.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_day_read_model.h"
#include "packages/class_register/students/student_entity.h"
#include "packages/class_register/students/student_event_entity.h"
#include "packages/core/grading/decimal.h"
#include "packages/core/text/decimal_separator.h"
#include "packages/core/school_year/school_year_config.h"
#include "packages/core/text/terminology.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace sorvantik {

// One cell of the workbook: a text, or a number the spreadsheet computes with.
using SheetCell = std::variant<QString, Decimal>;

// The one sheet of a class's grade workbook, row by row: the title row, the header row, then one
// row per pupil.
struct ClassSheet
{
    static constexpr qsizetype titleRow = 0;
    static constexpr qsizetype headerRow = 1;

    QString name;
    QList<QList<SheetCell>> rows;

    friend bool operator==(const ClassSheet&, const ClassSheet&) = default;
};

// Everything the workbook builder needs, handed to a worker by copy. The grades, statuses and
// events are already those of the period; the assessments are the whole year's, by date.
struct ExcelBuildConfig
{
    SchoolClassEntity schoolClass;
    QList<StudentEntity> students;
    QList<GradeEntity> grades;
    QList<GradeOverrideEntity> overrides;
    QList<DailyStudentStatusEntity> statuses;
    QList<StudentEventEntity> events;
    QList<AssessmentEntity> assessments;
    // 0 the whole year, 1 or 2 a half-year.
    int period = 0;
    SchoolYearConfig yearConfig;
    DecimalSeparator separator = DecimalSeparator::comma;
    Terminology terminology;
};

// "1. Halbjahr", "2. Semester", "Gesamtjahr".
QString workbookPeriodLabel(int period, const Terminology& terminology);
// "3.9." for 3 September.
QString dayColumnTitle(CalendarDay day);
// A day column's cell: "U" or "E" alone on an absent day, else lateness ("V (8 Min.)", "V"), the
// participation grade's label, "HA" and "MA", joined by " · "; empty for nothing, so that a
// reader tells an empty day from the participation grade "-".
QString dayCellText(const StudentDayReadModel& day, const std::optional<QString>& gradeLabel);
// Late minutes rounded to a whole number from their exact value, halves away from zero.
Decimal roundedMinutes(double minutes);

// The builder's input from a class's stored lists: the assessments by date, the rest kept to the
// period (keepPeriod).
ExcelBuildConfig periodBuildConfig(SchoolClassEntity schoolClass, ClassExportData lists, int period,
                                   SchoolYearConfig yearConfig, DecimalSeparator separator, Terminology terminology);

// The grades, statuses and events of a period (1 or 2; 0 keeps all), the events of the two
// marker types only.
void keepPeriod(ExcelBuildConfig& config);

}  // namespace sorvantik
