/*
 * Describes the work of the connection machine as plain values, so that a step can be compared and
 * tested without a channel, timer or network. The manager carries the effects out in the order
 * given and feeds the results back as events. A mark ties an effect to one connection attempt, and
 * the events that answer it carry the mark too, which is how late answers of an earlier attempt
 * are told apart.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/sync/connectivity/sync_diagnostic_event.h"

#include <QString>

#include <variant>

namespace sorvantik {

// What the connection machine asks its manager to do.
namespace syncws {

struct FetchToken
{
    int mark = 0;
    friend bool operator==(const FetchToken&, const FetchToken&) = default;
};
struct FetchTicket
{
    int mark = 0;
    friend bool operator==(const FetchTicket&, const FetchTicket&) = default;
};
struct OpenChannel
{
    int mark = 0;
    QString ticket;
    friend bool operator==(const OpenChannel&, const OpenChannel&) = default;
};
// Asked for only once the machine has accepted the channel as connected, as frames that arrive in
// another state are ignored.
struct ListenToChannel
{
    int mark = 0;
    friend bool operator==(const ListenToChannel&, const ListenToChannel&) = default;
};
// The mark may belong to an attempt the machine has already left, when its channel became ready
// too late.
struct CloseChannel
{
    int mark = 0;
    friend bool operator==(const CloseChannel&, const CloseChannel&) = default;
};
struct SendPing
{
    int mark = 0;
    friend bool operator==(const SendPing&, const SendPing&) = default;
};
struct StartHeartbeat
{
    int mark = 0;
    friend bool operator==(const StartHeartbeat&, const StartHeartbeat&) = default;
};
struct StopHeartbeat
{
    friend bool operator==(const StopHeartbeat&, const StopHeartbeat&) = default;
};
// Holds a point in time, not a wait: the step has already added the wait to its own `now`.
struct ScheduleRetry
{
    Instant at;
    friend bool operator==(const ScheduleRetry&, const ScheduleRetry&) = default;
};
struct CancelRetry
{
    friend bool operator==(const CancelRetry&, const CancelRetry&) = default;
};
struct RecordDiagnostics
{
    SyncDiagnostic diagnostic;
    friend bool operator==(const RecordDiagnostics&, const RecordDiagnostics&) = default;
};
// Answers every connect request still waiting.
struct CompleteRequest
{
    friend bool operator==(const CompleteRequest&, const CompleteRequest&) = default;
};
struct EmitSyncEvent
{
    friend bool operator==(const EmitSyncEvent&, const EmitSyncEvent&) = default;
};

}  // namespace syncws

using SyncEffect = std::variant<syncws::FetchToken, syncws::FetchTicket, syncws::OpenChannel, syncws::ListenToChannel,
                                syncws::CloseChannel, syncws::SendPing, syncws::StartHeartbeat, syncws::StopHeartbeat,
                                syncws::ScheduleRetry, syncws::CancelRetry, syncws::RecordDiagnostics,
                                syncws::CompleteRequest, syncws::EmitSyncEvent>;

}  // namespace sorvantik
