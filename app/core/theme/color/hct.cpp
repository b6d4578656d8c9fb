#include "app/core/theme/color/hct.h"

#include "app/core/theme/color/cam16.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace sorvantik {

namespace {

using Vec = std::array<double, 3>;

quint32 argbFromLinear(const Vec& linear)
{
    quint32 argb = 0xFF000000;
    for (int i = 0; i < 3; ++i) {
        const double channel = std::round(color_math::delinearized(std::clamp(linear[i], 0.0, 100.0)));
        argb |= quint32(std::clamp(int(channel), 0, 255)) << (16 - 8 * i);
    }
    return argb;
}

// Linear sRGB of CAM16 (J, chroma, hue) where J is chosen so that Y meets the target; none when
// no such J is found or the colour lies outside the gamut. Y grows with J near the answer, so a
// secant search from J ≈ L* converges in a few steps.
std::optional<Vec> linearAtY(double chroma, double hue, double targetY, double tone)
{
    const auto yAt = [&](double j) { return Cam16::toXyz(j, chroma, hue)[1]; };
    double j0 = std::max(tone, 1.0);
    double j1 = j0 * 1.02 + 0.1;
    double y0 = yAt(j0) - targetY;
    double y1 = yAt(j1) - targetY;
    for (int i = 0; i < 40 && std::abs(y1) > 1e-10; ++i) {
        if (y1 == y0 || !std::isfinite(y1)) {
            return std::nullopt;
        }
        double next = j1 - y1 * (j1 - j0) / (y1 - y0);
        if (next <= 0) {
            next = j1 / 2;
        }
        j0 = j1;
        y0 = y1;
        j1 = next;
        y1 = yAt(j1) - targetY;
    }
    if (!(std::abs(y1) <= 1e-7)) {
        return std::nullopt;
    }
    const Vec linear = color_math::linearRgbFromXyz(Cam16::toXyz(j1, chroma, hue));
    constexpr double slack = 1e-7;
    for (double channel : linear) {
        if (!(channel >= -slack && channel <= 100.0 + slack)) {
            return std::nullopt;
        }
    }
    return linear;
}

}  // namespace

Hct::Hct(quint32 argb)
    : m_argb(argb | 0xFF000000)
{
    const Vec linear{color_math::linearized(int((argb >> 16) & 0xFF)), color_math::linearized(int((argb >> 8) & 0xFF)),
                     color_math::linearized(int(argb & 0xFF))};
    const Vec xyz = color_math::xyzFromLinearRgb(linear);
    const Cam16 cam = Cam16::fromXyz(xyz);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = color_math::lstarFromY(xyz[1]);
}

Hct Hct::fromArgb(quint32 argb)
{
    return Hct(argb);
}

Hct Hct::from(double hue, double chroma, double tone)
{
    if (tone <= 0.0001) {
        return Hct(0xFF000000);
    }
    if (tone >= 99.9999) {
        return Hct(0xFFFFFFFF);
    }
    hue = std::fmod(hue, 360.0);
    if (hue < 0) {
        hue += 360.0;
    }
    const double y = color_math::yFromLstar(tone);
    const Vec grey{y, y, y};
    if (chroma < 0.0001) {
        return Hct(argbFromLinear(grey));
    }
    if (auto exact = linearAtY(chroma, hue, y, tone)) {
        return Hct(argbFromLinear(*exact));
    }
    // Out of gamut: the largest chroma of this hue and tone that still displays. Grey always does.
    Vec best = grey;
    double low = 0;
    double high = chroma;
    for (int i = 0; i < 32 && high - low > 1e-6; ++i) {
        const double mid = (low + high) / 2;
        if (auto found = linearAtY(mid, hue, y, tone)) {
            best = *found;
            low = mid;
        } else {
            high = mid;
        }
    }
    return Hct(argbFromLinear(best));
}

}  // namespace sorvantik
