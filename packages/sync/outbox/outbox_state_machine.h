#pragma once

#include "packages/core/time/instant.h"
#include "packages/sync/outbox/outbox_status.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace sorvantik {

// One strike against an outbox row: its new status, strike count (retry_count), when it is due again
// (failed only) and the reason code (last_error).
struct OutboxTransition
{
    OutboxStatus status = OutboxStatus::failed;
    int64_t strikes = 0;
    std::optional<Instant> nextRetryAt;
    QString lastError;

    friend bool operator==(const OutboxTransition&, const OutboxTransition&) = default;
};

// A record whose outbox row reached quarantine while rejections were applied.
struct QuarantinedMutation
{
    QString table;
    QString recordId;
    int64_t strikes = 0;
    std::optional<QString> reason;

    friend bool operator==(const QuarantinedMutation&, const QuarantinedMutation&) = default;
};

// The first two strikes fail the row for 5 and then 30 minutes; the third quarantines it.
OutboxTransition transitionOnReject(int64_t strikesSoFar, Instant now, const QString& reason);

}  // namespace sorvantik
