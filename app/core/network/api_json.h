#pragma once

#include "app/core/network/api_transport.h"

#include <nlohmann/json_fwd.hpp>

namespace sorvantik {

// A success body as a JSON object; anything else throws FormatException.
nlohmann::ordered_json responseObject(const ApiResponse& response);
// The UTF-8 bytes of a request body.
QByteArray jsonBytes(const nlohmann::ordered_json& body);

}  // namespace sorvantik
