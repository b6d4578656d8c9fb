/*
 * Checks the colours, borders and shadows that the design system derives from an accent, a class
 * hue or a whole scheme, and the ARGB helpers used along the way. Schemes come from AppTheme, so a
 * change to a theme role can show up here too. Some expectations are literal colours; others are
 * worked out in the test with Hct or the ARGB helpers and therefore follow those.
 */
#include "app/core/theme/app_design_system.h"
#include "app/core/theme/app_theme.h"
#include "app/core/theme/color/hct.h"

#include <gtest/gtest.h>

using namespace sorvantik;

TEST(AppDesignSystemTest, ClassColoursTakeTheBandValuesForYellowHues)
{
    struct Case
    {
        int hue;
        Brightness brightness;
        double chroma, tone;
    };
    // Hues 70 and 125 are the inclusive edges of the yellow band, 69 and 126 the first ones
    // outside. Hue 250 stands for the rest of the circle.
    const Case cases[] = {
        {69, Brightness::light, 48, 58},  {70, Brightness::light, 64, 70}, {125, Brightness::light, 64, 70},
        {126, Brightness::light, 48, 58}, {69, Brightness::dark, 44, 70},  {70, Brightness::dark, 56, 78},
        {125, Brightness::dark, 56, 78},  {126, Brightness::dark, 44, 70}, {250, Brightness::light, 48, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hue);
        EXPECT_EQ(AppDesignSystem::classColorForHue(c.hue, c.brightness), Hct::from(c.hue, c.chroma, c.tone).toArgb());
    }
    EXPECT_EQ(AppDesignSystem::classColorForHue(-30, Brightness::light),
              AppDesignSystem::classColorForHue(330, Brightness::light));
    // -290 + 360 = 70 lands on the lower edge of the band, so the hue has to be wrapped before the
    // band is chosen.
    EXPECT_EQ(AppDesignSystem::classColorForHue(-290, Brightness::dark),
              AppDesignSystem::classColorForHue(70, Brightness::dark));
}

TEST(AppDesignSystemTest, AClassWithoutHueTakesThePrimaryColour)
{
    const ColorScheme scheme = AppTheme::lightTheme(0xFF34C759).scheme;
    EXPECT_EQ(AppDesignSystem::classAccent(scheme, Brightness::light, std::nullopt), scheme.primary);
    EXPECT_EQ(AppDesignSystem::classAccent(scheme, Brightness::light, 200),
              AppDesignSystem::classColorForHue(200, Brightness::light));
}

TEST(AppDesignSystemTest, AccentClampLowersChromaOnlyAndAlwaysSetsTheTone)
{
    struct Case
    {
        quint32 accent;
        bool grey;
    };
    const Case cases[] = {{0xFF808080, true}, {0xFF7A7D80, true}, {0xFFFF0000, false}, {0xFF007AFF, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accent);
        const Hct light = Hct::fromArgb(AppDesignSystem::accentLight(c.accent));
        const Hct dark = Hct::fromArgb(AppDesignSystem::accentDark(c.accent));
        // Half a tone of tolerance, because a colour with eight bits per channel rarely hits a
        // tone exactly.
        EXPECT_NEAR(light.tone(), 55, 0.5);
        EXPECT_NEAR(dark.tone(), 64, 0.5);
        // The greys start below the chroma limits of 50 and 46 and must not be raised to them; the
        // strong colours start above and come down to the limit.
        if (c.grey) {
            EXPECT_LT(light.chroma(), Hct::fromArgb(c.accent).chroma() + 1.0);
            EXPECT_LT(dark.chroma(), 5.0);
        } else {
            EXPECT_NEAR(light.chroma(), 50, 1.0);
            EXPECT_NEAR(dark.chroma(), 46, 1.0);
        }
    }
}

TEST(AppDesignSystemTest, HairlineAndShadowNeverMeet)
{
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        const ColorScheme scheme = brightness == Brightness::light ? AppTheme::lightTheme(0xFF007AFF).scheme
                                                                   : AppTheme::darkTheme(0xFF007AFF).scheme;
        const bool hairline = AppDesignSystem::cardHairline(scheme).width > 0;
        const bool shadow = AppDesignSystem::getShadow(brightness).has_value();
        // Comparing the two flags for inequality demands exactly one of them: neither both nor
        // none passes.
        EXPECT_NE(hairline, shadow);
        EXPECT_EQ(shadow, brightness == Brightness::light);
    }
    const BorderDecoration dark = AppDesignSystem::cardHairline(AppTheme::darkTheme(0xFF007AFF).scheme);
    EXPECT_DOUBLE_EQ(dark.width, 0.5);
    EXPECT_EQ(dark.color, 0xFF38383Au);
    EXPECT_EQ(AppDesignSystem::lightModeShadow().color, 0x0D000000u);
}

TEST(AppDesignSystemTest, TokensOfTheScheme)
{
    const ColorScheme light = AppTheme::lightTheme(0xFF007AFF).scheme;
    const ColorScheme dark = AppTheme::darkTheme(0xFF007AFF).scheme;
    EXPECT_EQ(AppDesignSystem::menuBandColor(light), 0xFFF0ECE6u);
    EXPECT_EQ(AppDesignSystem::menuBandColor(dark), 0xFF34343Au);
    EXPECT_EQ(AppDesignSystem::shellGround(light), 0xFFFAF7F2u);
    EXPECT_EQ(AppDesignSystem::shellGround(dark), 0xFF0E0E0Eu);
    EXPECT_EQ(AppDesignSystem::contour(light), 0x4D8E8E93u);
    EXPECT_EQ(AppDesignSystem::hoverTint(light), 0x0F1C1C1Eu);
    EXPECT_EQ(AppDesignSystem::focusWash(light), withOpacity(light.primary, 0.28));
    EXPECT_EQ(AppDesignSystem::focusRing(light, 0).radius, 0);
    EXPECT_EQ(AppDesignSystem::focusRing(light, 8).width, 2);
    // The expected tint is opaque, 12 percent of the primary colour already mixed into the given
    // ground.
    EXPECT_EQ(AppDesignSystem::holidayTint(light, 0xFFFFFFFF), blendOver(withOpacity(light.primary, 0.12), 0xFFFFFFFF));
}

TEST(ArgbTest, OpacityBlendAndLerp)
{
    // 0.5 * 255 = 127.5 rounds up to 128, which is 0x80.
    EXPECT_EQ(withOpacity(0xFF102030, 0.5), 0x80102030u);
    // Alpha 0x80 is 128/255, so red keeps 128 (0x80) and the blue below keeps 127 (0x7F).
    EXPECT_EQ(blendOver(0x80FF0000, 0xFF0000FF), 0xFF80007Fu);
    EXPECT_EQ(blendOver(0x00FF0000, 0xFF123456), 0xFF123456u);
    EXPECT_EQ(lerpArgb(0xFF000000, 0xFFFFFFFF, 0.5), 0xFF808080u);
    EXPECT_EQ(lerpArgb(0xFF000000, 0xFFFFFFFF, 1.0), 0xFFFFFFFFu);
}
