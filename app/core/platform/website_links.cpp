/*
 * Builds the site's page addresses from one build-time constant and shortens addresses for
 * display.
 */
#include "app/core/platform/website_links.h"

#include "sorvantik/build_info.h"

namespace sorvantik {

QUrl accountUri()
{
    return QUrl(QString::fromLatin1(buildinfo::kWebsite) + QStringLiteral("/konto"));
}

QUrl updateTarget()
{
    return QUrl(QString::fromLatin1(buildinfo::kWebsite) + QStringLiteral("/download"));
}

QString websiteDomain()
{
    return QUrl(QString::fromLatin1(buildinfo::kWebsite)).host();
}

QString displayAddress(const QUrl& url)
{
    // Port, query and fragment are dropped along with the scheme.
    return url.host() + url.path();
}

}  // namespace sorvantik
