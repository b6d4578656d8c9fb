#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// A series operation (split, merge, move) is impossible; the message says why, in German.
class ScheduleUnitException : public AppError
{
public:
    using AppError::AppError;
};

}  // namespace sorvantik
