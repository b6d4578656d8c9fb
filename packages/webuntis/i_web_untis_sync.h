#pragma once

#include <QCoroTask>

namespace sorvantik {

// The session's WebUntis timetable synchronisation, as the boot chain and resume start it.
class IWebUntisSync
{
public:
    virtual ~IWebUntisSync() = default;

    // The weeks around the current one whose stored copies are not fresh; the result is the
    // synchronisation's own business.
    virtual QCoro::Task<void> syncTeacherTimetable() = 0;
};

}  // namespace sorvantik
