#pragma once

#include "app/core/network/api_client.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace sorvantik {

// The sync endpoint of the account server: one request envelope per call (POST /sync/), and the
// one-time ticket of the real-time channel (POST /sync/ws-ticket). Holds nothing but the client.
class SyncApi
{
public:
    static constexpr std::chrono::milliseconds kSyncDeadline{45000};

    // `syncDeadline` bounds the whole sync request; tests shorten it.
    explicit SyncApi(std::shared_ptr<ApiClient> client, std::chrono::milliseconds syncDeadline = kSyncDeadline);

    // The decoded answer object (decoded on a worker). No token: the teardown hears it and
    // UnauthorizedException "Kein Token gefunden". 401/403: the session ends,
    // UnauthorizedException. 409: SyncRestoreRequiredException or SyncRebuildRequiredException by
    // its detail; 413: PayloadTooLargeException; 426: SyncFormatUnsupportedException; 429:
    // RateLimitedException; any other status, other 2xx and other 409 included:
    // SyncHttpStatusException "Sync fehlgeschlagen: HTTP <code> - <body>". A 200 that is no JSON
    // object: FormatException.
    QCoro::Task<nlohmann::ordered_json> syncData(nlohmann::ordered_json envelope);

    // The ticket text of a 200; a 200 without a text "ticket": FormatException. 401/403 as above,
    // 429: RateLimitedException; others: AppError "WS-Ticket fehlgeschlagen: HTTP <code>".
    QCoro::Task<QString> fetchWsTicket();

private:
    std::shared_ptr<ApiClient> m_client;
    std::chrono::milliseconds m_syncDeadline;
};

}  // namespace sorvantik
