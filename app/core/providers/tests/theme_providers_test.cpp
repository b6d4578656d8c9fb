/*
 * Checks that theme changes travel between containers through the process-wide stores, and that
 * they reach the preferences. Two containers over the same preferences stand for the root and a
 * session; a third with empty preferences shows what a new account does to the others. The stores
 * outlive each container, so a test seeds its preferences before the first read.
 */
#include "app/core/providers/core_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/services/theme_color_store.h"

#include "packages/injection/provider_kinds.h"
#include "tests/support/in_memory_key_value_store.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The root and a session container share the process-wide stores through their own notifiers.
TEST(ThemeProvidersTest, AChangeInsideASessionRepaintsTheRootAtOnce)
{
    auto kv = std::make_shared<test::InMemoryKeyValueStore>();
    kv->values.insert("app_theme_mode", "ThemeMode.light");
    kv->values.insert("theme_color", "ff34c759");
    auto prefs = std::make_shared<AppPrefs>(kv);
    Container root({appPrefsProvider.overrideWithValue(prefs)});
    Container session({isSessionContainerProvider.overrideWithValue(true), appPrefsProvider.overrideWithValue(prefs)});

    // Collects only changes made after listening began. Each list is expected to hold one entry,
    // so the starting mode and colour must not be reported.
    std::vector<ThemeMode> rootModes;
    // The subscription stays in a local variable so that listening lasts until the end of the
    // test.
    auto modes =
        root.listen(themeServiceProvider, [&](const ThemeMode*, const ThemeMode& m) { rootModes.push_back(m); });
    std::vector<quint32> rootColors;
    auto colors = root.listen(themeColorProvider, [&](const quint32*, const quint32& c) { rootColors.push_back(c); });
    EXPECT_EQ(root.read(themeServiceProvider), ThemeMode::light);
    // The stored text is plain hex with alpha first: ff34c759 is read as 0xFF34C759.
    EXPECT_EQ(session.read(themeColorProvider), 0xFF34C759u);

    session.notifier(themeServiceProvider)->setThemeMode(ThemeMode::dark);
    session.notifier(themeColorProvider)->setColor(0xFFAA0000);
    EXPECT_EQ(rootModes, std::vector<ThemeMode>{ThemeMode::dark});
    EXPECT_EQ(rootColors, std::vector<quint32>{0xFFAA0000});
    EXPECT_EQ(kv->values.value("app_theme_mode"), "ThemeMode.dark");
    EXPECT_EQ(kv->values.value("theme_color"), "ffaa0000");

    // The mode in force is not written again.
    kv->values.clear();
    // The key-value store was emptied just before, so a single write would leave an entry behind.
    root.notifier(themeServiceProvider)->setThemeMode(ThemeMode::dark);
    EXPECT_TRUE(kv->values.isEmpty());

    // New preferences (another account's store): the notifiers read them again.
    auto otherKv = std::make_shared<test::InMemoryKeyValueStore>();
    Container other({appPrefsProvider.overrideWithValue(std::make_shared<AppPrefs>(otherKv))});
    EXPECT_EQ(other.read(themeServiceProvider), ThemeMode::system);
    EXPECT_EQ(other.read(themeColorProvider), ThemeColorStore::kDefaultColor);
    // The root's preferences were not touched. Building the other container's notifier synced the
    // shared store to the default, and the root's notifier followed it.
    EXPECT_EQ(root.read(themeServiceProvider), ThemeMode::system);
}

TEST(ThemeProvidersTest, OnboardingStoreFollowsThePreferences)
{
    auto kv = std::make_shared<test::InMemoryKeyValueStore>();
    kv->values.insert("onboarding_completed", true);
    Container root({appPrefsProvider.overrideWithValue(std::make_shared<AppPrefs>(kv))});
    EXPECT_TRUE(root.read(onboardingStoreProvider)->isCompleted());
}

}  // namespace
}  // namespace sorvantik
