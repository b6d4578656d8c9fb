#include "app/core/network/tls_ahead.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QThreadPool>

#include <mutex>

namespace sorvantik {

void prepareTlsAhead()
{
    static std::once_flag started;
    std::call_once(started, [] {
        // Qt guards the set-up itself: a connection made meanwhile waits for it or makes it.
        QThreadPool::globalInstance()->start([] {
            if (QSslSocket::supportsSsl()) {
                (void)QSslConfiguration::defaultConfiguration();
            }
        });
    });
}

}  // namespace sorvantik
