#pragma once

#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/seating/seating_options.h"
#include "packages/class_register/students/student_day_read_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// A pupil's day as desks and seat-grid cells show it: badges, letters and the dimming of absent
// pupils. Markers show only on days the pupil was there.
struct StudentDayFlags
{
    StudentDayReadModel model;

    // hasNote when one of the given grades (the day's participation grades) carries a non-empty note.
    static StudentDayFlags of(const QList<StudentEventUIModel>& markers, const QList<GradeEntity>& grades,
                              const std::optional<DailyStudentStatusEntity>& status);

    bool isAbsent() const { return model.isAbsent(); }
    bool isE() const;
    bool isV() const;
    bool hasHW() const { return !isAbsent() && model.hasHomeworkRaw(); }
    bool hasMA() const { return !isAbsent() && model.hasMaterialRaw(); }
    // "U" or "E" when absent; lateness shows no letter here.
    std::optional<QString> absenceShortName() const;
    bool hasAnyBadge() const;
    // Absent pupils are drawn faint on the standard plan outside the edit mode.
    double dimmedOpacity(SeatingFocusMode focusMode, bool inEditMode = false) const;
    std::optional<QString> visibleGradeText(const std::optional<QString>& text) const
    {
        return model.visibleGradeText(text);
    }

    static constexpr double absentOpacity = 0.4;
};

}  // namespace sorvantik
