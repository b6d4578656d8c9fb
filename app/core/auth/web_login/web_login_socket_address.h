#pragma once

#include <QString>
#include <QUrl>

namespace sorvantik {

// Where the receiver waits for session `sid`: the account server's base address with its first
// "http" turned into "ws" (https becomes wss), then "/auth/web-login/ws/" and the sid.
QUrl webLoginSocketUrl(const QUrl& baseAddress, const QString& sid);

}  // namespace sorvantik
