#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>

#include <memory>

namespace sorvantik::server::test {

// One signal channel as a test sees it: the frames it got and how it closed.
struct Channel
{
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    QStringList frames;
    bool closed = false;

    void open(quint16 port, const QString& clientId, const QString& ticket)
    {
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived,
                         [this](const QString& text) { frames.append(text); });
        QObject::connect(socket.get(), &QWebSocket::disconnected, [this] { closed = true; });
        socket->open(
            QUrl(QStringLiteral("ws://127.0.0.1:%1/sync/ws?client_id=%2&ticket=%3").arg(port).arg(clientId, ticket)));
    }
    int closeCode() const { return int(socket->closeCode()); }
};

}  // namespace sorvantik::server::test
