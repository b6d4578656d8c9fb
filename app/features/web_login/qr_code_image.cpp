/*
 * Encodes text with libqrencode and paints the resulting module matrix into an 8-bit grayscale
 * image, each module as a square block of pixels.
 */
#include "app/features/web_login/qr_code_image.h"

#include <qrencode.h>

#include <memory>

namespace sorvantik {

namespace {

constexpr int kQuietZone = 4;

}  // namespace

QImage qrCodeImage(const QString& text, int modulePixels)
{
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    if (!code || modulePixels < 1) {
        return {};
    }
    // The quiet zone counts on both sides: a code of 37 modules gives 37 + 2 * 4 = 45, so at 5
    // pixels per module the image is 225 wide.
    const int modules = code->width + 2 * kQuietZone;
    QImage image(modules * modulePixels, modules * modulePixels, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each module byte says dark.
            if ((code->data[y * code->width + x] & 1) == 0) {
                continue;
            }
            for (int dy = 0; dy < modulePixels; ++dy) {
                // QImage pads its rows to four bytes, so each row's start comes from scanLine()
                // and not from width times row.
                uchar* line = image.scanLine((y + kQuietZone) * modulePixels + dy);
                std::fill_n(line + (x + kQuietZone) * modulePixels, modulePixels, uchar(0));
            }
        }
    }
    return image;
}

}  // namespace sorvantik
