#pragma once

#include "server/auth/attempt_limiter.h"
#include "server/auth/token_codec.h"
#include "server/core/server_clock.h"
#include "server/core/server_config.h"
#include "server/store/account_table.h"
#include "server/store/server_store.h"
#include "server/store/session_table.h"
#include "server/store/sync_data.h"
#include "server/store/ticket_table.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace sorvantik::server {

// What every endpoint group shares: storage, time, configuration, tokens and rate limits.
class ServerState
{
public:
    // The secret signs tokens; on PostgreSQL the one the first process stored counts instead.
    ServerState(const QString& database, const QByteArray& secret, ServerConfig config);

    ServerStore store;
    AccountTable accounts{store};
    SessionTable sessions{store};
    SyncData sync{store};
    TicketTable tickets{store};
    ServerClock clock;
    ServerConfig config;
    TokenCodec tokens;
    AttemptLimiter limiter{store, clock, config};

    // Opens a session for the account and gives its access token.
    QString openSession(const QString& accountId, const std::optional<QString>& clientId, const QString& label);
    // 16 bytes that stand in for the salt of an unknown e-mail: stable, and unrelated to any account.
    QByteArray standInSalt(const QString& email) const;
    // Back to the state of the start: no data, the configuration given at start, the real time.
    void reset();

private:
    QByteArray m_secret;
    ServerConfig m_initialConfig;
};

}  // namespace sorvantik::server
