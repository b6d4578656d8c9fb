/*
 * Carries JSON changes into the running ServerConfig. Keys that are left out keep their value, and
 * a value that cannot be read as the setting's type ends in HttpFailure 400 bad_config.
 */
#include "server/core/server_config.h"

#include "server/http/http_failure.h"

namespace sorvantik::server {

namespace {

template<typename T>
T valueOf(const nlohmann::ordered_json& value)
{
    try {
        return value.get<T>();
    } catch (const nlohmann::json::exception&) {
        throw HttpFailure(400, QStringLiteral("bad_config"));
    }
}

}  // namespace

void ServerConfig::apply(const nlohmann::ordered_json& changes)
{
    for (const auto& [key, value] : changes.items()) {
        if (key == "token_ttl_s") {
            tokenTtlSeconds = valueOf<qint64>(value);
        } else if (key == "recovery_limit") {
            attemptLimit = valueOf<int>(value);
        } else if (key == "recovery_lock_s") {
            attemptWindowSeconds = valueOf<qint64>(value);
        } else {
            // Any other key is stored as it comes, with neither name nor type checked, and
            // replaces an earlier value of the same key.
            sync[key] = value;
        }
    }
}

void ServerConfig::applyLegal(const nlohmann::ordered_json& changes)
{
    const auto text = [&](const char* key, QString& target) {
        // The lookup below needs this test: operator[] on a const JSON object requires the key to
        // exist.
        if (changes.contains(key)) {
            target = QString::fromStdString(valueOf<std::string>(changes[key]));
        }
    };
    text("terms", legal.terms);
    text("privacy", legal.privacy);
    text("impressum", legal.impressum);
    if (changes.contains("privacy_requires_consent")) {
        legal.privacyRequiresConsent = valueOf<bool>(changes["privacy_requires_consent"]);
    }
}

}  // namespace sorvantik::server
