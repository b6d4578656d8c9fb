#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// Something that must be supplied from outside (an override) was used without it.
class UnimplementedError : public AppError
{
public:
    using AppError::AppError;
};

}  // namespace sorvantik
