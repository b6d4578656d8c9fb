/*
 * Reads the "detail" text of an error body without throwing on bad input: one function maps it to
 * a failure code, the other hands the text to callers that compare it themselves.
 */
#include "app/core/network/auth_failure.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

AuthFailureCode authFailureCodeFromResponseBody(const QByteArray& body)
{
    // With exceptions switched off, broken or empty input parses to a discarded value, which is
    // not an object and so fails the check below.
    const auto json = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!json.is_object() || !json.contains("detail") || !json["detail"].is_string()) {
        return AuthFailureCode::tokenInvalid;
    }
    const std::string detail = json["detail"].get<std::string>();
    if (detail == "session_revoked_device") {
        return AuthFailureCode::revokedDevice;
    }
    if (detail == "session_revoked_all") {
        return AuthFailureCode::revokedAll;
    }
    if (detail == "credentials_changed") {
        return AuthFailureCode::credentialsChanged;
    }
    if (detail == "session_revoked") {
        return AuthFailureCode::sessionRevoked;
    }
    return AuthFailureCode::tokenInvalid;
}

std::optional<QString> detailOf(const ApiResponse& response)
{
    const auto json =
        nlohmann::ordered_json::parse(response.body.constBegin(), response.body.constEnd(), nullptr, false);
    // The key is tested before it is read, because operator[] on a const object requires the key
    // to exist.
    if (!json.is_object() || !json.contains("detail") || !json["detail"].is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(json["detail"].get<std::string>());
}

}  // namespace sorvantik
