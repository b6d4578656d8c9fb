#pragma once

#include "app/core/router/route_args.h"

#include <QString>

#include <span>

namespace sorvantik {

// One work area of the main navigation: the screen name its feature registers its page under
// (Router::registerPage), its label and the Material Icons glyph of its destination.
struct WorkArea
{
    QString screen;
    QString label;
    char32_t icon;
};

// The work areas in their fixed order; an area's index is its tab, whichever areas are registered.
std::span<const WorkArea> workAreas();

// The tab of a MainTab.
int tabIndex(MainTab tab);

}  // namespace sorvantik
