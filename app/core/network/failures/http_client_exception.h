#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// A request that got no answer: no connection, a refused or broken connection, a TLS failure.
// Kinds of such failures derive from it.
class HttpClientException : public AppError
{
public:
    using AppError::AppError;
};

}  // namespace sorvantik
