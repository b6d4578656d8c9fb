#pragma once

#include "app/core/network/failures/unauthorized_exception.h"
#include "packages/core/async/sign_in_mark.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// How the account server client reaches the session teardown: the current sign-in's mark, and
// the report of a token the server refused (with the mark taken when the token was read, and
// the token itself, so the teardown can tell which sign-in it belonged to).
class SignInPort
{
public:
    virtual ~SignInPort() = default;

    // None while no sign-in has been adopted yet.
    virtual std::optional<SignInMark> mark() const = 0;
    // `rejectedToken` is empty when no token was stored at all.
    virtual QCoro::Task<void> handle(AuthFailureCode code, SignInMark mark, QString rejectedToken) = 0;
};

}  // namespace sorvantik
