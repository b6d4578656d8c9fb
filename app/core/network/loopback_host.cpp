/*
 * Decides from the text alone, without a name lookup, whether a host is this machine.
 */
#include "app/core/network/loopback_host.h"

#include <QHostAddress>

namespace sorvantik {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // A name that is not an address literal gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace sorvantik
