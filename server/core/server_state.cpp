/*
 * Builds the state the endpoint groups share and holds the steps that need several of its parts at
 * once. Opening a session takes the time from the clock and the lifetime from the configuration,
 * stores the session and only then issues the token that names it. The secret is settled during
 * construction, once the store is there to be asked.
 */
#include "server/core/server_state.h"

#include "packages/crypto/primitives/hmac_sha256.h"

#include <QUuid>

namespace sorvantik::server {

namespace {

// On PostgreSQL every process must sign and check tokens alike: the first to start stores its
// secret, the others take that one.
QByteArray sharedSecret(ServerStore& store, const QByteArray& own)
{
    if (!store.shared()) {
        return own;
    }
    store.execute(
        QStringLiteral("INSERT INTO server_secrets (name, value) VALUES (?, ?) ON CONFLICT (name) DO NOTHING"),
        {QStringLiteral("token"), QString::fromLatin1(own.toHex())});
    const auto row =
        store.selectOne(QStringLiteral("SELECT value FROM server_secrets WHERE name = ?"), {QStringLiteral("token")});
    return row ? QByteArray::fromHex(row->value(QStringLiteral("value")).toString().toLatin1()) : own;
}

}  // namespace

// The store is declared first, so it is ready for sharedSecret(). On a shared store the second
// call finds the row in place and gives the same secret. In the initialisers, config is the
// parameter: copied first, moved only into the last member.
ServerState::ServerState(const QString& database, const QByteArray& secret, ServerConfig config)
    : store(database)
    , config(config)
    , tokens(sharedSecret(store, secret))
    , m_secret(sharedSecret(store, secret))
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
    // Reckoned in 64 bits: the default 30 days are 2,592,000 s and so 2,592,000,000 ms, more than
    // a 32-bit int holds.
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
