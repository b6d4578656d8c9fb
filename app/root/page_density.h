#pragma once

#include <QString>

namespace sorvantik {

enum class AppDensity { compact, standard, comfort };

QString toString(AppDensity density);

// Compact below 800 × 750 logical pixels (either side), comfort from 1200 × 1000, else standard.
AppDensity appDensityFor(double width, double height);

// The density a page is laid out with and the factor its fonts get. The teacher's own text
// scaling of 1.3 or more already makes text large: compact then turns standard and fonts keep
// their size.
struct PageDensity
{
    AppDensity density = AppDensity::standard;
    double fontFactor = 1.0;
};
PageDensity applyDensity(AppDensity density, double textScaleFactor);

}  // namespace sorvantik
