/*
 * Limits failed attempts per account and bucket, with all its state in two tables: one row per
 * failure, and explicit locks with an end time. Callers ask throwIfLocked() before an attempt,
 * then report the result with recordFailure() or clear(). Nothing is written when the limit is
 * reached: lockedFor() works out the lock from the stored failures each time, and takes the later
 * end if an explicit lock exists too.
 */
#include "server/auth/attempt_limiter.h"

#include "server/http/http_failure.h"

#include <algorithm>

namespace sorvantik::server {

namespace {

// Rounds up, so a running lock never reports 0 seconds: 1 ms left gives 1000 / 1000 = 1, and 1001
// ms gives 2000 / 1000 = 2.
qint64 secondsUntil(qint64 untilMs, qint64 nowMs)
{
    return (untilMs - nowMs + 999) / 1000;
}

}  // namespace

// These names are stored in the rows and must agree with bucketNamed(); changing one would orphan
// existing failures and locks.
QString bucketName(AttemptBucket bucket)
{
    switch (bucket) {
    case AttemptBucket::recovery:
        return QStringLiteral("recovery");
    case AttemptBucket::login:
        return QStringLiteral("login");
    case AttemptBucket::verify:
        break;
    }
    return QStringLiteral("verify");
}

std::optional<AttemptBucket> bucketNamed(const QString& name)
{
    if (name == QLatin1String("recovery")) {
        return AttemptBucket::recovery;
    }
    if (name == QLatin1String("login")) {
        return AttemptBucket::login;
    }
    if (name == QLatin1String("verify")) {
        return AttemptBucket::verify;
    }
    return std::nullopt;
}

AttemptLimiter::AttemptLimiter(ServerStore& store, const Clock& clock, const ServerConfig& config)
    : m_store(store)
    , m_clock(clock)
    , m_config(config)
{
}

std::optional<qint64> AttemptLimiter::lockedFor(const QString& accountId, AttemptBucket bucket) const
{
    const qint64 now = m_clock.now().epochMillis();
    // Zero stands for no lock, as it lies before any present time.
    qint64 until = 0;
    if (const auto lock =
            m_store.selectOne(QStringLiteral("SELECT until_ms FROM attempt_locks WHERE account_id = ? AND bucket = ?"),
                              {accountId, bucketName(bucket)})) {
        until = lock->value(QStringLiteral("until_ms")).toLongLong();
    }
    const qint64 windowMs = m_config.attemptWindowSeconds * 1000;
    // The newest `limit` failures inside the window; the oldest of them sets the end of the lock.
    const auto failures = m_store.select(QStringLiteral("SELECT at_ms FROM attempt_failures WHERE account_id = ?"
                                                        " AND bucket = ? AND at_ms > ? ORDER BY at_ms DESC"),
                                         {accountId, bucketName(bucket), now - windowMs});
    // A limit of zero or less switches off counting, while explicit locks still hold. The test
    // also keeps the index below from going negative.
    if (m_config.attemptLimit > 0 && qsizetype(failures.size()) >= m_config.attemptLimit) {
        // With limit 3, a window of 60 s and failures at 50, 40, 20 and 10 s, index 2 is the one
        // at 20 s, so the lock ends at 80 s. By then it has left the window and only two remain.
        const qint64 oldest = failures[m_config.attemptLimit - 1].value(QStringLiteral("at_ms")).toLongLong();
        until = std::max(until, oldest + windowMs);
    }
    return until > now ? std::optional<qint64>(secondsUntil(until, now)) : std::nullopt;
}

void AttemptLimiter::throwIfLocked(const QString& accountId, AttemptBucket bucket) const
{
    if (const auto seconds = lockedFor(accountId, bucket)) {
        throw HttpFailure(HttpResponse::error(429, QStringLiteral("too_many_attempts"))
                              .withHeader("Retry-After", QByteArray::number(*seconds)));
    }
}

// Only adds a row; the lock shows at the next lockedFor() call.
void AttemptLimiter::recordFailure(const QString& accountId, AttemptBucket bucket)
{
    m_store.execute(QStringLiteral("INSERT INTO attempt_failures (account_id, bucket, at_ms) VALUES (?, ?, ?)"),
                    {accountId, bucketName(bucket), qint64(m_clock.now().epochMillis())});
}

// Removes the failures only; a lock set through lock() runs on to its end.
void AttemptLimiter::clear(const QString& accountId, AttemptBucket bucket)
{
    m_store.execute(QStringLiteral("DELETE FROM attempt_failures WHERE account_id = ? AND bucket = ?"),
                    {accountId, bucketName(bucket)});
}

void AttemptLimiter::lock(const QString& accountId, AttemptBucket bucket, qint64 seconds)
{
    // Delete and insert belong together: the new lock replaces the old one, even if it is shorter,
    // and a failed insert does not lose the old. Zero seconds ends an explicit lock, since its end
    // is then no longer after now.
    m_store.transaction([&] {
        m_store.execute(QStringLiteral("DELETE FROM attempt_locks WHERE account_id = ? AND bucket = ?"),
                        {accountId, bucketName(bucket)});
        m_store.execute(QStringLiteral("INSERT INTO attempt_locks (account_id, bucket, until_ms) VALUES (?, ?, ?)"),
                        {accountId, bucketName(bucket), qint64(m_clock.now().epochMillis() + seconds * 1000)});
    });
}

}  // namespace sorvantik::server
