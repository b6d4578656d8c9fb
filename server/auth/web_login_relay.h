#pragma once

#include "server/store/server_store.h"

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
// listener's thread; relay() may be called from any thread. On PostgreSQL a receiver's id is
// registered in the database, and a frame for a receiver at another server process goes there
// as a notification.
class WebLoginRelay : public QObject
{
public:
    explicit WebLoginRelay(ServerStore& store, QObject* parent = nullptr);

    // What a notification carries at most; the frame of a real hand-over is far smaller.
    static constexpr qsizetype kMaxRemoteFrame = 7000;

    // A receiver for the id; a second one replaces the first (closed with 1000), an invalid id
    // is closed with 1008.
    void adopt(std::unique_ptr<QWebSocket> socket, const QString& sid);
    // Sends the text to the receiver of the id (from the listener's thread); false when none is
    // connected. Throws HttpFailure 413 for a frame too large to reach another process.
    bool relay(const QString& sid, const QString& text);
    QStringList sids() const;
    void closeAll();

private:
    // Sends to this process's receiver; false without one.
    bool send(const QString& sid, const QString& text);
    void forget(QWebSocket* receiver);

    ServerStore& m_store;
    // Names this process's rows among the registered receivers.
    const QString m_owner;

    mutable QMutex m_lock;
    std::map<QString, QWebSocket*> m_receivers;
};

}  // namespace sorvantik::server
