#pragma once

#include "packages/class_register/students/student_day_read_model.h"

namespace sorvantik {

// Counts over a pupil's days for statistics and exports. Markers count only on days the pupil
// was there (present or late).
struct StudentDayTally
{
    int unexcused = 0;
    int excused = 0;
    int late = 0;
    double lateMinutes = 0;
    int homeworkMissing = 0;
    int materialMissing = 0;

    template<typename Days>
    static StudentDayTally of(const Days& days)
    {
        StudentDayTally tally;
        for (const StudentDayReadModel& day : days) {
            tally.add(day);
        }
        return tally;
    }

    friend bool operator==(const StudentDayTally&, const StudentDayTally&) = default;

private:
    void add(const StudentDayReadModel& day);
};

}  // namespace sorvantik
