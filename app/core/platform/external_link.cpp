/*
 * Hands an address to the launcher and turns an exception from it into a logged warning and false,
 * so callers handle a plain yes or no.
 */
#include "app/core/platform/external_link.h"

#include "packages/observability/app_logger.h"

namespace sorvantik {

QCoro::Task<bool> openExternal(UrlLauncher& launcher, QUrl address, LogArea area, QString name)
{
    try {
        auto opening = launcher.openUrl(address);
        co_return co_await opening;
    } catch (...) {
        AppLogger::warn(name + QStringLiteral(" konnte nicht geöffnet werden (") + address.toString()
                            + QStringLiteral(")"),
                        area, std::current_exception());
        co_return false;
    }
}

}  // namespace sorvantik
