/*
 * Deletes outdated rows from five tables in one store transaction and adds up the counts. Every
 * cutoff derives from the caller's nowMs, and a row exactly at its cutoff goes too.
 */
#include "server/store/expiry_sweep.h"

namespace sorvantik::server {

int sweepExpired(ServerStore& store, qint64 nowMs, qint64 attemptWindowMs)
{
    int deleted = 0;
    store.transaction([&] {
        deleted += store.execute(
            QStringLiteral("DELETE FROM sessions WHERE revoked_detail IS NULL AND expires_ms <= ?"), {nowMs});
        // The cutoff lies 7,776,000,000 ms (90 days) before nowMs, so a revoked session that
        // expired yesterday stays.
        deleted +=
            store.execute(QStringLiteral("DELETE FROM sessions WHERE revoked_detail IS NOT NULL AND expires_ms <= ?"),
                          {nowMs - kRevokedSessionKeepMs});
        deleted +=
            store.execute(QStringLiteral("DELETE FROM sync_tickets WHERE used <> 0 OR expires_ms <= ?"), {nowMs});
        deleted += store.execute(QStringLiteral("DELETE FROM recovery_tokens WHERE expires_ms <= ?"), {nowMs});
        deleted +=
            store.execute(QStringLiteral("DELETE FROM attempt_failures WHERE at_ms <= ?"), {nowMs - attemptWindowMs});
        deleted += store.execute(QStringLiteral("DELETE FROM attempt_locks WHERE until_ms <= ?"), {nowMs});
    });
    return deleted;
}

}  // namespace sorvantik::server
