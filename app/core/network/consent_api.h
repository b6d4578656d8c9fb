#pragma once

#include "app/core/network/api_client.h"
#include "app/core/network/failures/consent_version_mismatch_exception.h"

#include <nlohmann/json_fwd.hpp>

#include <QMap>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// "X-Terms-Version", "X-Privacy-Version", "X-Impressum-Version": where a refused consent names
// the server's version of a document.
QByteArray consentVersionHeader(LegalDocId document);

// Which side is behind, from the server's versions and the versions the app offered: the first
// document (terms, privacy, imprint) whose server version sorts before the offered one makes the
// app ahead; otherwise outdated when any document could be compared, else unknown.
ConsentMismatch consentMismatchOf(const std::function<std::optional<QString>(LegalDocId)>& serverVersionOf,
                                  const QMap<LegalDocId, QString>& offered);

// The teacher's consent to the legal texts (POST /auth/consent).
class ConsentApi
{
public:
    explicit ConsentApi(std::shared_ptr<ApiClient> client);

    // The answer's status object. 409 "legal_version_mismatch": ConsentVersionMismatchException;
    // 401: the session ends; anything else: ApiException "Zustimmung fehlgeschlagen (N).".
    QCoro::Task<nlohmann::ordered_json> acceptConsent(std::optional<QString> privacyVersion,
                                                      std::optional<QString> termsVersion);

private:
    std::shared_ptr<ApiClient> m_client;
};

}  // namespace sorvantik
