#pragma once

#include "app/core/utils/async_join.h"
#include "packages/class_register/grades/grade_override_entity.h"
#include "packages/class_register/grades/grade_result.h"
#include "packages/class_register/grades/grade_ui_model.h"
#include "packages/core/async_value.h"
#include "packages/core/calendar_day.h"
#include "packages/injection/family.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"

#include <QList>
#include <QString>

#include <tuple>

namespace sorvantik {

// A class and its school-year label.
struct MatrixDatesKey
{
    QString classId;
    QString schoolYear;

    friend bool operator<(const MatrixDatesKey& a, const MatrixDatesKey& b)
    {
        return std::tie(a.classId, a.schoolYear) < std::tie(b.classId, b.schoolYear);
    }
};

// The grade matrix's day columns: ascending, without repeats. Recomputed on a worker whenever the
// class's schedules, the year's holidays, the class's grades, statuses or markers, or its
// imported lesson days change; the first failed source (or a label that is no school-year label)
// is its error. Discarded when unwatched.
extern const Family<StreamProvider<QList<CalendarDay>>, MatrixDatesKey> matrixDatesProvider;

// One pupil of a class.
struct StudentOfClassKey
{
    QString classId;
    QString studentId;

    friend bool operator<(const StudentOfClassKey& a, const StudentOfClassKey& b)
    {
        return std::tie(a.classId, a.studentId) < std::tie(b.classId, b.studentId);
    }
};

// The pupil's part of the class's grouped grades and overrides, with the state of the class's
// list: unchanged (so nothing that watches it rebuilds) when another pupil's rows change.
extern const Family<Provider<AsyncSlice<GradeUIModel>>, StudentOfClassKey> studentGradeSliceProvider;
extern const Family<Provider<AsyncSlice<GradeOverrideEntity>>, StudentOfClassKey> studentOverrideSliceProvider;

// A pupil of a class under a semester filter (0 the whole year, 1 or 2 one semester).
struct StudentResultKey
{
    QString classId;
    int semesterFilter = 0;
    QString studentId;

    friend bool operator<(const StudentResultKey& a, const StudentResultKey& b)
    {
        return std::tie(a.classId, a.semesterFilter, a.studentId) < std::tie(b.classId, b.semesterFilter, b.studentId);
    }
};

// The pupil's computed results. Loading (no result) while the assessments, the class or one of the
// pupil's slices has never delivered; a failed source is the error, with its cause, never a result
// computed without it (an override that cannot be read must not let the computed total show).
// A reload keeps the previous result until the new one is computed. Discarded when unwatched.
extern const Family<Provider<AsyncValue<GradeResult>>, StudentResultKey> studentGradesResultProvider;

}  // namespace sorvantik
