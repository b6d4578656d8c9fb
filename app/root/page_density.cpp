/*
 * Chooses a density from the window size and pairs it with a font factor, which the text scale can
 * override.
 */
#include "app/root/page_density.h"

namespace sorvantik {

QString toString(AppDensity density)
{
    switch (density) {
    case AppDensity::compact: return QStringLiteral("compact");
    case AppDensity::standard: return QStringLiteral("standard");
    case AppDensity::comfort: return QStringLiteral("comfort");
    }
    return {};
}

AppDensity appDensityFor(double width, double height)
{
    // One short side is enough for compact, while comfort needs both: 1300 × 700 is compact, 1300
    // × 900 standard.
    if (width < 800 || height < 750) {
        return AppDensity::compact;
    }
    if (width >= 1200 && height >= 1000) {
        return AppDensity::comfort;
    }
    return AppDensity::standard;
}

PageDensity applyDensity(AppDensity density, double textScaleFactor)
{
    // At 1.3, comfort stays comfort but gets factor 1.0 instead of 1.15.
    if (textScaleFactor >= 1.3) {
        return {density == AppDensity::compact ? AppDensity::standard : density, 1.0};
    }
    switch (density) {
    case AppDensity::compact: return {density, 0.9};
    case AppDensity::standard: return {density, 1.0};
    case AppDensity::comfort: return {density, 1.15};
    }
    return {};
}

}  // namespace sorvantik
