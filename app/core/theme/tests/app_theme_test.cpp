/*
 * Checks whole themes: the colour roles they replace or keep, the density settings, the fallback
 * for status colours and the blend from light to dark. Many expectations are worked out from the
 * theme's own scheme with AppDesignSystem and the ARGB helpers, so they pin how one role depends
 * on another, while the literal colours pin fixed values. The tests share no state; each one
 * builds the themes it needs from an accent.
 */
#include "app/core/theme/app_design_system.h"
#include "app/core/theme/app_theme.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// Works on copies, so clearing the six accent roles leaves the caller's schemes alone. The result
// speaks for the twelve roles of the second list; a role has to be listed there to be compared.
bool sameExceptAccentRoles(ColorScheme a, ColorScheme b)
{
    for (auto member :
         {&ColorScheme::primary, &ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer,
          &ColorScheme::secondary, &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer}) {
        a.*member = 0;
        b.*member = 0;
    }
    for (auto member :
         {&ColorScheme::surface, &ColorScheme::surfaceContainerLowest, &ColorScheme::surfaceContainerLow,
          &ColorScheme::surfaceContainer, &ColorScheme::surfaceContainerHigh, &ColorScheme::surfaceContainerHighest,
          &ColorScheme::onSurface, &ColorScheme::onSurfaceVariant, &ColorScheme::outline, &ColorScheme::outlineVariant,
          &ColorScheme::onPrimary, &ColorScheme::onSecondary}) {
        if (a.*member != b.*member) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(AppThemeTest, ReplacedRolesOfBothThemes)
{
    const ThemeData light = AppTheme::lightTheme(0xFF007AFF);
    const ThemeData dark = AppTheme::darkTheme(0xFF007AFF);
    EXPECT_EQ(light.brightness(), Brightness::light);
    EXPECT_EQ(dark.brightness(), Brightness::dark);
    EXPECT_EQ(light.scheme.primary, AppDesignSystem::accentLight(0xFF007AFF));
    EXPECT_EQ(dark.scheme.primary, AppDesignSystem::accentDark(0xFF007AFF));
    EXPECT_EQ(light.scheme.secondary, light.scheme.primary);
    // Containers are opaque mixes, not translucent colours: 15 percent of the primary over white
    // in the light theme, 30 percent over a dark grey in the dark one.
    EXPECT_EQ(light.scheme.primaryContainer, blendOver(withOpacity(light.scheme.primary, 0.15), 0xFFFFFFFF));
    EXPECT_EQ(dark.scheme.primaryContainer, blendOver(withOpacity(dark.scheme.primary, 0.3), 0xFF24242A));
    EXPECT_EQ(light.scheme.onPrimaryContainer, AppDesignSystem::onAccentContainer(0xFF007AFF, Brightness::light));
    EXPECT_EQ(light.scheme.surface, 0xFFFAF7F2u);
    EXPECT_EQ(dark.scheme.surface, 0xFF121212u);
    EXPECT_EQ(dark.scheme.outlineVariant, 0xFF38383Au);
    EXPECT_EQ(light.pageBackground, light.scheme.surface);
    EXPECT_EQ(light.focusColor, AppDesignSystem::focusWash(light.scheme));
    // The extensions are optional, and the assertion stops the test before the light ones are
    // dereferenced below.
    ASSERT_TRUE(light.statusColors && light.eventColors && light.seatingTileColors);
    EXPECT_EQ(*light.statusColors, StatusColorsExtension::light(light.scheme));
    EXPECT_EQ(*dark.statusColors, StatusColorsExtension::dark(dark.scheme));
    EXPECT_EQ(dark.seatingTileColors->tile, dark.scheme.surfaceContainerHighest);
    EXPECT_EQ(light.seatingTileColors->onTile, light.scheme.onSurfaceVariant);
    // The error colour is treated like an accent here: first clamped by accentLight(), then mixed
    // at 15 percent into white.
    EXPECT_EQ(light.eventColors->absentContainer,
              blendOver(withOpacity(AppDesignSystem::accentLight(light.scheme.error), 0.15), 0xFFFFFFFF));
}

// Generated roles that the themes keep: the standard tones of the tonal-spot palettes.
TEST(AppThemeTest, GeneratedRolesFollowTheTonalSpotScheme)
{
    const ColorScheme light = AppTheme::lightTheme(0xFF007AFF).scheme;
    const ColorScheme dark = AppTheme::darkTheme(0xFF007AFF).scheme;
    // One red palette at different tones: 40 for the light error colour, 80 for the dark one, 90
    // for the container and 10 for the text on it. HctTest solves the same four colours from hue
    // 25 and chroma 84.
    EXPECT_EQ(light.error, 0xFFBA1A1Au);
    EXPECT_EQ(dark.error, 0xFFFFB4ABu);
    EXPECT_EQ(light.errorContainer, 0xFFFFDAD6u);
    EXPECT_EQ(light.onErrorContainer, 0xFF410002u);
    EXPECT_EQ(light.onError, 0xFFFFFFFFu);
    EXPECT_NE(light.tertiary, light.primary);
}

TEST(AppThemeTest, AnAccentChangeTouchesOnlyPrimarySecondaryAndTheirContainers)
{
    // Both brightnesses run through the same checks, with a blue and a green accent that differ in
    // nothing but the argument.
    for (bool dark : {false, true}) {
        const ThemeData blue = dark ? AppTheme::darkTheme(0xFF007AFF) : AppTheme::lightTheme(0xFF007AFF);
        const ThemeData green = dark ? AppTheme::darkTheme(0xFF34C759) : AppTheme::lightTheme(0xFF34C759);
        SCOPED_TRACE(dark);
        EXPECT_NE(blue.scheme.primary, green.scheme.primary);
        EXPECT_NE(blue.scheme.secondaryContainer, green.scheme.secondaryContainer);
        EXPECT_NE(blue.scheme.onPrimaryContainer, green.scheme.onPrimaryContainer);
        EXPECT_TRUE(sameExceptAccentRoles(blue.scheme, green.scheme));
        // Status colours are built from the scheme, so this also shows that they take nothing from
        // its accent roles.
        EXPECT_EQ(blue.statusColors, green.statusColors);
    }
}

TEST(AppThemeTest, DensityAndTextScale)
{
    struct Case
    {
        AppDensity density;
        double textScale;
        AppDensity expected;
        int visualDensity;
        double fontFactor;
    };
    // The rows at 1.29 and 1.3 mark the threshold of the text scale. From 1.3 on, compact turns
    // into standard with all its values, while comfort keeps its density and its spacing of 1 but
    // drops the font factor from 1.15 to 1.0.
    const Case cases[] = {
        {AppDensity::compact, 1.0, AppDensity::compact, -2, 0.9},
        {AppDensity::standard, 1.0, AppDensity::standard, 0, 1.0},
        {AppDensity::comfort, 1.29, AppDensity::comfort, 1, 1.15},
        {AppDensity::compact, 1.3, AppDensity::standard, 0, 1.0},
        {AppDensity::comfort, 1.3, AppDensity::comfort, 1, 1.0},
        {AppDensity::standard, 2.0, AppDensity::standard, 0, 1.0},
    };
    for (const Case& c : cases) {
        const ThemeData theme = AppTheme::applyDensity(AppTheme::lightTheme(0xFF007AFF), c.density, c.textScale);
        // The same density occurs in several rows, so the trace needs the text scale to tell them
        // apart.
        SCOPED_TRACE(toString(c.density).toStdString() + " " + std::to_string(c.textScale));
        EXPECT_EQ(theme.density, c.expected);
        EXPECT_EQ(theme.visualDensity, c.visualDensity);
        EXPECT_DOUBLE_EQ(theme.fontFactor, c.fontFactor);
    }
}

TEST(AppThemeTest, StatusColoursFallBackToTheLightOnesOfTheScheme)
{
    ThemeData dark = AppTheme::darkTheme(0xFF007AFF);
    EXPECT_EQ(AppTheme::statusColors(dark), StatusColorsExtension::dark(dark.scheme));
    dark.statusColors.reset();
    // The fallback uses the light variant even for a dark theme, but feeds it the dark scheme.
    EXPECT_EQ(AppTheme::statusColors(dark), StatusColorsExtension::light(dark.scheme));
}

TEST(AppThemeTest, LerpMovesEveryColourAndIgnoresAMissingExtension)
{
    const ThemeData light = AppTheme::lightTheme(0xFF007AFF);
    const ThemeData dark = AppTheme::darkTheme(0xFF007AFF);
    EXPECT_EQ(ThemeData::lerp(light, dark, 0.0).scheme.surface, light.scheme.surface);
    // At the end point the whole theme is compared, not a single colour.
    EXPECT_EQ(ThemeData::lerp(light, dark, 1.0), dark);
    const ThemeData half = ThemeData::lerp(light, dark, 0.5);
    EXPECT_EQ(half.scheme.surface, lerpArgb(light.scheme.surface, dark.scheme.surface, 0.5));
    // The extensions are blended along with the scheme, channel by channel like the other colours.
    EXPECT_EQ(half.eventColors->lateContainer,
              lerpArgb(light.eventColors->lateContainer, dark.eventColors->lateContainer, 0.5));
    // Brightness has no value in between; at the midpoint it already counts as dark.
    EXPECT_EQ(half.brightness(), Brightness::dark);

    const StatusColorsExtension status = *light.statusColors;
    // Without a counterpart there is nothing to move towards, so the extension comes back
    // unchanged whatever the position.
    EXPECT_EQ(status.lerp(std::nullopt, 0.5), status);
    EXPECT_EQ(light.seatingTileColors->lerp(std::nullopt, 0.7), *light.seatingTileColors);
}
