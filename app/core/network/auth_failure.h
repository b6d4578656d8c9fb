#pragma once

#include "app/core/network/api_transport.h"
#include "app/core/network/failures/unauthorized_exception.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace sorvantik {

// Why the server refused a token, from the "detail" of a 401 body; anything unknown, and a
// body that is not a JSON object, is tokenInvalid.
AuthFailureCode authFailureCodeFromResponseBody(const QByteArray& body);

// The "detail" text of a JSON object body, or none.
std::optional<QString> detailOf(const ApiResponse& response);

}  // namespace sorvantik
