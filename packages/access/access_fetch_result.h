#pragma once

#include "packages/access/access_status.h"

#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace sorvantik {

// A fetched status, with the account's e-mail as the server knows it.
struct AccessPayload
{
    AccessStatusRef status;
    std::optional<QString> email;
};
// No token, or an answer other than 200, 401 and 403: nothing was fetched.
struct AccessNotApplicable
{
};
// The server refused the token; the client has begun the teardown.
struct AccessUnauthorized
{
};
// The request failed.
struct AccessUnreachable
{
    std::exception_ptr error;
};

using AccessFetchResult = std::variant<AccessPayload, AccessNotApplicable, AccessUnauthorized, AccessUnreachable>;

}  // namespace sorvantik
