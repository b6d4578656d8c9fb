#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// A primitive refused its input or failed (a bad parameter, a tag that does not verify).
// Messages never contain key material.
class CryptoError : public AppError
{
public:
    using AppError::AppError;
};

}  // namespace sorvantik
