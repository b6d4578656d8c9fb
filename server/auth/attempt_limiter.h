#pragma once

#include "server/core/server_clock.h"
#include "server/core/server_config.h"
#include "server/store/server_store.h"

#include <QString>

#include <optional>

namespace sorvantik::server {

// The rate-limit buckets: the signed-in checks of the recovery words and the password share one,
// sign-in has its own, and the anonymous recovery/verify counts apart (per e-mail and per client
// address), so strangers who know an e-mail cannot lock the teacher's re-authentication.
enum class AttemptBucket { recovery, login, verify };

QString bucketName(AttemptBucket bucket);
std::optional<AttemptBucket> bucketNamed(const QString& name);

// Counts failed attempts per key (an account id, or for verify "email:…" and "address:…") and bucket: the limit within
// the window locks the bucket until the oldest of those failures leaves the window. An operator lock adds a fixed wait.
class AttemptLimiter
{
public:
    AttemptLimiter(ServerStore& store, const Clock& clock, const ServerConfig& config);

    // The whole seconds left while the bucket is locked.
    std::optional<qint64> lockedFor(const QString& accountId, AttemptBucket bucket) const;
    // Throws HttpFailure 429 {"detail":"too_many_attempts"} with Retry-After while locked.
    void throwIfLocked(const QString& accountId, AttemptBucket bucket) const;
    void recordFailure(const QString& accountId, AttemptBucket bucket);
    void clear(const QString& accountId, AttemptBucket bucket);
    void lock(const QString& accountId, AttemptBucket bucket, qint64 seconds);

private:
    ServerStore& m_store;
    const Clock& m_clock;
    const ServerConfig& m_config;
};

}  // namespace sorvantik::server
