/*
 * Sorts window and content sizes into classes by fixed limits, names those classes as strings, and
 * picks the rectangle a share sheet opens from.
 */
#include "app/core/utils/responsive.h"

#include <algorithm>

namespace sorvantik {

QString toString(WindowSizeClass sizeClass)
{
    switch (sizeClass) {
    case WindowSizeClass::compact:
        return QStringLiteral("compact");
    case WindowSizeClass::medium:
        return QStringLiteral("medium");
    case WindowSizeClass::expanded:
        return QStringLiteral("expanded");
    case WindowSizeClass::large:
        return QStringLiteral("large");
    }
    // Reached only by a value outside the enum, which gives an empty string.
    return {};
}

QString toString(AppDensity density)
{
    switch (density) {
    case AppDensity::compact:
        return QStringLiteral("compact");
    case AppDensity::standard:
        return QStringLiteral("standard");
    case AppDensity::comfort:
        return QStringLiteral("comfort");
    }
    return {};
}

WindowSizeClass windowSizeClassOf(double width)
{
    // Each limit belongs to the wider class: 599.5 is compact, 600 is medium and 1200 is large.
    if (width < 600) {
        return WindowSizeClass::compact;
    }
    if (width < 840) {
        return WindowSizeClass::medium;
    }
    if (width < 1200) {
        return WindowSizeClass::expanded;
    }
    return WindowSizeClass::large;
}

AppDensity appDensityFor(double width, double height)
{
    // One short side is enough for compact, so 1300 × 740 is compact while 1300 × 900 is standard.
    if (width < 800 || height < 750) {
        return AppDensity::compact;
    }
    if (width >= 1200 && height >= 1000) {
        return AppDensity::comfort;
    }
    return AppDensity::standard;
}

bool isPhoneWindow(double width, double height)
{
    // Turning the window changes nothing: 700 × 500 and 500 × 700 are both phones, though 700
    // alone is a medium width.
    return std::min(width, height) < 600;
}

QRectF shareAnchorRect(const QRectF& componentInWindow, const QSizeF& windowSize)
{
    if (componentInWindow.width() > 0 && componentInWindow.height() > 0) {
        return componentInWindow;
    }
    // Half a unit is taken off so the centre of the rectangle is the window's: 800 × 600 gives
    // 399.5, 299.5.
    return {windowSize.width() / 2 - 0.5, windowSize.height() / 2 - 0.5, 1, 1};
}

}  // namespace sorvantik
