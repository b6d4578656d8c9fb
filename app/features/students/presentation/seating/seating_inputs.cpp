/*
 * Answers the views' questions about a single pupil from the values gathered so far, with a plain
 * fallback while the plan or the class has not arrived.
 */
#include "app/features/students/presentation/seating/seating_inputs.h"

#include "app/features/students/presentation/seating/grid/seat_tap_handler.h"
#include "app/features/students/presentation/seating/seat_tile_look.h"

namespace sorvantik {

const StudentUIModel* SeatingInputs::student(const QString& id) const
{
    // The pointer leads into `students`, so it must not be kept beyond the next change of that
    // list.
    return studentWithId(students, id);
}

bool SeatingInputs::ticked(const QString& id) const
{
    return state ? seatTicked(*state, ticks, id) : false;
}

std::optional<QString> SeatingInputs::todayText(const StudentDailyData& day) const
{
    // Without the class there is no grading scale to put the grade into words.
    if (!schoolClass) {
        return std::nullopt;
    }
    return todayParticipationText(day.grades, schoolClass->grading(), separator);
}

}  // namespace sorvantik
