#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/assessment_entity.h"
#include "packages/class_register/students/student_entity.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/core/time/calendar_day.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace sorvantik {

// The position of an open quick-grading screen: the screen writes the student it shows, so a
// resume target taken later reopens it there. The one mutable route argument, shared by pointer.
struct ResumeCursor
{
    int studentIndex = 0;
    std::optional<CalendarDay> initialDate;
};

struct ClassDetailsArgs
{
    SchoolClassEntity schoolClass;
};

struct QuickGradingArgs
{
    SchoolClassEntity schoolClass;
    QList<StudentUIModel> students;
    std::shared_ptr<ResumeCursor> cursor;
};

struct QuickAssessmentGradingArgs
{
    SchoolClassEntity schoolClass;
    QList<StudentUIModel> students;
    AssessmentEntity existingAssessment;
};

struct StudentDetailsArgs
{
    StudentEntity student;
    SchoolClassEntity schoolClass;
};

struct SeatingPlanArgs
{
    SchoolClassEntity schoolClass;
    std::optional<CalendarDay> initialDate;
};

// Where a work screen can be reopened after an unlock: identifiers only, so it outlives the
// session; a quick-grading target shares the cursor of the screen it was taken from.
struct ResumeTarget
{
    QString location;
    QString classId;
    std::optional<QString> studentId;
    std::optional<QString> assessmentId;
    std::optional<CalendarDay> date;
    std::shared_ptr<ResumeCursor> cursor;
};

// The extra value a navigation carries along with its location. Pages read it in C++.
using RouteExtra = std::variant<ClassDetailsArgs, QuickGradingArgs, QuickAssessmentGradingArgs, StudentDetailsArgs,
                                SeatingPlanArgs, std::shared_ptr<const ResumeTarget>>;

// The tab the main navigation opens on.
enum class MainTab { timetable, classes };

// The classes tab under a resumed work screen, the timetable otherwise.
MainTab initialTabFor(const std::optional<RouteExtra>& extra);

// The resume target an extra carries itself, or null.
std::shared_ptr<const ResumeTarget> resumeTargetIn(const std::optional<RouteExtra>& extra);

}  // namespace sorvantik
