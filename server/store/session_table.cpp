/*
 * Reads and writes the sessions table, turning each row into a Session by column name. No rows are
 * cached here, so every call reaches the store, and calls that must hold together have to share a
 * transaction the caller opens. The statements that can end a session also raise a count kept per
 * thread, which a caller compares before and after its own work.
 */
#include "server/store/session_table.h"

namespace sorvantik::server {

namespace {

// Shared by all SessionTable objects on a thread and never set back, so it carries over from one
// piece of work to the next: only a difference between two readings means anything.
thread_local quint64 t_endings = 0;

}  // namespace

Session Session::fromRow(const ServerStore::Row& row)
{
    Session session;
    session.id = row.value(QStringLiteral("id")).toString();
    session.accountId = row.value(QStringLiteral("account_id")).toString();
    // A NULL column becomes an empty optional, which keeps "no client" apart from a client whose
    // id is empty text; revoked_detail below is treated alike.
    const QVariant clientId = row.value(QStringLiteral("client_id"));
    session.clientId = clientId.isNull() ? std::nullopt : std::optional<QString>(clientId.toString());
    session.label = row.value(QStringLiteral("label")).toString();
    session.createdMs = row.value(QStringLiteral("created_ms")).toLongLong();
    session.expiresMs = row.value(QStringLiteral("expires_ms")).toLongLong();
    const QVariant detail = row.value(QStringLiteral("revoked_detail"));
    session.revokedDetail = detail.isNull() ? std::nullopt : std::optional<QString>(detail.toString());
    return session;
}

SessionTable::SessionTable(ServerStore& store)
    : m_store(store)
{
}

void SessionTable::insert(const Session& session)
{
    // There is no conflict clause, so an insert never overwrites a session that is already stored.
    m_store.execute(QStringLiteral("INSERT INTO sessions (id, account_id, client_id, label, created_ms, expires_ms,"
                                   " revoked_detail) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {session.id, session.accountId, ServerStore::text(session.clientId), session.label,
                     session.createdMs, session.expiresMs, ServerStore::text(session.revokedDetail)});
}

// Revoked and expired sessions are found too; the caller has to judge them.
std::optional<Session> SessionTable::byId(const QString& id) const
{
    const auto row = m_store.selectOne(QStringLiteral("SELECT * FROM sessions WHERE id = ?"), {id});
    return row ? std::optional<Session>(Session::fromRow(*row)) : std::nullopt;
}

std::optional<SessionWithAccount> SessionTable::withAccount(const QString& id) const
{
    // The session's columns come last, so the names both tables have (id, created_ms) hold the
    // session's values; the account's id is the session's account_id.
    const auto row = m_store.selectOne(
        QStringLiteral("SELECT a.*, s.* FROM sessions s LEFT JOIN accounts a ON a.id = s.account_id WHERE s.id = ?"),
        {id});
    if (!row) {
        return std::nullopt;
    }
    SessionWithAccount found{Session::fromRow(*row), std::nullopt};
    // email is NOT NULL: a null one means no account row joined.
    if (!row->value(QStringLiteral("email")).isNull()) {
        found.account = Account::fromRow(*row);
        // Both tables have an "id" and a Row holds one value per name, so the id fromRow could see
        // is the session's.
        found.account->id = found.session.accountId;
    }
    return found;
}

std::vector<Session> SessionTable::ofAccount(const QString& accountId) const
{
    std::vector<Session> sessions;
    // The id breaks ties between sessions made in the same millisecond, so the order is stable.
    for (const auto& row : m_store.select(
             QStringLiteral("SELECT * FROM sessions WHERE account_id = ? ORDER BY created_ms, id"), {accountId})) {
        sessions.push_back(Session::fromRow(row));
    }
    return sessions;
}

QSet<QString> SessionTable::stillCounting(const QStringList& ids, qint64 nowMs) const
{
    QSet<QString> counting;
    // The text ends in "IN " because forEachIn appends the list. The expiry test is strict: with
    // expires_ms 5000, a session counts at nowMs 4999 and no longer at 5000.
    m_store.forEachIn(QStringLiteral("SELECT s.id FROM sessions s JOIN accounts a ON a.id = s.account_id"
                                     " WHERE s.revoked_detail IS NULL AND s.expires_ms > ? AND a.disabled = 0"
                                     " AND s.id IN "),
                      {nowMs}, ids, [&](const StoreRow& row) { counting.insert(row.value(0).toString()); });
    return counting;
}

void SessionTable::revoke(const QString& sessionId, const QString& detail)
{
    // Raised before the statement runs, so the count moves even if no row changes or the statement
    // throws.
    ++t_endings;
    m_store.execute(QStringLiteral("UPDATE sessions SET revoked_detail = ? WHERE id = ? AND revoked_detail IS NULL"),
                    {detail, sessionId});
}

void SessionTable::revokeAll(const QString& accountId, const QString& detail, const std::optional<QString>& except)
{
    ++t_endings;
    const QString sql =
        QStringLiteral("UPDATE sessions SET revoked_detail = ? WHERE account_id = ? AND revoked_detail IS NULL");
    // The clause is added only when there is an id to spare: bound to a null, "id <> NULL" would
    // be true for no row and nothing would be revoked.
    if (except) {
        m_store.execute(sql + QStringLiteral(" AND id <> ?"), {detail, accountId, *except});
    } else {
        m_store.execute(sql, {detail, accountId});
    }
}

void SessionTable::revokeDevice(const QString& accountId, const QString& clientId, const QString& detail)
{
    ++t_endings;
    // Sessions with a NULL client_id never match the comparison, so they stay as they are.
    m_store.execute(QStringLiteral("UPDATE sessions SET revoked_detail = ? WHERE account_id = ? AND client_id = ?"
                                   " AND revoked_detail IS NULL"),
                    {detail, accountId, clientId});
}

void SessionTable::expire(const QString& sessionId, qint64 nowMs)
{
    ++t_endings;
    // Setting the expiry to nowMs is enough, since stillCounting at that same nowMs asks for a
    // later one. The revoked detail is not touched.
    m_store.execute(QStringLiteral("UPDATE sessions SET expires_ms = ? WHERE id = ?"), {nowMs, sessionId});
}

quint64 SessionTable::endingsOnThisThread()
{
    return t_endings;
}

}  // namespace sorvantik::server
