/*
 * Pins the limits at which a window's size changes its width class, its density or its standing as
 * a phone, and the fallback for a share anchor. The tables hold values on both sides of a limit,
 * so 599.9 and 600 must fall into different classes.
 */
#include "app/core/utils/responsive.h"

#include <gtest/gtest.h>

using namespace sorvantik;

TEST(ResponsiveTest, WidthClassesSwitchAtTheBreakpoints)
{
    const std::pair<double, WindowSizeClass> cases[] = {
        {0, WindowSizeClass::compact},    {599.9, WindowSizeClass::compact}, {600, WindowSizeClass::medium},
        {839.9, WindowSizeClass::medium}, {840, WindowSizeClass::expanded},  {1199.9, WindowSizeClass::expanded},
        {1200, WindowSizeClass::large},   {3000, WindowSizeClass::large},
    };
    for (const auto& [width, expected] : cases) {
        EXPECT_EQ(windowSizeClassOf(width), expected) << width;
    }
}

TEST(ResponsiveTest, WindowSizeChoosesTheDensity)
{
    struct Case
    {
        double width, height;
        AppDensity expected;
    };
    // Both sides count: 1300x749 is compact for its height despite the wide window, and 1200x999
    // stays standard, as comfort needs 1200 by 1000.
    const Case cases[] = {
        {799, 900, AppDensity::compact},   {799, 1200, AppDensity::compact},   {1300, 749, AppDensity::compact},
        {800, 750, AppDensity::standard},  {1199, 1100, AppDensity::standard}, {1300, 990, AppDensity::standard},
        {1200, 999, AppDensity::standard}, {1200, 1000, AppDensity::comfort},  {1300, 1000, AppDensity::comfort},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(appDensityFor(c.width, c.height), c.expected) << c.width << "x" << c.height;
    }
}

TEST(ResponsiveTest, PhoneByTheShorterSide)
{
    EXPECT_TRUE(isPhoneWindow(700, 500));
    EXPECT_TRUE(isPhoneWindow(500, 900));
    EXPECT_FALSE(isPhoneWindow(600, 600));
    EXPECT_FALSE(isPhoneWindow(1300, 1000));
}

TEST(ResponsiveTest, ShareAnchorFallsBackToTheWindowCentre)
{
    EXPECT_EQ(shareAnchorRect(QRectF(10, 20, 30, 40), QSizeF(800, 600)), QRectF(10, 20, 30, 40));
    // A rectangle of zero width is no usable anchor. The fallback is 1x1 around the centre: 800 /
    // 2 - 0.5 = 399.5 and 600 / 2 - 0.5 = 299.5.
    EXPECT_EQ(shareAnchorRect(QRectF(10, 20, 0, 40), QSizeF(800, 600)), QRectF(399.5, 299.5, 1, 1));
    EXPECT_EQ(shareAnchorRect(QRectF(), QSizeF(800, 600)), QRectF(399.5, 299.5, 1, 1));
}
