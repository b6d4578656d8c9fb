/*
 * Tests the accent colour picker together with the swatch row it feeds and, separately, how
 * grading defaults follow from settings rows. The picker offers the choices and the current
 * accent, the row turns these into marks and gives back a value by index, and choose() takes that
 * value, which then shows up in the theme provider and the settings repository. The accent also
 * sits in a process-wide store, so the fixture puts the default back before and after each test.
 * Repository writes may land later, so tests wait for them before they compare.
 */
#include "app/core/presentation/presentation_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/services/theme_color_store.h"
#include "app/core/theme/app_design_system.h"
#include "app/features/settings/grading_preferences_dialog.h"
#include "app/features/settings/tests/in_memory_settings_repository.h"
#include "app/features/settings/theme_color_picker.h"
#include "app/shared/widgets/color/color_choice_row_model.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The picker in a root container with a session over settings rows in memory.
class ThemeColorPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is a singleton and would otherwise carry an accent from one test into the
        // next; it is reset before the picker is attached, so a test starts at preset 0.
        ThemeColorStore::instance().setColor(ThemeColorStore::kDefaultColor, *prefs);
        scope.setContainer(&root);
        picker.setScope(&scope);
        // The test passes choices and selection from picker to row by hand, so it has to repeat
        // this after a change it wants the row to know about.
        row.setChoices(picker.choices());
        row.setSelected(picker.selected());
    }
    void TearDown() override
    {
        // Detached before the session is disposed and before the store changes once more.
        picker.setScope(nullptr);
        session->dispose();
        ThemeColorStore::instance().setColor(ThemeColorStore::kDefaultColor, *prefs);
    }

    // Which swatches the colour row marks for the picker's current accent: a preset index, or -1
    // for the custom swatch.
    int marked()
    {
        // Fetched anew at each call, as the accent may have changed since the last one.
        row.setSelected(picker.selected());
        const QVariantList flags = row.selection();
        for (int i = 0; i < flags.size(); ++i) {
            if (flags.at(i).toBool()) {
                return i;
            }
        }
        // -2 means that neither a preset nor the custom swatch is marked, so a missing mark cannot
        // pass for the custom one.
        return row.customSelected() ? -1 : -2;
    }

    // One object serves both containers and the store, so a test can read here what the picker
    // caused to be stored.
    std::shared_ptr<AppPrefs> prefs = std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>());
    // Kept under its concrete type, because the tests inspect values and written; the session gets
    // the same object as an ISettingsRepository.
    std::shared_ptr<test::InMemorySettingsRepository> settings = std::make_shared<test::InMemorySettingsRepository>();
    std::shared_ptr<Container> session = std::make_shared<Container>(std::vector<Override>{
        isSessionContainerProvider.overrideWithValue(true),
        appPrefsProvider.overrideWithValue(prefs),
        settingsRepositoryProvider.overrideWithValue(std::shared_ptr<ISettingsRepository>(settings)),
    });
    Container root{{
        appPrefsProvider.overrideWithValue(prefs),
        openSessionContainerProvider.overrideWith([this](Ref&) { return session; }),
    }};
    ProviderScope scope;
    ThemeColorPicker picker;
    ColorChoiceRowModel row;
};

TEST_F(ThemeColorPickerTest, ThePresetsInOrderWithTheCurrentAccentMarked)
{
    // The order matters beyond this test, as others address presets by index: 2 is Lila, 4 is Rot
    // and 7 is Türkis.
    QStringList labels;
    for (const QVariant& choice : picker.choices()) {
        labels.append(choice.toMap().value(QStringLiteral("label")).toString());
    }
    EXPECT_EQ(labels,
              (QStringList{"Akzentfarbe Blau", "Akzentfarbe Indigoblau", "Akzentfarbe Lila", "Akzentfarbe Beere",
                           "Akzentfarbe Rot", "Akzentfarbe Koralle", "Akzentfarbe Grün", "Akzentfarbe Türkis"}));
    EXPECT_EQ(picker.heading(), QStringLiteral("Akzentfarbe"));
    EXPECT_EQ(picker.customLabel(), QStringLiteral("Eigene Akzentfarbe wählen"));
    // The default accent is the first preset.
    EXPECT_EQ(marked(), 0);
}

TEST_F(ThemeColorPickerTest, DarkSwatchesShowTheDarkVariantButStoreThePresetsOwnValue)
{
    picker.setDark(true);
    // The row now holds the dark choices, so valueAt(2) below shows whether it still yields the
    // preset's own value.
    row.setChoices(picker.choices());
    const QVariantMap lila = picker.choices().at(2).toMap();
    EXPECT_EQ(lila.value(QStringLiteral("color")).value<QColor>(), toQColor(AppDesignSystem::accentDark(0xFFAF52DE)));
    // If the two values were equal, the check above would also pass for a picker that ignores
    // setDark().
    EXPECT_NE(AppDesignSystem::accentDark(0xFFAF52DE), 0xFFAF52DEu);

    picker.choose(row.valueAt(2));
    EXPECT_EQ(root.read(themeColorProvider), 0xFFAF52DEu);
    // The colour is stored as eight lowercase hex digits, alpha first: 0xFFAF52DE becomes
    // ffaf52de.
    ASSERT_TRUE(test::waitUntil([&] { return settings->values.value(QStringLiteral("theme_color")) == u"ffaf52de"; }));
    EXPECT_EQ(marked(), 2);
    // The hue preview of a dark theme is the dark variant.
    EXPECT_EQ(picker.hueColor(120), toQColor(AppDesignSystem::accentDarkFromHue(120)));
    picker.setDark(false);
    EXPECT_EQ(picker.hueColor(120), toQColor(AppDesignSystem::accentLightFromHue(120)));
}

TEST_F(ThemeColorPickerTest, AnAccentEqualToAPresetMarksThePresetAnyOtherTheCustomSwatch)
{
    // As a custom hue that happened to give a preset's colour, or a colour from another device.
    root.notifier(themeColorProvider)->setColor(0xFF30B0C7);
    // The colour was set on the notifier, not through choose(), so the mark depends on the value
    // alone and not on how it was picked.
    EXPECT_EQ(marked(), 7);
    root.notifier(themeColorProvider)->setColor(AppDesignSystem::accentLightFromHue(200));
    EXPECT_EQ(marked(), -1);
}

TEST_F(ThemeColorPickerTest, ChoosingTheCurrentPresetAgainStoresNothingNew)
{
    picker.choose(row.valueAt(4));
    // The first write has to be in the list before the second choice, or the two could not be told
    // apart.
    ASSERT_TRUE(test::waitUntil([&] { return settings->written.size() == 1; }));
    const QString stored = prefs->read(PrefKeys::themeColor).value_or(QString());
    picker.choose(row.valueAt(4));
    // Gives a second write, if one were queued, the chance to land before the list is compared.
    QCoreApplication::processEvents();
    // Compares the whole list rather than the last value, since a repeated write of the same
    // colour would leave that value unchanged.
    EXPECT_EQ(settings->written, QStringList{"theme_color=ffff3b30"});
    EXPECT_EQ(prefs->read(PrefKeys::themeColor), stored);
}

TEST(GradingDefaultsTest, TheShownSystemsFollowTheCountryAndItsStandards)
{
    struct Case
    {
        const char* name;
        QList<AppSettingEntity> rows;
        const char* examsTerm;
        const char* exam;
        const char* participation;
    };
    const auto row = [](const char* key, const char* value) {
        return AppSettingEntity{QString::fromLatin1(key), QString::fromLatin1(value), {}};
    };
    // The last two rows belong together: punkte_0_15 under DE is kept although it is not the
    // standard there, while noten_ch_1_6 under AT gives way to noten_at_1_5.
    const Case cases[] = {
        {"no rows: Germany's standards", {}, "Klausuren", "noten_1_6", "fuenf_stufen"},
        {"Austria", {row("country", "AT")}, "Schularbeiten", "noten_at_1_5", "fuenf_stufen"},
        {"Switzerland", {row("country", "CH")}, "Prüfungen", "noten_ch_1_6", "fuenf_stufen"},
        {"a stored system of the country",
         {row("country", "DE"), row("default_exam_system", "punkte_0_15")},
         "Klausuren",
         "punkte_0_15",
         "fuenf_stufen"},
        {"a stored system foreign to the country shows its standard",
         {row("country", "AT"), row("default_exam_system", "noten_ch_1_6")},
         "Schularbeiten",
         "noten_at_1_5",
         "fuenf_stufen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GradingDefaults shown = gradingDefaultsOf(c.rows);
        // The term needs UTF-8 because of the umlaut in Prüfungen; the system keys are plain
        // ASCII, so Latin-1 is enough for them.
        EXPECT_EQ(shown.examsTerm, QString::fromUtf8(c.examsTerm));
        EXPECT_EQ(shown.examSystem, QString::fromLatin1(c.exam));
        EXPECT_EQ(shown.participationSystem, QString::fromLatin1(c.participation));
    }
}

}  // namespace
}  // namespace sorvantik
