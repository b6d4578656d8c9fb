/*
 * Provides the services that reach the host platform. The engine provider has no default and
 * throws unless the root container overrides it, and the file delivery watches it, so the delivery
 * cannot be built without that override either. The screens counter is a provider of its own
 * because the delivery counts on the same instance that other readers see.
 */
#include "app/core/providers/platform_providers.h"

#include "app/core/platform/platform_file_delivery.h"
#include "app/core/providers/unimplemented_error.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

namespace {

// The delivery counts its panels on the screens counter it refers to: keep both together.
struct DeliveryWithScreens
{
    DeliveryWithScreens(std::shared_ptr<SystemScreens> counter, const Engine& engine)
        : screens(std::move(counter))
        , delivery(*screens, engine.plugins->filePanels, *engine.channels)
    {
    }
    // Must stay declared before delivery: members are built in this order and destroyed in
    // reverse, so the referenced counter exists first and goes last.
    std::shared_ptr<SystemScreens> screens;
    PlatformFileDelivery delivery;
};

}  // namespace

const Provider<Engine> platformEngineProvider(QStringLiteral("platformEngineProvider"), [](Ref&) -> Engine {
    throw UnimplementedError(QStringLiteral("platformEngineProvider must be overridden in main"));
});

const Provider<std::shared_ptr<SystemScreens>> systemScreensProvider = rootShared<std::shared_ptr<SystemScreens>>(
    QStringLiteral("systemScreensProvider"), [](Ref&) { return std::make_shared<SystemScreens>(); });

const Provider<std::shared_ptr<SecureStorageDurability>> secureStorageDurabilityProvider =
    rootShared<std::shared_ptr<SecureStorageDurability>>(QStringLiteral("secureStorageDurabilityProvider"),
                                                         [](Ref&) -> std::shared_ptr<SecureStorageDurability> {
                                                             return std::make_shared<PlatformSecureStorageDurability>();
                                                         });

const Provider<std::shared_ptr<FileDelivery>> fileDeliveryProvider = rootShared<std::shared_ptr<FileDelivery>>(
    QStringLiteral("fileDeliveryProvider"), [](Ref& ref) -> std::shared_ptr<FileDelivery> {
        auto holder =
            std::make_shared<DeliveryWithScreens>(ref.watch(systemScreensProvider), ref.watch(platformEngineProvider));
        // Aliasing pointer: it points at the delivery but shares ownership of the holder, which
        // keeps the counter alive as well.
        return std::shared_ptr<FileDelivery>(holder, &holder->delivery);
    });

}  // namespace sorvantik
