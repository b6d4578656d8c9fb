#pragma once

#include "app/core/platform/engine.h"
#include "app/core/platform/file_delivery.h"
#include "app/core/platform/secure_storage_durability.h"
#include "app/core/platform/system_screens.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// The host's window, QML engine, method channels and plug-ins; only the root container's override
// (made by the entry point) builds it. Elsewhere: UnimplementedError.
extern const Provider<Engine> platformEngineProvider;
// Root-shared: the counter of open system screens. It stays in the root container; the session
// container does not receive it.
extern const Provider<std::shared_ptr<SystemScreens>> systemScreensProvider;
// Root-shared: keychain durability (nothing to wait for on the desktop).
extern const Provider<std::shared_ptr<SecureStorageDurability>> secureStorageDurabilityProvider;
// Root-shared: the one file delivery of the process, counting its panels on systemScreensProvider
// and replacing files through the host's "sorvantik/file_replace" channel.
extern const Provider<std::shared_ptr<FileDelivery>> fileDeliveryProvider;

}  // namespace sorvantik
