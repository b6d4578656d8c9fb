/*
 * Issues random tickets bound to a session and redeems them against a digest and a used flag in
 * sync_tickets; the ticket text itself leaves only through issue's return value.
 */
#include "server/store/ticket_table.h"

#include "packages/crypto/primitives/secure_random.h"
#include "packages/crypto/primitives/sha256.h"

namespace sorvantik::server {

namespace {

// Hashes the ticket's hex text, not the 16 bytes behind it, so redeem must get the text exactly as
// issued, letter case included.
QString digestOf(const QString& ticket)
{
    return QString::fromLatin1(sha256(ticket.toUtf8()).toHex());
}

}  // namespace

TicketTable::TicketTable(ServerStore& store)
    : m_store(store)
{
}

QString TicketTable::issue(const QString& accountId, const QString& sessionId, qint64 expiresMs)
{
    const QString ticket = QString::fromLatin1(secureRandomBytes(16).toHex());
    m_store.execute(QStringLiteral("INSERT INTO sync_tickets (ticket_hash, account_id, session_id, expires_ms, used)"
                                   " VALUES (?, ?, ?, ?, 0)"),
                    {digestOf(ticket), accountId, sessionId, expiresMs});
    return ticket;
}

std::optional<QString> TicketTable::redeem(const QString& ticket, qint64 nowMs)
{
    const QString digest = digestOf(ticket);
    const auto row = m_store.selectOne(
        QStringLiteral("SELECT session_id, expires_ms, used FROM sync_tickets WHERE ticket_hash = ?"), {digest});
    if (!row || row->value(QStringLiteral("used")).toInt() != 0) {
        return std::nullopt;
    }
    // Marked before the expiry check, so an attempt with an expired ticket spends it too. An
    // expiry equal to nowMs already counts as expired.
    m_store.execute(QStringLiteral("UPDATE sync_tickets SET used = 1 WHERE ticket_hash = ?"), {digest});
    if (row->value(QStringLiteral("expires_ms")).toLongLong() <= nowMs) {
        return std::nullopt;
    }
    return row->value(QStringLiteral("session_id")).toString();
}

}  // namespace sorvantik::server
