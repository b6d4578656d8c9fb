#pragma once

#include <QString>
#include <QUrl>

namespace sorvantik {

// The account-management page of the product's web site.
QUrl accountUri();
// The download page named by update notices.
QUrl updateTarget();
// The domain of the product's web site ("sorvantik.app").
QString websiteDomain();
// How screens show an address: host and path, without the scheme.
QString displayAddress(const QUrl& url);

}  // namespace sorvantik
