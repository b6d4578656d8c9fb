#pragma once

#include "app/core/auth/web_login/web_login_channel.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace sorvantik {

// Makes the receiver's channel for a WebSocket address; by default a QWebSocket that starts
// connecting at once.
class WebLoginChannelFactory
{
public:
    using Connect = std::function<std::unique_ptr<WebLoginChannel>(const QUrl&)>;

    explicit WebLoginChannelFactory(Connect connect = socketChannel);

    std::unique_ptr<WebLoginChannel> connect(const QUrl& address) const { return m_connect(address); }

    static std::unique_ptr<WebLoginChannel> socketChannel(const QUrl& address);

private:
    Connect m_connect;
};

}  // namespace sorvantik
