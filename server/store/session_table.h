#pragma once

#include "server/store/account_table.h"
#include "server/store/server_store.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sorvantik::server {

// One signed-in session. A revoked session keeps the detail that later requests receive.
struct Session
{
    QString id;
    QString accountId;
    std::optional<QString> clientId;
    QString label;
    qint64 createdMs = 0;
    qint64 expiresMs = 0;
    std::optional<QString> revokedDetail;

    static Session fromRow(const ServerStore::Row& row);
};

// A session and the account it belongs to (none when that account is gone).
struct SessionWithAccount
{
    Session session;
    std::optional<Account> account;
};

class SessionTable
{
public:
    explicit SessionTable(ServerStore& store);

    void insert(const Session& session);
    std::optional<Session> byId(const QString& id) const;
    // Both in one read: every signed-in request judges the two.
    std::optional<SessionWithAccount> withAccount(const QString& id) const;
    std::vector<Session> ofAccount(const QString& accountId) const;

    // Of the sessions named, those that still count: not revoked, not expired at nowMs, and of an
    // account that exists and is not disabled. A few reads for any number of ids.
    QSet<QString> stillCounting(const QStringList& ids, qint64 nowMs) const;

    // Each revokes only sessions not revoked yet, so the first detail stays.
    void revoke(const QString& sessionId, const QString& detail);
    void revokeAll(const QString& accountId, const QString& detail, const std::optional<QString>& except = {});
    void revokeDevice(const QString& accountId, const QString& clientId, const QString& detail);
    void expire(const QString& sessionId, qint64 nowMs);

    // How many statements that may end sessions the calling thread has run so far: a request
    // whose count moved has the open signal channels judged again once it is answered.
    static quint64 endingsOnThisThread();

private:
    ServerStore& m_store;
};

}  // namespace sorvantik::server
