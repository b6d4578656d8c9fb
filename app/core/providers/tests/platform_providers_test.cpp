/*
 * Checks that a root container, given an engine, keeps one file delivery and one system screens
 * object, that storage durability is ready at once and that no interrupted saves are waiting.
 */
#include "app/core/providers/platform_providers.h"
#include "packages/injection/container.h"

#include <gtest/gtest.h>

using namespace sorvantik;

TEST(PlatformProvidersTest, OneOfEachPerRootContainer)
{
    // Declared before the container, so they are destroyed after it: the engine holds their
    // addresses.
    PlatformPlugins plugins;
    MethodChannelRegistry channels;
    Container root({platformEngineProvider.overrideWithValue(Engine{nullptr, nullptr, &channels, &plugins})});
    const auto delivery = root.read(fileDeliveryProvider);
    ASSERT_NE(delivery, nullptr);
    EXPECT_EQ(root.read(fileDeliveryProvider), delivery);
    EXPECT_EQ(root.read(systemScreensProvider), root.read(systemScreensProvider));
    EXPECT_TRUE(root.read(secureStorageDurabilityProvider)->ensureDurable().isReady());
    EXPECT_TRUE(delivery->takeInterruptedSaves().isEmpty());
}
