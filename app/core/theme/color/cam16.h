#pragma once

#include <array>

namespace sorvantik {

// The viewing conditions of the app's colours: sRGB on a D65 display, adapting luminance
// 200/π · Y(L* 50) / 100, a mid-grey background (L* 50), average surround, illuminant not
// discounted. Everything the CAM16 model derives from them is computed once.
struct ViewingConditions
{
    double adaptingLuminance = 0;
    double backgroundYRatio = 0;       // n = Yb / Yw
    double surroundFactor = 0;         // F
    double surroundExponent = 0;       // c
    double chromaticInduction = 0;     // Nc
    double backgroundInduction = 0;    // Nbb = Ncb
    double lumAdaptation = 0;          // FL
    double zExponent = 0;              // z
    double achromaticWhite = 0;        // Aw
    std::array<double, 3> discount{};  // D-weighted per-channel gain
    double chromaScale = 0;            // (1.64 − 0.29^n)^0.73

    static const ViewingConditions& standard();
};

// A colour in CAM16 as far as the app needs it: lightness J, chroma C and hue h (degrees).
struct Cam16
{
    double hue = 0;
    double chroma = 0;
    double lightness = 0;

    // From CIE XYZ (Y of white = 100).
    static Cam16 fromXyz(const std::array<double, 3>& xyz, const ViewingConditions& vc = ViewingConditions::standard());
    // Back to CIE XYZ from J, C and h; values may leave the sRGB gamut.
    static std::array<double, 3> toXyz(double lightness, double chroma, double hue,
                                       const ViewingConditions& vc = ViewingConditions::standard());
};

namespace color_math {

double linearized(int channel8);     // sRGB 0–255 → linear 0–100
double delinearized(double linear);  // linear 0–100 → sRGB 0–255 (unrounded)
std::array<double, 3> xyzFromLinearRgb(const std::array<double, 3>& linear);
std::array<double, 3> linearRgbFromXyz(const std::array<double, 3>& xyz);
double lstarFromY(double y);  // Y 0–100 → L* 0–100
double yFromLstar(double lstar);

}  // namespace color_math

}  // namespace sorvantik
