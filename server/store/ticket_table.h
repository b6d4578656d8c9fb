#pragma once

#include "server/store/server_store.h"

#include <QString>

#include <optional>

namespace sorvantik::server {

// The single-use tickets that open a signal channel. Only their digests are stored.
class TicketTable
{
public:
    explicit TicketTable(ServerStore& store);

    // A new ticket of 32 hex digits for the session.
    QString issue(const QString& accountId, const QString& sessionId, qint64 expiresMs);
    // Uses the ticket up and gives its session id; none for an unknown, used or expired ticket.
    std::optional<QString> redeem(const QString& ticket, qint64 nowMs);

private:
    ServerStore& m_store;
};

}  // namespace sorvantik::server
