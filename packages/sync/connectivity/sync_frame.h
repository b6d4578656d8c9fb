#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace sorvantik {

// Why an inbound frame of the signal channel means nothing to us.
enum class UnreadableReason { notText, notJson, notAnObject };

QString unreadableReasonName(UnreadableReason reason);

// "PONG": the answer to our PING.
struct HeartbeatReply
{
    friend bool operator==(const HeartbeatReply&, const HeartbeatReply&) = default;
};
// Any JSON object: synchronise now. Its content is not read.
struct SignalFrame
{
    friend bool operator==(const SignalFrame&, const SignalFrame&) = default;
};
struct UnreadableFrame
{
    UnreadableReason reason;
    friend bool operator==(const UnreadableFrame&, const UnreadableFrame&) = default;
};

using SyncFrame = std::variant<HeartbeatReply, SignalFrame, UnreadableFrame>;

// One inbound message of the channel: a text or a binary frame.
using SyncChannelMessage = std::variant<QString, QByteArray>;

// The kind of one inbound message. Validates without building a document, so a large frame costs
// no more than one pass over it.
SyncFrame readSyncFrame(const SyncChannelMessage& message);

}  // namespace sorvantik
