#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// Thrown by the database when a write meets the read-only mode (terms not accepted).
class ReadonlyModeException : public AppError
{
public:
    ReadonlyModeException();
    static QString text();
};

}  // namespace sorvantik
