#pragma once

#include "packages/core/async/stream.h"
#include "packages/sync/connectivity/sync_frame.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// The real-time channel as the connectivity manager sees it: one WebSocket opened with a ticket.
class SyncChannel
{
public:
    enum class Handshake { ready, timedOut, failed };

    virtual ~SyncChannel() = default;

    // Called once, when the opening handshake ends (within the opener's limit).
    virtual void onHandshake(std::function<void(Handshake)> done) = 0;
    // The inbound frames after the handshake; ends when the channel closed (closeCode() then says
    // with which code, none without a close frame).
    virtual Stream<SyncChannelMessage> messages() const = 0;
    virtual std::optional<int> closeCode() const = 0;
    // Throws when the channel cannot send.
    virtual void send(const QString& text) = 0;
    // Closes an open channel, aborts a handshake; nothing is reported afterwards.
    virtual void close() = 0;
};

// Opens the channel for a ticket; the channel starts its handshake at once.
using SyncChannelOpen = std::function<std::shared_ptr<SyncChannel>(const QString& ticket)>;

}  // namespace sorvantik
