/*
 * Converts colours between XYZ and the CAM16 hue, chroma and lightness, and supplies the sRGB and
 * L* conversions around it. The forward path multiplies by the cone matrix, adapts to the white
 * point, compresses, and reads hue and strength from the opponent signals; the reverse path undoes
 * these steps in opposite order. Both need the same viewing conditions for a round trip to hold.
 * Linear RGB, XYZ and L* all use a scale on which white has the value 100 for Y.
 */
#include "app/core/theme/color/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sorvantik {

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

// The middle row sums to 1, so linear white (100, 100, 100) has a Y of 100. The input must be
// linear, not gamma-encoded.
constexpr Mat srgbToXyz{
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
// The CAM16 cone response matrix (M16) of Li et al. (2017).
constexpr Mat xyzToCone{
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};

Vec times(const Mat& m, const Vec& v)
{
    Vec r{};
    for (int i = 0; i < 3; ++i) {
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    }
    return r;
}

// Adjugate divided by the determinant, which must not be zero. Deriving the reverse matrices this
// way keeps them matched to the forward ones if a coefficient changes.
Mat inverse(const Mat& m)
{
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return Mat{{{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
                {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
                {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}}};
}

const Mat& xyzToSrgb()
{
    static const Mat m = inverse(srgbToXyz);
    return m;
}

const Mat& coneToXyz()
{
    static const Mat m = inverse(xyzToCone);
    return m;
}

// The limit between the linear and the cube root part of L*. Both parts give L* 8 there, as
// 216/24389 * 24389/27 = 8.
constexpr double labEpsilon = 216.0 / 24389.0;
constexpr double labKappa = 24389.0 / 27.0;
constexpr double pi = std::numbers::pi;

// The post-adaptation compression of one cone response, and its inverse.
double compress(double adapted, double fl)
{
    const double f = std::pow(fl * std::abs(adapted) / 100.0, 0.42);
    return std::copysign(400.0 * f / (f + 27.13), adapted);
}

double decompress(double compressed, double fl)
{
    // Solves the compression for its input. Compressed magnitudes stay below 400; above that the
    // quotient turns negative, and the maximum with 0 spares the power function a negative base,
    // which would give NaN.
    const double magnitude = std::abs(compressed);
    const double base = std::max(0.0, 27.13 * magnitude / (400.0 - magnitude));
    return std::copysign(100.0 / fl * std::pow(base, 1.0 / 0.42), compressed);
}

double eccentricity(double hueDegrees)
{
    // Ranges from 0.7 to 1.2 depending on the hue.
    return 0.25 * (std::cos(hueDegrees * pi / 180.0 + 2.0) + 3.8);
}

ViewingConditions makeStandard()
{
    ViewingConditions vc;
    const Vec white = times(srgbToXyz, Vec{100, 100, 100});
    // L* 50 is a Y of about 18.4, which makes this about 11.7.
    vc.adaptingLuminance = 200.0 / pi * color_math::yFromLstar(50.0) / 100.0;
    const double backgroundY = color_math::yFromLstar(50.0);
    const double la = vc.adaptingLuminance;

    // Average surround.
    vc.surroundFactor = 1.0;
    vc.surroundExponent = 0.69;
    vc.chromaticInduction = 1.0;

    // How far the eye adapts to the white point: about 0.845 for this luminance.
    const double degree = std::clamp(vc.surroundFactor * (1.0 - (1.0 / 3.6) * std::exp((-la - 42.0) / 92.0)), 0.0, 1.0);
    const Vec whiteCone = times(xyzToCone, white);
    for (int i = 0; i < 3; ++i) {
        // A degree of 1 would scale each cone response of white to white's Y; a degree of 0 would
        // leave the factor at 1.
        vc.discount[i] = degree * (white[1] / whiteCone[i]) + 1.0 - degree;
    }

    const double k = 1.0 / (5.0 * la + 1.0);
    const double k4 = k * k * k * k;
    vc.lumAdaptation = k4 * la + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * la);

    vc.backgroundYRatio = backgroundY / white[1];
    vc.zExponent = 1.48 + std::sqrt(vc.backgroundYRatio);
    vc.backgroundInduction = 0.725 / std::pow(vc.backgroundYRatio, 0.2);
    vc.chromaScale = std::pow(1.64 - std::pow(0.29, vc.backgroundYRatio), 0.73);

    // Comes last because it needs the discount, the luminance adaptation and the background
    // induction. It is the same achromatic sum that fromXyz forms, so white itself gets lightness
    // 100.
    Vec whiteCompressed{};
    for (int i = 0; i < 3; ++i) {
        whiteCompressed[i] = compress(vc.discount[i] * whiteCone[i], vc.lumAdaptation);
    }
    vc.achromaticWhite =
        (2.0 * whiteCompressed[0] + whiteCompressed[1] + 0.05 * whiteCompressed[2]) * vc.backgroundInduction;
    return vc;
}

}  // namespace

const ViewingConditions& ViewingConditions::standard()
{
    static const ViewingConditions vc = makeStandard();
    return vc;
}

Cam16 Cam16::fromXyz(const Vec& xyz, const ViewingConditions& vc)
{
    const Vec cone = times(xyzToCone, xyz);
    Vec c{};
    for (int i = 0; i < 3; ++i) {
        c[i] = compress(vc.discount[i] * cone[i], vc.lumAdaptation);
    }
    // Two opponent signals, a for red against green and b for yellow against blue. For equal
    // responses both are zero, which means grey.
    const double a = (11.0 * c[0] - 12.0 * c[1] + c[2]) / 11.0;
    const double b = (c[0] + c[1] - 2.0 * c[2]) / 9.0;
    const double u = (20.0 * c[0] + 20.0 * c[1] + 21.0 * c[2]) / 20.0;
    const double p2 = (40.0 * c[0] + 20.0 * c[1] + c[2]) / 20.0;

    // The arc tangent yields -180 to 180 degrees; -30 becomes 330.
    double hue = std::atan2(b, a) * 180.0 / pi;
    if (hue < 0) {
        hue += 360.0;
    } else if (hue >= 360.0) {
        hue -= 360.0;
    }
    const double achromatic = p2 * vc.backgroundInduction;
    // The maximum with 0 keeps a slightly negative achromatic signal from turning into NaN.
    const double lightness =
        100.0 * std::pow(std::max(0.0, achromatic / vc.achromaticWhite), vc.surroundExponent * vc.zExponent);

    // The added 0.305 keeps the divisor above zero for black, where u is 0 and t comes out as 0.
    const double t = 50000.0 / 13.0 * eccentricity(hue) * vc.chromaticInduction * vc.backgroundInduction
                     * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * vc.chromaScale;
    // Chroma shrinks with the root of the lightness: at lightness 25 it is half of alpha.
    return Cam16{hue, alpha * std::sqrt(lightness / 100.0), lightness};
}

Vec Cam16::toXyz(double lightness, double chroma, double hue, const ViewingConditions& vc)
{
    // Avoids dividing by zero for black. A zero alpha makes t, gamma, a and b zero too, which
    // leaves a pure grey of the given lightness.
    const double alpha = (chroma == 0.0 || lightness == 0.0) ? 0.0 : chroma / std::sqrt(lightness / 100.0);
    const double t = std::pow(alpha / vc.chromaScale, 1.0 / 0.9);
    const double hueRad = hue * pi / 180.0;
    const double achromatic =
        vc.achromaticWhite * std::pow(lightness / 100.0, 1.0 / vc.surroundExponent / vc.zExponent);
    const double p1 = eccentricity(hue) * (50000.0 / 13.0) * vc.chromaticInduction * vc.backgroundInduction;
    const double p2 = achromatic / vc.backgroundInduction;
    const double sinH = std::sin(hueRad);
    const double cosH = std::cos(hueRad);
    // The divisor used for t in fromXyz itself depends on a and b, so the equation is solved for
    // their common length gamma, with the hue giving the direction.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * cosH + 108.0 * t * sinH);
    const double a = gamma * cosH;
    const double b = gamma * sinH;
    // Solves the sums for p2, a and b for the three compressed responses. For grey all three are
    // p2 * 460/1403.
    const Vec compressed{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                         (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec cone{};
    for (int i = 0; i < 3; ++i) {
        // The compression is undone before the discount, the reverse of fromXyz.
        cone[i] = decompress(compressed[i], vc.lumAdaptation) / vc.discount[i];
    }
    return times(coneToXyz(), cone);
}

namespace color_math {

double linearized(int channel8)
{
    const double v = channel8 / 255.0;
    // Channel 10 (0.0392) still takes the linear part near black, channel 11 (0.0431) the power
    // curve; 255 gives 100.
    return 100.0 * (v <= 0.040449936 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
}

double delinearized(double linear)
{
    const double v = linear / 100.0;
    // Negative input stays in the linear part and so never reaches the power function. The result
    // is neither rounded nor clamped, so colours outside sRGB give values below 0 or above 255.
    const double encoded = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return encoded * 255.0;
}

Vec xyzFromLinearRgb(const Vec& linear)
{
    return times(srgbToXyz, linear);
}

Vec linearRgbFromXyz(const Vec& xyz)
{
    return times(xyzToSrgb(), xyz);
}

double lstarFromY(double y)
{
    const double ratio = y / 100.0;
    const double f = ratio > labEpsilon ? std::cbrt(ratio) : (labKappa * ratio + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

double yFromLstar(double lstar)
{
    const double f = (lstar + 16.0) / 116.0;
    const double cube = f * f * f;
    // Tests the cube against the same limit as lstarFromY, so both directions switch at L* 8. L* 0
    // gives f = 16/116 and, through the linear part, exactly the Y of black, 0.
    return 100.0 * (cube > labEpsilon ? cube : (116.0 * f - 16.0) / labKappa);
}

}  // namespace color_math

}  // namespace sorvantik
