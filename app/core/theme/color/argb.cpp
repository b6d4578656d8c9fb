/*
 * Packs, unpacks and mixes 32-bit colours, computing in floating point and rounding once per
 * channel at the end.
 */
#include "app/core/theme/color/argb.h"

#include <algorithm>
#include <cmath>

namespace sorvantik {

namespace {

int channel(Argb color, int shift)
{
    return int((color >> shift) & 0xFF);
}

Argb fromChannels(double a, double r, double g, double b)
{
    // Clamping keeps an overshooting value, such as 300 from a t above 1, from spilling into the
    // neighbouring channel.
    const auto byte = [](double v) { return Argb(std::clamp(int(std::lround(v)), 0, 255)); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

}  // namespace

Argb withOpacity(Argb color, double opacity)
{
    // Replaces the existing alpha instead of multiplying it: 0.06 gives 15.3, stored as 15.
    const Argb alpha = Argb(std::clamp(int(std::lround(opacity * 255.0)), 0, 255));
    return (color & 0x00FFFFFF) | (alpha << 24);
}

Argb blendOver(Argb color, Argb ground)
{
    const double alpha = channel(color, 24) / 255.0;
    const auto mix = [&](int shift) { return channel(color, shift) * alpha + channel(ground, shift) * (1.0 - alpha); };
    return fromChannels(255, mix(16), mix(8), mix(0));
}

Argb lerpArgb(Argb from, Argb to, double t)
{
    // Colour channels are mixed without weighting them by alpha.
    const auto mix = [&](int shift) { return channel(from, shift) + (channel(to, shift) - channel(from, shift)) * t; };
    return fromChannels(mix(24), mix(16), mix(8), mix(0));
}

}  // namespace sorvantik
