#include "server/core/server_state.h"

#include "packages/crypto/hmac_sha256.h"

#include <QUuid>

namespace sorvantik::server {

ServerState::ServerState(const QString& databasePath, QByteArray secret, ServerConfig config)
    : store(databasePath)
    , config(config)
    , tokens(secret)
    , m_secret(std::move(secret))
    , m_initialConfig(std::move(config))
{
}

QString ServerState::openSession(const QString& accountId, const std::optional<QString>& clientId, const QString& label)
{
    const Instant now = clock.now();
    Session session;
    session.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    session.accountId = accountId;
    session.clientId = clientId;
    session.label = label;
    session.createdMs = now.epochMillis();
    session.expiresMs = session.createdMs + config.tokenTtlSeconds * 1000;
    sessions.insert(session);
    return tokens.issue(TokenClaims{accountId, session.id, now.epochSeconds(), session.expiresMs / 1000});
}

QByteArray ServerState::standInSalt(const QString& email) const
{
    return hmacSha256(m_secret, QByteArrayLiteral("salt:") + email.toUtf8()).left(16);
}

void ServerState::reset()
{
    store.clear();
    clock.reset();
    config = m_initialConfig;
}

}  // namespace sorvantik::server
