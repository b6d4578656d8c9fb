/*
 * Checks the Hct type in both directions: measuring an ARGB colour, and finding a displayable
 * colour for a wanted hue, chroma and tone. Fixed figures anchor the model, while round trips and
 * requests beyond sRGB check how the solver behaves between them. Two helpers supply the
 * tolerances, one for colour channels and one for angles.
 */
#include "app/core/theme/color/hct.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace sorvantik;

namespace {

// The largest difference among red, green and blue, with alpha ignored: 0x102030 against 0x112530
// gives 5.
int channelDistance(quint32 a, quint32 b)
{
    int worst = 0;
    for (int shift : {16, 8, 0}) {
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    }
    return worst;
}

// Takes the shorter way round the circle: 350 and 10 are 20 apart, not 340.
double hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

}  // namespace

// Figures of the CAM16 model under the app's viewing conditions, tone as CIE L*.
TEST(HctTest, MeasuresHueChromaAndToneOfSrgbColours)
{
    struct Case
    {
        quint32 argb;
        double hue, chroma, tone;
        bool checkHue;
    };
    // For the grey, 0.0 is no expected hue; its flag keeps the hue out of the comparison.
    const Case cases[] = {
        {0xFFFF0000, 27.408, 113.358, 53.233, true}, {0xFF00FF00, 142.139, 108.410, 87.737, true},
        {0xFF0000FF, 282.788, 87.231, 32.302, true}, {0xFFFFFFFF, 209.492, 2.869, 100.0, true},
        {0xFF000000, 0.0, 0.0, 0.0, true},           {0xFF808080, 0.0, 1.896, 53.585, false},
    };
    for (const Case& c : cases) {
        const Hct hct = Hct::fromArgb(c.argb);
        SCOPED_TRACE(QString::number(c.argb, 16).toStdString());
        if (c.checkHue) {
            EXPECT_NEAR(hct.hue(), c.hue, 0.01);
        }
        EXPECT_NEAR(hct.chroma(), c.chroma, 0.01);
        EXPECT_NEAR(hct.tone(), c.tone, 0.01);
    }
}

TEST(HctTest, SolvesTonesOfTheErrorPalette)
{
    // Tones 0 and 100 have to give pure black and white in spite of the requested chroma of 84.
    const std::pair<double, quint32> cases[] = {
        {40, 0xFFBA1A1A}, {80, 0xFFFFB4AB}, {90, 0xFFFFDAD6}, {10, 0xFF410002}, {0, 0xFF000000}, {100, 0xFFFFFFFF},
    };
    for (const auto& [tone, expected] : cases) {
        EXPECT_EQ(Hct::from(25, 84, tone).toArgb(), expected) << "tone " << tone;
    }
}

TEST(HctTest, SrgbColoursRoundTripWithinOnePerChannel)
{
    // Steps of 17 include both ends, 0 and 255, and give 16 values per channel, 4096 colours in
    // all.
    for (int r = 0; r < 256; r += 17) {
        for (int g = 0; g < 256; g += 17) {
            for (int b = 0; b < 256; b += 17) {
                const quint32 argb = 0xFF000000u | quint32(r << 16) | quint32(g << 8) | quint32(b);
                const Hct hct = Hct::fromArgb(argb);
                const quint32 back = Hct::from(hct.hue(), hct.chroma(), hct.tone()).toArgb();
                ASSERT_LE(channelDistance(argb, back), 1) << std::hex << argb << " -> " << back;
            }
        }
    }
}

TEST(HctTest, OutOfGamutRequestKeepsHueAndToneAndLowersChroma)
{
    struct Case
    {
        double hue, chroma, tone;
    };
    const Case cases[] = {{25, 200, 50}, {120, 150, 90}, {282, 120, 20}, {200, 100, 70}, {330, 300, 40}};
    for (const Case& c : cases) {
        const Hct hct = Hct::from(c.hue, c.chroma, c.tone);
        SCOPED_TRACE(c.hue);
        EXPECT_LT(hct.chroma(), c.chroma);
        EXPECT_NEAR(hct.tone(), c.tone, 0.5);
        EXPECT_LT(hueDistance(hct.hue(), c.hue), 2.0);
        // Nothing more colourful of that hue and tone displays: a little more chroma leaves the gamut.
        const Hct more = Hct::from(c.hue, hct.chroma() + 3, c.tone);
        // If 60 was reached, asking for 63 must still stay below 61.5.
        EXPECT_LT(more.chroma(), hct.chroma() + 1.5);
    }
}

TEST(HctTest, HueWrapsAroundAndGreyStaysGrey)
{
    EXPECT_EQ(Hct::from(-30, 40, 50).toArgb(), Hct::from(330, 40, 50).toArgb());
    EXPECT_EQ(Hct::from(390, 40, 50).toArgb(), Hct::from(30, 40, 50).toArgb());
    // 53.585 is the tone measured for 0xFF808080 above, so chroma 0 at that tone has to lead back
    // to it.
    const quint32 grey = Hct::from(120, 0, 53.585).toArgb();
    EXPECT_LE(channelDistance(grey, 0xFF808080), 1);
}
