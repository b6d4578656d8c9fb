#pragma once

#include <QColor>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <string_view>

namespace sorvantik {

// Colours of the design system: 32-bit 0xAARRGGBB.
using Argb = quint32;

// The colour with its alpha channel set to the opacity (0 to 1).
Argb withOpacity(Argb color, double opacity);
// Source-over composition of the colour (with its own alpha) onto the opaque ground; opaque.
Argb blendOver(Argb color, Argb ground);
// Channel by channel, alpha included.
Argb lerpArgb(Argb from, Argb to, double t);

// One named colour of a colour set (scheme or theme extension), as QML reads it.
template<typename Set>
struct ColorField
{
    std::string_view name;
    Argb Set::*member;
};

// Every named colour of `to` interpolated from `from`; other members come from `to`.
template<typename Set, std::size_t N>
Set lerpColorSet(const Set& from, const Set& to, double t, const std::array<ColorField<Set>, N>& fields)
{
    Set result = to;
    for (const ColorField<Set>& field : fields) {
        result.*field.member = lerpArgb(from.*field.member, to.*field.member, t);
    }
    return result;
}

inline QColor toQColor(Argb argb)
{
    return QColor::fromRgba(argb);
}

}  // namespace sorvantik
