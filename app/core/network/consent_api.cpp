/*
 * Sends the accepted versions of the legal texts and turns a refusal over versions into an
 * exception that tells which side is behind. acceptConsent notes each version it sends in a second
 * map; on a matching 409 it passes that map and a lookup into the answer's headers to
 * consentMismatchOf. The comparison sees just the lookup function, so it does not depend on a
 * response.
 */
#include "app/core/network/consent_api.h"

#include "app/core/network/failures/api_exception.h"
#include "app/core/network/api_json.h"
#include "app/core/network/auth_failure.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

QByteArray consentVersionHeader(LegalDocId document)
{
    switch (document) {
    case LegalDocId::terms:
        return QByteArrayLiteral("X-Terms-Version");
    case LegalDocId::privacy:
        return QByteArrayLiteral("X-Privacy-Version");
    case LegalDocId::impressum:
        break;
    }
    return QByteArrayLiteral("X-Impressum-Version");
}

ConsentMismatch consentMismatchOf(const std::function<std::optional<QString>(LegalDocId)>& serverVersionOf,
                                  const QMap<LegalDocId, QString>& offered)
{
    bool compared = false;
    for (const LegalDocId document : {LegalDocId::terms, LegalDocId::privacy, LegalDocId::impressum}) {
        const auto server = serverVersionOf(document);
        if (!offered.contains(document) || !server) {
            continue;
        }
        // Versions are compared as text: a server "2025-01-10" sorts before an offered
        // "2025-02-01", so the app is ahead and later documents are not looked at.
        if (*server < offered.value(document)) {
            return ConsentClientAhead{document};
        }
        // Equal versions count as compared too, so one document known on both sides is enough for
        // the outdated result.
        compared = true;
    }
    if (compared) {
        return ConsentClientOutdated{};
    }
    return ConsentDirectionUnknown{};
}

ConsentApi::ConsentApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<nlohmann::ordered_json> ConsentApi::acceptConsent(std::optional<QString> privacyVersion,
                                                              std::optional<QString> termsVersion)
{
    auto authorizing = m_client->authorize(QStringLiteral("Kein Token für die Zustimmung."), true);
    const Authorized auth = co_await std::move(authorizing);
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    // Just terms and privacy can get in here, so the imprint is skipped in the comparison; with
    // neither version given the map stays empty and the direction is unknown.
    QMap<LegalDocId, QString> offered;
    if (termsVersion) {
        body["terms_version"] = termsVersion->toStdString();
        offered.insert(LegalDocId::terms, *termsVersion);
    }
    if (privacyVersion) {
        body["privacy_version"] = privacyVersion->toStdString();
        offered.insert(LegalDocId::privacy, *privacyVersion);
    }
    auto sending = m_client->post(QStringLiteral("/auth/consent"), auth.headers(true), jsonBytes(body));
    const ApiResponse response = co_await std::move(sending);
    if (response.statusCode == 200) {
        co_return responseObject(response);
    }
    if (response.statusCode == 401) {
        auto refusing = auth.unauthorized(response);
        co_await std::move(refusing);
    }
    if (response.statusCode == 409 && detailOf(response) == QStringLiteral("legal_version_mismatch")) {
        const auto serverVersionOf = [&](LegalDocId document) -> std::optional<QString> {
            // OneWayTransport stores header names in lower case, so the mixed-case name would not
            // be found.
            const QByteArray name = consentVersionHeader(document).toLower();
            if (!response.headers.contains(name)) {
                return std::nullopt;
            }
            return QString::fromUtf8(response.headers.value(name));
        };
        throw ConsentVersionMismatchException(consentMismatchOf(serverVersionOf, offered));
    }
    throw ApiException(QStringLiteral("Zustimmung fehlgeschlagen (%1).").arg(response.statusCode));
}

}  // namespace sorvantik
