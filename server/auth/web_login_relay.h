#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWebSocket>

#include <map>
#include <memory>

namespace sorvantik::server {

// A session id of the web login: a UUID in lower case.
bool isWebLoginSid(const QString& sid);

// The receivers of the web login: a browser-side socket per session id waits for the one frame
// a signed-in device sends it. Nothing is buffered, stored or logged. The sockets live on the
// listener's thread; relay() may be called from any thread.
class WebLoginRelay : public QObject
{
public:
    using QObject::QObject;

    // A receiver for the id; a second one replaces the first (closed with 1000), an invalid id
    // is closed with 1008.
    void adopt(std::unique_ptr<QWebSocket> socket, const QString& sid);
    // Sends the text to the receiver of the id (from the listener's thread); false when none is
    // connected.
    bool relay(const QString& sid, const QString& text);
    QStringList sids() const;
    void closeAll();

private:
    void send(const QString& sid, const QString& text);

    mutable QMutex m_lock;
    std::map<QString, QWebSocket*> m_receivers;
};

}  // namespace sorvantik::server
