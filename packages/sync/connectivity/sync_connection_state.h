#pragma once

#include "packages/core/time/instant.h"

#include <QString>

#include <optional>
#include <variant>

namespace sorvantik {

// The states of the real-time channel's connection machine. Every state carries `mark` (the
// number of the latest connection attempt) and `immediateAt` (the last immediate reconnect after
// close code 1008); each step carries both on unless it says otherwise.
namespace syncws {

struct Disconnected
{
    int mark = 0;
    std::optional<Instant> immediateAt;
    friend bool operator==(const Disconnected&, const Disconnected&) = default;
};
struct Connecting
{
    int mark = 0;
    std::optional<Instant> immediateAt;
    // Failed attempts in a row before this one.
    int attempt = 0;
    // When an outage began that a normal end kept unreported.
    std::optional<Instant> unreportedSince;
    friend bool operator==(const Connecting&, const Connecting&) = default;
};
struct Connected
{
    int mark = 0;
    std::optional<Instant> immediateAt;
    Instant connectedAt;
    int attempt = 0;
    // The first PING still unanswered.
    std::optional<Instant> awaitingReplySince;
    std::optional<Instant> unreportedSince;

    // Sets awaitingReplySince when given; clearAwaiting sets it to none. Keeps the rest.
    Connected copyWith(std::optional<Instant> awaiting, bool clearAwaiting = false) const
    {
        Connected next = *this;
        if (clearAwaiting) {
            next.awaitingReplySince.reset();
        } else if (awaiting) {
            next.awaitingReplySince = awaiting;
        }
        return next;
    }
    friend bool operator==(const Connected&, const Connected&) = default;
};
struct Waiting
{
    int mark = 0;
    std::optional<Instant> immediateAt;
    // Failed attempts in a row so far, at least 1.
    int attempt = 1;
    std::optional<Instant> unreportedSince;
    friend bool operator==(const Waiting&, const Waiting&) = default;
};
// The server refused the ticket (401/403): no further attempt until the next connect request.
struct Rejected
{
    int mark = 0;
    std::optional<Instant> immediateAt;
    friend bool operator==(const Rejected&, const Rejected&) = default;
};
// Disposed for good.
struct Terminated
{
    int mark = 0;
    std::optional<Instant> immediateAt;
    friend bool operator==(const Terminated&, const Terminated&) = default;
};

}  // namespace syncws

using SyncConnectionState = std::variant<syncws::Disconnected, syncws::Connecting, syncws::Connected, syncws::Waiting,
                                         syncws::Rejected, syncws::Terminated>;

int markOf(const SyncConnectionState& state);
std::optional<Instant> immediateAtOf(const SyncConnectionState& state);
// The mark of a live channel: only in Connected.
std::optional<int> liveMarkOf(const SyncConnectionState& state);
// "disconnected", "connecting", "connected", "waiting", "rejected", "terminated"
QString stateNameOf(const SyncConnectionState& state);

// What the rest of the system sees of the channel.
enum class SyncConnectionStatus { connected, disconnected, connecting };

// The first three failures in a row still show connecting; the fourth shows disconnected.
SyncConnectionStatus connectionStatusOf(const SyncConnectionState& state);

}  // namespace sorvantik
