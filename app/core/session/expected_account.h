#pragma once

#include "packages/core/app_error.h"

#include <QString>

#include <optional>
#include <variant>

namespace sorvantik {

// Any account may be signed in.
struct AnyAccount
{
};
// Only the account whose id (or none) was stored when a recovery began.
struct UnchangedAccount
{
    std::optional<QString> id;
};
// Which account a sign-in may land in.
using ExpectedAccount = std::variant<AnyAccount, UnchangedAccount>;

// The stored account changed while a recovery ran; the recovery words it in its own message.
class AccountChangedException : public AppError
{
public:
    AccountChangedException()
        : AppError(QStringLiteral("Das angemeldete Konto hat sich inzwischen geändert."))
    {
    }
};

}  // namespace sorvantik
