#pragma once

#include "packages/core/time/instant.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// The device's hybrid clock as synchronisation keeps it honest against the server.
class SyncClock
{
public:
    virtual ~SyncClock() = default;

    // The device's client id: the node of its clock texts and the client_id of its requests.
    virtual QString clientId() const = 0;
    // The device's current UTC time.
    virtual Instant now() const = 0;
    // Observes the highest clock of an answer's rows; false when it lay beyond the ceiling and was
    // refused. No clock is true.
    virtual QCoro::Task<bool> observe(std::optional<QString> clock, Instant serverTime) = 0;
    // Learns the server time of an answer; the two instants are the device times just before the
    // request was sent and just after the answer arrived.
    virtual QCoro::Task<void> learnServerTime(Instant serverTime, Instant receivedAt, Instant sentAt) = 0;
    // Returns when the server time was learned in this process; else throws.
    virtual QCoro::Task<void> requireAligned() = 0;
    // The last server time learned from an answer (the clock row's server_seen_us), or none.
    virtual QCoro::Task<std::optional<Instant>> lastServerTime() = 0;
};

}  // namespace sorvantik
