#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/injection/family.h"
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

}  // namespace sorvantik
