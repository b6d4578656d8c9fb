#pragma once

#include "app/core/auth/web_login/web_login_channel.h"

#include <QUrl>
#include <QWebSocket>

namespace sorvantik {

// The receiver's channel over QWebSocket: no token, no subprotocol, nothing sent.
class WebLoginSocketChannel final : public WebLoginChannel
{
    Q_OBJECT

public:
    explicit WebLoginSocketChannel(const QUrl& address);
    ~WebLoginSocketChannel() override;

    void close() override;

private:
    QWebSocket m_socket;
    bool m_open = false;
    bool m_ended = false;
};

}  // namespace sorvantik
