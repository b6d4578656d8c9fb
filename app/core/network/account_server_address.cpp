/*
 * Picks the account server's base address, testing the override first and falling back to the
 * build's.
 */
#include "app/core/network/account_server_address.h"

#include "app/core/network/loopback_host.h"
#include "sorvantik/network_config.h"

namespace sorvantik {

QUrl accountServerBaseUrl()
{
    return accountServerBaseUrl(QString::fromUtf8(networkconfig::kAccountServer),
                                qEnvironmentVariable("SORVANTIK_ACCOUNT_SERVER"));
}

QUrl accountServerBaseUrl(const QString& buildAddress, const QString& override)
{
    const QUrl local(override, QUrl::StrictMode);
    // A lone trailing slash already makes the path "/" and rejects the override.
    if (local.isValid() && local.scheme() == QLatin1String("http") && isLoopbackHost(local.host())
        && local.path().isEmpty() && !local.hasQuery()) {
        return local;
    }
    return QUrl(buildAddress);
}

}  // namespace sorvantik
