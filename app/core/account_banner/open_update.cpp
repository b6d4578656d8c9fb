/*
 * Takes the platform's URL launcher from the container and hands it to a detached task that opens
 * the update target; the caller does not wait for the outcome.
 */
#include "app/core/account_banner/open_update.h"

#include "app/core/providers/platform_providers.h"
#include "app/core/update/update_providers.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

void openUpdateFrom(Container* container)
{
    if (container == nullptr || container->isDisposed()) {
        return;
    }
    std::shared_ptr<UrlLauncher> launcher;
    // The read runs before the detached task exists, so an exception from it would otherwise reach
    // the caller.
    try {
        launcher = container->read(platformEngineProvider).plugins->urlLauncher;
    } catch (...) {
        AppLogger::warn(QStringLiteral("Update-Ziel konnte nicht geöffnet werden"), LogArea::update,
                        std::current_exception());
        return;
    }
    detach(openUpdateTarget(std::move(launcher)), LogArea::update, QStringLiteral("Update-Ziel öffnen"));
}

}  // namespace sorvantik
