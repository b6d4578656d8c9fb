/*
 * Paints a paper texture: a plain ground, large soft blotches, then fine specks and a few larger
 * faint spots. The blotches are drawn and blurred on a small image and stretched over the ground;
 * the rest is drawn at full size on top. All positions, sizes and varying opacities come from one
 * random sequence that restarts with each paint, so the same size and ground give the same image.
 * Adding, removing or reordering a draw changes everything drawn after it.
 */
#include "app/core/theme/paper_grain_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace sorvantik {

namespace {

// Uniform numbers in [0, 1) from a generator seeded with 7 at the start of every paint.
class GrainRandom
{
public:
    // The engine yields at most 4294967295, so the quotient stays below 1. The standard fixes the
    // engine's sequence but not that of its distributions, hence the plain division.
    double next() { return double(m_engine()) / 4294967296.0; }

private:
    std::mt19937 m_engine{7};
};

// The blotches are blurred with sigma 90; on a copy this many times smaller the blur is cheap
// and the result, scaled back up smoothly, looks the same.
constexpr int blurScale = 8;
constexpr double blotchSigma = 90.0;

// One running-sum box pass over rows (or columns) of premultiplied pixels.
void boxPass(std::vector<uint32_t>& pixels, int width, int height, int radius, bool horizontal)
{
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<uint32_t> line(size_t(length), 0);
    // Odd, so the window is centred on its pixel: radius 11 gives 23.
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> uint32_t& {
            // Beyond the ends the edge pixel repeats, which keeps borders from fading. This needs
            // a length of at least 1.
            const int clamped = std::clamp(i, 0, length - 1);
            return horizontal ? pixels[size_t(l) * size_t(width) + size_t(clamped)]
                              : pixels[size_t(clamped) * size_t(width) + size_t(l)];
        };
        for (int i = 0; i < length; ++i) {
            // The results overwrite the pixels in place while later windows still need the old
            // values, so those are read from this copy.
            line[size_t(i)] = at(i);
        }
        int64_t sums[4] = {0, 0, 0, 0};
        const auto add = [&](uint32_t p, int sign) {
            for (int c = 0; c < 4; ++c) {
                sums[c] += sign * int64_t((p >> (8 * c)) & 0xFF);
            }
        };
        for (int i = -radius; i <= radius; ++i) {
            add(line[size_t(std::clamp(i, 0, length - 1))], 1);
        }
        for (int i = 0; i < length; ++i) {
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                // Adding half the window rounds to nearest. Averaging alpha and colour alike is
                // right only because the pixels are premultiplied.
                out |= uint32_t(std::clamp<int64_t>((sums[c] + window / 2) / window, 0, 255)) << (8 * c);
            }
            at(i) = out;
            // Moves the window one pixel on: i + radius + 1 enters, i - radius leaves. The cost
            // per pixel is thus the same for any radius.
            add(line[size_t(std::clamp(i + radius + 1, 0, length - 1))], 1);
            add(line[size_t(std::clamp(i - radius, 0, length - 1))], -1);
        }
    }
}

// Three box passes each way approximate a Gaussian of the given sigma.
void gaussianBlur(QImage& image, double sigma)
{
    const int width = image.width();
    const int height = image.height();
    // Packed without the image's line stride, so boxPass can index by row times width.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        std::copy(row, row + width, pixels.begin() + ptrdiff_t(y) * width);
    }
    // Solves for the box width whose three passes add up to the variance of sigma. For 11.25 the
    // term is (√507.25 − 1) / 2 ≈ 10.76, so the radius is 11.
    const int radius = std::max(1, int(std::lround((std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) - 1.0) / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(pixels, width, height, radius, true);
        boxPass(pixels, width, height, radius, false);
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        std::copy(pixels.begin() + ptrdiff_t(y) * width, pixels.begin() + ptrdiff_t(y + 1) * width, row);
    }
}

// Sets only the brush: the caller must have turned the pen off, or each dot would get an outline.
void dot(QPainter& painter, Argb color, double opacity, double x, double y, double radius)
{
    painter.setBrush(toQColor(withOpacity(color, opacity)));
    painter.drawEllipse(QPointF(x, y), radius, radius);
}

}  // namespace

int PaperGrainPainter::speckCount(QSize size)
{
    // One speck per 260 square pixels keeps the density even: 1300 × 800 gives 4000.
    return int(std::lround(double(size.width()) * double(size.height()) / 260.0));
}

QImage PaperGrainPainter::paint(QSize size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (size.isEmpty()) {
        return image;
    }
    image.fill(toQColor(m_ground));
    const double w = size.width();
    const double h = size.height();
    GrainRandom random;

    // 1000 × 600 becomes 125 × 75; the lower bound of 1 keeps sides under 8 pixels from vanishing.
    QImage blotches(std::max(1, size.width() / blurScale), std::max(1, size.height() / blurScale),
                    QImage::Format_ARGB32_Premultiplied);
    blotches.fill(Qt::transparent);
    {
        // The inner block ends this painter before gaussianBlur works on the pixels directly.
        QPainter painter(&blotches);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Lets the dots use full-size coordinates. The true ratio is taken, not 1/8, as the
        // division above truncates.
        painter.scale(double(blotches.width()) / w, double(blotches.height()) / h);
        for (int i = 0; i < 14; ++i) {
            const double x = random.next() * w;
            const double y = random.next() * h;
            const double radius = random.next() * 260 + 120;
            // Darker and lighter blotches alternate, seven of each.
            dot(painter, i % 2 == 1 ? 0xFFF0EAE0 : 0xFFFFFDF9, 0.5, x, y, radius);
        }
    }
    // Sigma shrinks with the image: 90 / 8 = 11.25.
    gaussianBlur(blotches, blotchSigma / blurScale);

    QPainter painter(&image);
    // Without smooth scaling the enlarged pixels would show as blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, w, h), blotches);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int specks = speckCount(size);
    for (int i = 0; i < specks; ++i) {
        const double opacity = random.next() * 0.04 + 0.03;
        const double x = random.next() * w;
        const double y = random.next() * h;
        // The radius, 0.4 to 1.2, is the only number drawn within the call. C++ leaves the order
        // of argument evaluation open, so several draws here could swap values between compilers.
        dot(painter, 0xFF8A7F6A, opacity, x, y, random.next() * 0.8 + 0.4);
    }
    // Larger spots, radius 3 to 12, but fainter. Their count is fixed, while their places shift
    // with the image size, as the specks before them use up a varying share of the sequence.
    for (int i = 0; i < 30; ++i) {
        const double opacity = random.next() * 0.02 + 0.02;
        const double x = random.next() * w;
        const double y = random.next() * h;
        dot(painter, 0xFF9A8F78, opacity, x, y, random.next() * 9 + 3);
    }
    return image;
}

}  // namespace sorvantik
