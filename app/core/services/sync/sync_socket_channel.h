#pragma once

#include "packages/sync/connectivity/sync_channel.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <chrono>

namespace sorvantik {

// The real-time channel over QWebSocket. Starts its handshake at once and aborts it at the limit.
// The address carries the ticket: it is never logged.
class SyncSocketChannel final : public QObject, public SyncChannel
{
    Q_OBJECT

public:
    // A signal frame is a few bytes; anything far larger is refused by the socket (close 1009).
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

    SyncSocketChannel(const QUrl& address, std::chrono::milliseconds handshakeLimit);
    ~SyncSocketChannel() override;

    void onHandshake(std::function<void(Handshake)> done) override;
    Stream<SyncChannelMessage> messages() const override { return m_messages.stream(); }
    std::optional<int> closeCode() const override { return m_closeCode; }
    void send(const QString& text) override;
    void close() override;

private:
    void endHandshake(Handshake handshake);

    QWebSocket m_socket;
    QTimer m_limit;
    std::function<void(Handshake)> m_done;
    std::optional<Handshake> m_handshake;
    bool m_lostWithoutClose = false;
    bool m_ended = false;
    std::optional<int> m_closeCode;
    StreamController<SyncChannelMessage> m_messages;
};

}  // namespace sorvantik
