#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace sorvantik::server {

// The current versions ("YYYY-MM-DD") of the three legal documents.
struct LegalVersions
{
    QString terms;
    QString privacy;
    QString impressum;
    // A changed privacy notice needs consent, not only an acknowledgement.
    bool privacyRequiresConsent = false;
};

// What the operator (or a test through the admin listener) may change at run time.
struct ServerConfig
{
    LegalVersions legal;
    qint64 tokenTtlSeconds = 30 * 24 * 3600;
    // Failures per bucket within the window before requests are refused.
    int attemptLimit = 5;
    qint64 attemptWindowSeconds = 15 * 60;
    // Keys of the admin hook that the synchronisation reads (page_size, body_limit, …).
    nlohmann::ordered_json sync = nlohmann::ordered_json::object();

    // Applies the admin hook's keys; throws HttpFailure 400 for a value of the wrong type.
    void apply(const nlohmann::ordered_json& changes);
    void applyLegal(const nlohmann::ordered_json& changes);
};

}  // namespace sorvantik::server
