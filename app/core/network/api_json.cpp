#include "app/core/network/api_json.h"

#include "packages/core/app_error.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

nlohmann::ordered_json responseObject(const ApiResponse& response)
{
    auto json = nlohmann::ordered_json::parse(response.body.constBegin(), response.body.constEnd(), nullptr, false);
    if (!json.is_object()) {
        // The body may hold account data: it stays out of the message.
        throw FormatException(QStringLiteral("Antwort des Servers ist kein JSON-Objekt"));
    }
    return json;
}

QByteArray jsonBytes(const nlohmann::ordered_json& body)
{
    return QByteArray::fromStdString(body.dump());
}

}  // namespace sorvantik
