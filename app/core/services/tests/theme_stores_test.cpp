/*
 * Checks the stores for theme mode and accent colour and the text form of a colour. Both stores
 * are single instances whose value outlives a test, so the store tests first load a known state
 * through syncFromPrefs(). Writes are observed in the in-memory store beneath the preferences.
 */
#include "app/core/services/theme_color_store.h"
#include "app/core/services/theme_mode_store.h"

#include "packages/core/app_error.h"
#include "tests/support/in_memory_key_value_store.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

struct Prefs
{
    std::shared_ptr<test::InMemoryKeyValueStore> store = std::make_shared<test::InMemoryKeyValueStore>();
    // Replaces the stored values and puts new preferences over the same store, so the test can
    // inspect what was written.
    std::shared_ptr<AppPrefs> make(QVariantMap values = {})
    {
        store->values = std::move(values);
        return std::make_shared<AppPrefs>(store);
    }
};

}  // namespace

TEST(ThemeModeStoreTest, ReadsTheStoredModeAndFallsBackToSystem)
{
    Prefs prefs;
    auto& store = ThemeModeStore::instance();
    // The last two cases are a text without the ThemeMode prefix and a value that is not text;
    // both count as unknown.
    const std::pair<QVariantMap, ThemeMode> cases[] = {
        {{{"app_theme_mode", "ThemeMode.dark"}}, ThemeMode::dark},
        {{{"app_theme_mode", "ThemeMode.light"}}, ThemeMode::light},
        {{}, ThemeMode::system},
        {{{"app_theme_mode", "dark"}}, ThemeMode::system},
        {{{"app_theme_mode", true}}, ThemeMode::system},
    };
    for (const auto& [values, expected] : cases) {
        store.syncFromPrefs(*prefs.make(values));
        EXPECT_EQ(store.value(), expected) << values.value("app_theme_mode").toString().toStdString();
    }
}

TEST(ThemeModeStoreTest, AChangeIsWrittenAndHeardOnceAnUnchangedModeWritesNothing)
{
    Prefs prefs;
    auto appPrefs = prefs.make();
    auto& store = ThemeModeStore::instance();
    // Resets the mode to system before the listener is attached, so the reset is not heard.
    store.syncFromPrefs(*appPrefs);
    int heard = 0;
    auto listener = WatchableValue<ThemeMode>::makeListener([&] { ++heard; });
    store.watchable().addListener(listener);

    store.setMode(ThemeMode::dark, *appPrefs);
    EXPECT_EQ(prefs.store->values.value("app_theme_mode"), "ThemeMode.dark");
    // With the store emptied, a second write of the same mode would show as a new entry.
    prefs.store->values.clear();
    store.setMode(ThemeMode::dark, *appPrefs);
    EXPECT_TRUE(prefs.store->values.isEmpty());
    EXPECT_EQ(heard, 1);

    // A refused write still changes the mode of this run.
    prefs.store->refuseWrites = true;
    store.setMode(ThemeMode::light, *appPrefs);
    QCoreApplication::processEvents();
    EXPECT_EQ(store.value(), ThemeMode::light);
    // The store outlives this test, and the listener refers to the local counter, so it has to be
    // removed.
    store.watchable().removeListener(listener);
}

TEST(ThemeColorStoreTest, ArgbTextRoundTrips)
{
    EXPECT_EQ(encodeArgb(0xFF007AFF), "ff007aff");
    EXPECT_EQ(encodeArgb(0x00000001), "00000001");
    EXPECT_EQ(decodeArgb("ff34c759"), 0xFF34C759u);
    EXPECT_EQ(decodeArgb("FF34C759"), 0xFF34C759u);
    EXPECT_EQ(decodeArgb(" 7b "), 0x7Bu);
    // Nine digits exceed 32 bits: 0x1FF34C759 loses its leading 1 and becomes 0xFF34C759.
    EXPECT_EQ(decodeArgb("1ff34c759"), 0xFF34C759u);  // the lower 32 bits count
    // Outer blanks are trimmed, but a prefix, an inner blank, a sign without digits and an empty
    // text are refused.
    for (const char* bad : {"", "0xff34c759", "grün", "ff 34", "-"}) {
        EXPECT_THROW(decodeArgb(QString::fromUtf8(bad)), FormatException) << bad;
    }
}

TEST(ThemeColorStoreTest, ReadsTheStoredColourAndFallsBackToTheDefault)
{
    Prefs prefs;
    auto& store = ThemeColorStore::instance();
    const std::pair<QVariantMap, quint32> cases[] = {
        {{{"theme_color", "ff34c759"}}, 0xFF34C759},
        {{{"theme_color", "nicht hex"}}, 0xFF007AFF},
        {{{"theme_color", 42}}, 0xFF007AFF},
        {{}, 0xFF007AFF},
    };
    for (const auto& [values, expected] : cases) {
        store.syncFromPrefs(*prefs.make(values));
        EXPECT_EQ(store.value(), expected);
    }

    // The last case left the default colour in the store, so the next colour counts as a change
    // and is written.
    auto appPrefs = prefs.make();
    store.setColor(0xFF34C759, *appPrefs);
    EXPECT_EQ(prefs.store->values.value("theme_color"), "ff34c759");
    prefs.store->values.clear();
    store.setColor(0xFF34C759, *appPrefs);
    EXPECT_TRUE(prefs.store->values.isEmpty());
    // Puts the default colour back for whatever runs next in this process.
    store.syncFromPrefs(*prefs.make());
}
