#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// A web-login hand-over that cannot be sealed, opened or read. The message names only the kind
// of failure: the wire and the opened plaintext (data key and token) never reach it.
class WebLoginError : public AppError
{
public:
    using AppError::AppError;
};

}  // namespace sorvantik
