/*
 * Checks in two tables how a window size gives a density, and how text scaling then changes that
 * density and its font factor, with rows on either side of the limits.
 */
#include "app/root/page_density.h"

#include <gtest/gtest.h>

using namespace sorvantik;

TEST(PageDensityTest, WindowSizeChoosesTheDensity)
{
    struct Case
    {
        double width, height;
        AppDensity expected;
    };
    // Width and height must both reach a limit: 1300 by 749 stays compact despite its width, and
    // 1200 by 999 misses comfort by one unit of height.
    const Case cases[] = {
        {799, 900, AppDensity::compact},   {1300, 749, AppDensity::compact}, {800, 750, AppDensity::standard},
        {1199, 1100, AppDensity::standard}, {1200, 999, AppDensity::standard}, {1200, 1000, AppDensity::comfort},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(appDensityFor(c.width, c.height), c.expected) << c.width << "x" << c.height;
    }
}

TEST(PageDensityTest, LargeTextTurnsCompactIntoStandardAndKeepsTheFontSize)
{
    struct Case
    {
        AppDensity density;
        double textScale;
        AppDensity expected;
        double fontFactor;
    };
    // From 1.3 on the factor is 1.0: comfort keeps its density but loses its 1.15, which still
    // holds at 1.29.
    const Case cases[] = {
        {AppDensity::compact, 1.0, AppDensity::compact, 0.9},   {AppDensity::standard, 1.0, AppDensity::standard, 1.0},
        {AppDensity::comfort, 1.29, AppDensity::comfort, 1.15}, {AppDensity::compact, 1.3, AppDensity::standard, 1.0},
        {AppDensity::comfort, 1.5, AppDensity::comfort, 1.0},
    };
    for (const Case& c : cases) {
        const PageDensity page = applyDensity(c.density, c.textScale);
        EXPECT_EQ(page.density, c.expected) << toString(c.density).toStdString() << " " << c.textScale;
        EXPECT_DOUBLE_EQ(page.fontFactor, c.fontFactor);
    }
}
