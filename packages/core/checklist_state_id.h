#pragma once

#include <QString>

namespace sorvantik {

// The key of a student's state in a checklist: checklist id, ":" and student id. Also the
// entrancy key under which toggling that state runs.
inline QString checklistStateId(const QString& checklistId, const QString& studentId)
{
    return checklistId + u':' + studentId;
}

}  // namespace sorvantik
