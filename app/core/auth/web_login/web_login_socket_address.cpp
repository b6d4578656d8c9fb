/*
 * Derives a session's WebSocket address from the account server's base address by editing its
 * text.
 */
#include "app/core/auth/web_login/web_login_socket_address.h"

namespace sorvantik {

QUrl webLoginSocketUrl(const QUrl& baseAddress, const QString& sid)
{
    QString address = baseAddress.toString();
    const qsizetype http = address.indexOf(QLatin1String("http"));
    if (http >= 0) {
        address.replace(http, 4, QStringLiteral("ws"));
    }
    // Dropping one trailing slash keeps the appended path from starting with two.
    if (address.endsWith(u'/')) {
        address.chop(1);
    }
    return QUrl(address + QStringLiteral("/auth/web-login/ws/") + sid);
}

}  // namespace sorvantik
