#pragma once

#include <QString>

namespace sorvantik {

// The real-time channel of one session; it only ever tells the engine to synchronise now.
class SyncConnectivityManager
{
public:
    virtual ~SyncConnectivityManager() = default;

    // Opens the channel with the session token, or reopens it.
    virtual void connect(const QString& token) = 0;
    // Hands a disconnect request to the connection's state machine and logs "Manuell getrennt.".
    virtual void disconnect() = 0;
    // Closes it for good.
    virtual void dispose() = 0;
};

}  // namespace sorvantik
