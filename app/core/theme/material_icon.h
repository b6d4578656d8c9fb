#pragma once

#include "material_icon_table.h"

#include <QString>

#include <algorithm>
#include <cstddef>

#include <string_view>

namespace sorvantik {

namespace material_icons {

// A glyph's name as a template argument.
template<std::size_t N>
struct Name
{
    constexpr Name(const char (&text)[N]) { std::copy_n(text, N, chars); }
    constexpr std::string_view view() const { return {chars, N - 1}; }
    char chars[N]{};
};

constexpr char32_t find(std::string_view name)
{
    for (const Entry& entry : table) {
        if (entry.name == name) {
            return entry.codePoint;
        }
    }
    throw "unknown Material Icons name";
}

}  // namespace material_icons

// The code point of a Material Icons glyph by its name, found while compiling: a name the font does
// not have stops the build. A template argument rather than an immediate call: clang destroys the
// temporaries of a function-local static's initializer again on every later call when that
// initializer holds an immediate call.
template<material_icons::Name name>
constexpr char32_t materialIcon()
{
    constexpr char32_t codePoint = material_icons::find(name.view());
    return codePoint;
}

// The text that shows the glyph in the family "Material Icons".
inline QString iconText(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

inline constexpr std::string_view iconFontFamily = "Material Icons";

}  // namespace sorvantik
