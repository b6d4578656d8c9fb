/*
 * Turns the signals of a QWebSocket into one handshake outcome, a stream of messages and a close
 * code. The constructor wires the signals, starts the limit timer and opens the socket. While
 * m_handshake is empty the handshake is still running, so an error or disconnect means it failed;
 * once it is set, the same signals mean that the connection ended. close() cuts the signals before
 * it touches the socket, so an end asked for by the owner records no close code.
 */
#include "app/core/services/sync/sync_socket_channel.h"

#include "packages/core/app_error.h"

#include <QNetworkProxy>

namespace sorvantik {

SyncSocketChannel::SyncSocketChannel(const QUrl& address, std::chrono::milliseconds handshakeLimit)
{
    // The account server is reached directly, as its HTTP requests are.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    m_socket.setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    m_socket.setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        // The signals are cut before abort(), whose disconnected signal would otherwise record
        // failed ahead of timedOut.
        m_socket.disconnect(this);
        m_socket.abort();
        endHandshake(Handshake::timedOut);
    });
    connect(&m_socket, &QWebSocket::connected, this, [this] { endHandshake(Handshake::ready); });
    connect(&m_socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& text) { m_messages.add(SyncChannelMessage(text)); });
    connect(&m_socket, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray& bytes) { m_messages.add(SyncChannelMessage(bytes)); });
    connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                if (!m_handshake) {
                    endHandshake(Handshake::failed);
                } else {
                    // The connection went without a close frame; disconnected follows.
                    m_lostWithoutClose = true;
                }
            });
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        if (!m_handshake) {
            endHandshake(Handshake::failed);
            return;
        }
        if (m_ended) {
            return;
        }
        m_ended = true;
        // Qt keeps its default close code when no close frame came; such an end is an abnormal
        // closure, 1006, as a browser's socket reports it.
        m_closeCode =
            m_lostWithoutClose ? int(QWebSocketProtocol::CloseCodeAbnormalDisconnection) : int(m_socket.closeCode());
        m_messages.close();
    });
    m_limit.start(handshakeLimit);
    m_socket.open(address);
}

SyncSocketChannel::~SyncSocketChannel()
{
    close();
}

void SyncSocketChannel::onHandshake(std::function<void(Handshake)> done)
{
    if (m_handshake) {
        done(*m_handshake);
        return;
    }
    m_done = std::move(done);
}

void SyncSocketChannel::endHandshake(Handshake handshake)
{
    // The first outcome stands: a failing socket can raise both error and disconnected, and the
    // second must not report again.
    if (m_handshake) {
        return;
    }
    m_limit.stop();
    m_handshake = handshake;
    // m_done is emptied before the call, so the callback may call close(), which resets m_done,
    // without destroying the function that is running.
    if (auto done = std::exchange(m_done, nullptr)) {
        done(handshake);
    }
}

void SyncSocketChannel::send(const QString& text)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        throw AppError(QStringLiteral("Der Sync-Kanal nimmt nichts an."));
    }
    m_socket.sendTextMessage(text);
}

void SyncSocketChannel::close()
{
    m_limit.stop();
    m_done = nullptr;
    m_ended = true;
    m_socket.disconnect(this);
    // A close frame can be sent on an open connection alone; a socket still connecting is dropped
    // at once.
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        m_socket.close();
    } else {
        m_socket.abort();
    }
}

}  // namespace sorvantik
