#pragma once

#include "app/features/students/presentation/models/timeline_ui_model.h"
#include "packages/class_register/grades/grade_ui_model.h"
#include "packages/core/async/async_value.h"
#include "packages/core/school_year/school_year.h"
#include "packages/injection/family.h"
#include "packages/injection/provider.h"

#include <QList>
#include <QString>

namespace sorvantik {

// A pupil's history within the school year of the class's label.
struct StudentTimelineKey
{
    QString schoolYear;
    QString studentId;

    friend bool operator==(const StudentTimelineKey&, const StudentTimelineKey&) = default;
    friend bool operator<(const StudentTimelineKey& a, const StudentTimelineKey& b)
    {
        return std::tie(a.schoolYear, a.studentId) < std::tie(b.schoolYear, b.studentId);
    }
};

// The pupil's grades (with a value or a note), markers and absences, restricted to the half-year
// of the filter (0: all), grouped by day, newest day first. Within a day grades come first, then
// markers, then absences.
QList<TimelineDayUIModel> composeTimeline(const QList<GradeUIModel>& grades, const QList<StudentEventUIModel>& markers,
                                          const QList<DailyStudentStatusEntity>& statuses, int semesterFilter,
                                          const SchoolYear& year);

// The history of the key, recomputed whenever the pupil's grades, markers or statuses, the
// half-year filter or the school years change: loading while one of them has not delivered, the
// first failure among grades, markers and statuses, or the failure to read the key's label.
extern const Family<Provider<AsyncValue<QList<TimelineDayUIModel>>>, StudentTimelineKey> studentTimelineProvider;

}  // namespace sorvantik
