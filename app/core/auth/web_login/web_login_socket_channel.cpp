/*
 * Translates QWebSocket's signals into the channel's. Until the socket has connected, an error or
 * a disconnect becomes failed; after that a disconnect becomes closed. m_ended lets at most one of
 * these end signals through.
 */
#include "app/core/auth/web_login/web_login_socket_channel.h"

#include <QNetworkProxy>

namespace sorvantik {

WebLoginSocketChannel::WebLoginSocketChannel(const QUrl& address)
{
    // The account server is reached directly, as its HTTP requests are.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    connect(&m_socket, &QWebSocket::connected, this, [this] {
        m_open = true;
        Q_EMIT connected();
    });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &WebLoginChannel::textMessage);
    connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                // An error after the opening is not reported here; the end is then announced by
                // the disconnect.
                if (!m_open && !m_ended) {
                    m_ended = true;
                    Q_EMIT failed(m_socket.errorString());
                }
            });
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        if (m_ended) {
            return;
        }
        m_ended = true;
        if (m_open) {
            Q_EMIT closed();
        } else {
            Q_EMIT failed(m_socket.errorString());
        }
    });
    m_socket.open(address);
}

WebLoginSocketChannel::~WebLoginSocketChannel()
{
    close();
}

void WebLoginSocketChannel::close()
{
    // Handlers are cut before the socket closes, because closing can emit disconnected and the
    // caller expects silence.
    m_ended = true;
    m_socket.disconnect(this);
    m_socket.close();
}

}  // namespace sorvantik
