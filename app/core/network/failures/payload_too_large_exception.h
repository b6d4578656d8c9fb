#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// The server answered 413: the request body was larger than it takes.
class PayloadTooLargeException : public AppError
{
public:
    PayloadTooLargeException()
        : AppError(QStringLiteral("PayloadTooLargeException"))
    {
    }
};

}  // namespace sorvantik
