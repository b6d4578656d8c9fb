#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// A failure of a sign-in whose message is a finished German text for the teacher; the screens
// show it as it stands.
class AuthMessage : public AppError
{
public:
    using AppError::AppError;
};

}  // namespace sorvantik
