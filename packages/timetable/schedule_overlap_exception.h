#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// A lesson would collide with another lesson of the same class.
class ScheduleOverlapException : public AppError
{
public:
    ScheduleOverlapException()
        : AppError(QStringLiteral("Überschneidet sich mit einer bestehenden Stunde dieser Klasse."))
    {
    }
};

}  // namespace sorvantik
