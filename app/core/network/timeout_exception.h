#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// An asynchronous wait (a request among them) that ran out of time.
class TimeoutException : public AppError
{
public:
    using AppError::AppError;
};

}  // namespace sorvantik
