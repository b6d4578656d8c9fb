#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace sorvantik {

// The account's status as the server's "/auth/status" answer gives it.
struct UserStatus
{
    bool hasCompletedOnboarding = false;
    bool recoveryVerified = false;
    std::optional<QString> encryptionCheck;

    // FormatException when a flag is not a boolean or "encryption_check" neither text nor null.
    static UserStatus fromStatusMap(const nlohmann::ordered_json& map);

    friend bool operator==(const UserStatus&, const UserStatus&) = default;
};

// The account id ("sub") of a token of three dot-separated parts whose middle is Base64url JSON;
// none for anything else.
std::optional<QString> userIdFromJwt(const QString& token);

}  // namespace sorvantik
