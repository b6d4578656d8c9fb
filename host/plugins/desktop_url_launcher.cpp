/*
 * Passes the URL unchanged to the desktop's handler for its scheme.
 */
#include "host/plugins/desktop_url_launcher.h"

#include <QDesktopServices>

namespace sorvantik {

QCoro::Task<bool> DesktopUrlLauncher::openUrl(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}

}  // namespace sorvantik
