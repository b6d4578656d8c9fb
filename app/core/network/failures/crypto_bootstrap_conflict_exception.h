#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// The first key set-up was refused: the account has its keys already.
class CryptoBootstrapConflictException : public AppError
{
public:
    CryptoBootstrapConflictException()
        : AppError(QStringLiteral("Krypto-Bootstrap: Konto ist bereits eingerichtet (409)"))
    {
    }
};

}  // namespace sorvantik
