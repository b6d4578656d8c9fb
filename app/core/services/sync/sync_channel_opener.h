#pragma once

#include "packages/sync/connectivity/sync_channel.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace sorvantik {

// Opens the session's real-time channel at the account server: "/sync/ws" with the device's
// client id and a one-time ticket, wss for an https server and ws for an http one.
class SyncChannelOpener
{
public:
    static constexpr std::chrono::milliseconds kHandshakeLimit{15000};
    // Makes the socket for an address; the default is a SyncSocketChannel.
    using Connect = std::function<std::shared_ptr<SyncChannel>(const QUrl&, std::chrono::milliseconds)>;

    SyncChannelOpener(QString clientId, const QUrl& serverBase, Connect connect = socketChannel,
                      std::chrono::milliseconds handshakeLimit = kHandshakeLimit);

    QUrl uriFor(const QString& ticket) const;
    std::shared_ptr<SyncChannel> open(const QString& ticket) const;

    static std::shared_ptr<SyncChannel> socketChannel(const QUrl& address, std::chrono::milliseconds handshakeLimit);

private:
    QString m_clientId;
    QString m_wsBaseUrl;
    Connect m_connect;
    std::chrono::milliseconds m_handshakeLimit;
};

}  // namespace sorvantik
