/*
 * Works out the layout's measures from the window's size and never returns a negative height
 * offset.
 */
#include "app/core/presentation/app_shell_layout.h"

#include "app/core/utils/responsive.h"

#include <algorithm>

namespace sorvantik {

bool AppShellLayout::compact(qreal windowWidth)
{
    return windowSizeClassOf(windowWidth) == WindowSizeClass::compact;
}

qreal AppShellLayout::contentWidth(qreal windowWidth)
{
    // A width of 1000 leaves 1000 − 96 − 36 = 868.
    return compact(windowWidth) ? windowWidth : std::max<qreal>(0, windowWidth - kRailWidth - 3 * kMargin);
}

qreal AppShellLayout::groupTop(qreal freeHeight)
{
    // The alignment −0.85 becomes the fraction 0.075: 400 free gives 30.
    return std::max<qreal>(0, freeHeight) * (1 + kGroupAlignment) / 2;
}

}  // namespace sorvantik
