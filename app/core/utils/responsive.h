#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace sorvantik {

// Width classes, from narrow to wide: below 600, below 840, below 1200, from 1200.
enum class WindowSizeClass { compact, medium, expanded, large };
// Densities, from dense to roomy.
enum class AppDensity { compact, standard, comfort };

QString toString(WindowSizeClass sizeClass);
QString toString(AppDensity density);

WindowSizeClass windowSizeClassOf(double width);
// Compact below 800 × 750 logical pixels (either side), comfort from 1200 × 1000, else standard.
AppDensity appDensityFor(double width, double height);
// A phone-sized window: its shorter side is below 600.
bool isPhoneWindow(double width, double height);
// Where a share or print sheet opens from: the component's rectangle in window coordinates once
// it has a size, else a 1 × 1 rectangle in the window's centre.
QRectF shareAnchorRect(const QRectF& componentInWindow, const QSizeF& windowSize);

}  // namespace sorvantik
