/*
 * Defines the inputs of the connection machine as small value types joined in one variant. The
 * manager builds them from its callers' requests, its timers, the token and ticket reads and the
 * channel's callbacks, then feeds them to the machine one at a time. The four without a mark do
 * not come from the work of one attempt.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/sync/connectivity/sync_frame.h"

#include <QString>

#include <optional>
#include <variant>

namespace sorvantik {

// What the connection machine hears. `mark` is the attempt whose work produced the event, so the
// results of an abandoned attempt are recognised and ignored.
namespace syncws {

// Carries only whether a token was given: the ticket request reads the stored one again.
struct ConnectRequested
{
    bool hasToken = false;
    friend bool operator==(const ConnectRequested&, const ConnectRequested&) = default;
};
struct DisconnectRequested
{
    friend bool operator==(const DisconnectRequested&, const DisconnectRequested&) = default;
};
struct Disposed
{
    friend bool operator==(const Disposed&, const Disposed&) = default;
};
// The manager has one retry timer and stops it before each start, so at most one retry is
// scheduled.
struct RetryDue
{
    friend bool operator==(const RetryDue&, const RetryDue&) = default;
};
struct SendFailed
{
    int mark = 0;
    friend bool operator==(const SendFailed&, const SendFailed&) = default;
};
// The message stream reported an error. The exception itself is dropped; only the attempt is
// passed on.
struct ChannelErrored
{
    int mark = 0;
    friend bool operator==(const ChannelErrored&, const ChannelErrored&) = default;
};
// Each tick of one heartbeat repeats the mark that heartbeat was started with.
struct HeartbeatDue
{
    int mark = 0;
    friend bool operator==(const HeartbeatDue&, const HeartbeatDue&) = default;
};
struct ChannelClosed
{
    int mark = 0;
    // None also when the channel object was already gone as its end was reported.
    std::optional<int> code;
    friend bool operator==(const ChannelClosed&, const ChannelClosed&) = default;
};
struct FrameReceived
{
    int mark = 0;
    SyncFrame frame;
    friend bool operator==(const FrameReceived&, const FrameReceived&) = default;
};
struct HandshakeTimedOut
{
    int mark = 0;
    friend bool operator==(const HandshakeTimedOut&, const HandshakeTimedOut&) = default;
};
// Also stands for a channel that could not be opened at all, because the opener threw or returned
// null.
struct HandshakeFailed
{
    int mark = 0;
    friend bool operator==(const HandshakeFailed&, const HandshakeFailed&) = default;
};
struct ChannelReady
{
    int mark = 0;
    friend bool operator==(const ChannelReady&, const ChannelReady&) = default;
};
// The server's wait (429 Retry-After) is a lower bound of the next one.
struct TicketFetchFailed
{
    int mark = 0;
    std::optional<Instant::Duration> serverWait;
    friend bool operator==(const TicketFetchFailed&, const TicketFetchFailed&) = default;
};
struct TicketRejected
{
    int mark = 0;
    friend bool operator==(const TicketRejected&, const TicketRejected&) = default;
};
struct TicketArrived
{
    int mark = 0;
    QString ticket;
    friend bool operator==(const TicketArrived&, const TicketArrived&) = default;
};
// Reading the token threw, whereas NoToken means the read worked and found none stored.
struct TokenFetchFailed
{
    int mark = 0;
    friend bool operator==(const TokenFetchFailed&, const TokenFetchFailed&) = default;
};
struct NoToken
{
    int mark = 0;
    friend bool operator==(const NoToken&, const NoToken&) = default;
};
// Says only that a token is stored; its text does not travel with the event.
struct TokenArrived
{
    int mark = 0;
    friend bool operator==(const TokenArrived&, const TokenArrived&) = default;
};

}  // namespace syncws

using SyncConnectionEvent =
    std::variant<syncws::ConnectRequested, syncws::DisconnectRequested, syncws::Disposed, syncws::RetryDue,
                 syncws::SendFailed, syncws::ChannelErrored, syncws::HeartbeatDue, syncws::ChannelClosed,
                 syncws::FrameReceived, syncws::HandshakeTimedOut, syncws::HandshakeFailed, syncws::ChannelReady,
                 syncws::TicketFetchFailed, syncws::TicketRejected, syncws::TicketArrived, syncws::TokenFetchFailed,
                 syncws::NoToken, syncws::TokenArrived>;

}  // namespace sorvantik
