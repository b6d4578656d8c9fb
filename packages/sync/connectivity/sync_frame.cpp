/*
 * Sorts an inbound message into heartbeat reply, signal or unreadable frame, testing from the
 * cheapest check to the full JSON validation.
 */
#include "packages/sync/connectivity/sync_frame.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

QString unreadableReasonName(UnreadableReason reason)
{
    switch (reason) {
    case UnreadableReason::notText:
        return QStringLiteral("notText");
    case UnreadableReason::notJson:
        return QStringLiteral("notJson");
    case UnreadableReason::notAnObject:
        return QStringLiteral("notAnObject");
    }
    return QString();
}

SyncFrame readSyncFrame(const SyncChannelMessage& message)
{
    const QString* text = std::get_if<QString>(&message);
    if (!text) {
        return UnreadableFrame{UnreadableReason::notText};
    }
    // Must come before the JSON check: a bare PONG is not valid JSON and would be reported as
    // notJson.
    if (*text == QLatin1String("PONG")) {
        return HeartbeatReply{};
    }
    const QByteArray utf8 = text->toUtf8();
    if (!nlohmann::json::accept(utf8.begin(), utf8.end())) {
        return UnreadableFrame{UnreadableReason::notJson};
    }
    // Valid JSON is an object exactly when its first significant character opens one.
    for (const char c : utf8) {
        // Skips the four blanks JSON allows: " [1]" is decided at '[' and gives notAnObject.
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return c == '{' ? SyncFrame(SignalFrame{}) : SyncFrame(UnreadableFrame{UnreadableReason::notAnObject});
        }
    }
    // Blank text has already failed the validation, so this only completes the function's paths.
    return UnreadableFrame{UnreadableReason::notAnObject};
}

}  // namespace sorvantik
