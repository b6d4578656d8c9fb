#pragma once

#include "material_icon_table.h"

#include <QString>

#include <string_view>

namespace sorvantik {

// The code point of a Material Icons glyph by its name. Evaluated while compiling: a name the
// font does not have stops the build.
consteval char32_t materialIcon(std::string_view name)
{
    for (const material_icons::Entry& entry : material_icons::table) {
        if (entry.name == name) {
            return entry.codePoint;
        }
    }
    throw "unknown Material Icons name";
}

// The text that shows the glyph in the family "Material Icons".
inline QString iconText(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

inline constexpr std::string_view iconFontFamily = "Material Icons";

}  // namespace sorvantik
