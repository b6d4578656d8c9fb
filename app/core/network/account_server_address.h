#pragma once

#include <QString>
#include <QUrl>

namespace sorvantik {

// The account server's base address: the https address fixed in the build, unless the run-time
// override (environment SORVANTIK_ACCOUNT_SERVER) names a plain http address on this machine,
// as the run command does for its local server. Any other override is ignored.
QUrl accountServerBaseUrl();
QUrl accountServerBaseUrl(const QString& buildAddress, const QString& override);

}  // namespace sorvantik
