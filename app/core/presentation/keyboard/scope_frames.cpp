/*
 * Finds the frame scheduler through the provider scope and container of an object. Each failed
 * step is logged as critical and ends in null, so callers must check the result before they use
 * it.
 */
#include "app/core/presentation/keyboard/scope_frames.h"

#include "app/core/providers/provider_scope.h"
#include "app/core/router/router_providers.h"
#include "packages/injection/container.h"

#include <QLoggingCategory>

namespace sorvantik {

Q_DECLARE_LOGGING_CATEGORY(viewModelCategory)

std::shared_ptr<IFrameScheduler> frameSchedulerOf(QObject* object)
{
    ProviderScope* scope = ProviderScope::of(object);
    Container* container = scope != nullptr ? scope->container() : nullptr;
    if (container == nullptr || container->isDisposed()) {
        qCCritical(viewModelCategory, "%s ohne ProviderScope: nichts läuft nach dem Frame",
                   object != nullptr ? object->metaObject()->className() : "?");
        return nullptr;
    }
    // Called while QML builds an item: a missing binding must not end the app.
    try {
        // Only exceptions derived from std::exception become null here; one of another type would
        // pass on to the caller.
        return container->read(frameSchedulerProvider);
    } catch (const std::exception& error) {
        qCCritical(viewModelCategory, "%s: kein Frame-Takt (%s)", object->metaObject()->className(), error.what());
        return nullptr;
    }
}

}  // namespace sorvantik
