/*
 * Answers questions about a connection state without changing it. The mark and immediateAt getters
 * work on whichever state is held, so a new state type needs both members to compile.
 */
#include "packages/sync/connectivity/sync_connection_state.h"

namespace sorvantik {

using namespace syncws;

int markOf(const SyncConnectionState& state)
{
    return std::visit([](const auto& s) { return s.mark; }, state);
}

std::optional<Instant> immediateAtOf(const SyncConnectionState& state)
{
    return std::visit([](const auto& s) { return s.immediateAt; }, state);
}

std::optional<int> liveMarkOf(const SyncConnectionState& state)
{
    if (const auto* connected = std::get_if<Connected>(&state)) {
        return connected->mark;
    }
    return std::nullopt;
}

QString stateNameOf(const SyncConnectionState& state)
{
    static const char* const names[] = {"disconnected", "connecting", "connected", "waiting", "rejected", "terminated"};
    // The names are picked by variant index, so their order must match SyncConnectionState: index
    // 3 is Waiting and gives "waiting".
    return QString::fromLatin1(names[state.index()]);
}

SyncConnectionStatus connectionStatusOf(const SyncConnectionState& state)
{
    if (std::holds_alternative<Connected>(state)) {
        return SyncConnectionStatus::connected;
    }
    // A running attempt shows connecting whatever its failure count; only the waits between
    // attempts look at that count.
    if (std::holds_alternative<Connecting>(state)) {
        return SyncConnectionStatus::connecting;
    }
    if (const auto* waiting = std::get_if<Waiting>(&state)) {
        return waiting->attempt < 4 ? SyncConnectionStatus::connecting : SyncConnectionStatus::disconnected;
    }
    return SyncConnectionStatus::disconnected;
}

}  // namespace sorvantik
