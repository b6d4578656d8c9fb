// Checks the QR image by reading it back: a payload, percent-encoded as an image id, goes through
// the provider and is decoded with ZXing, then drawn at one pixel per module to probe the quiet
// zone. The define has to stand before the ZXing header, where it makes text() return a UTF-8
// std::string.
#define ZX_USE_UTF8 1
#include "app/features/web_login/qr_code_image.h"
#include "app/features/web_login/web_login_qr_image_provider.h"

#include <ZXing/ReadBarcode.h>

#include <QUrl>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

std::string decodeQr(const QImage& image)
{
    // The view only borrows these pixels, so the converted image has to live until ReadBarcode
    // returns.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    return ZXing::ReadBarcode(view, hints).text();
}

TEST(WebLoginQrImageTest, TheImageDecodesBackToThePayloadWithItsQuietZone)
{
    const QString payload = QStringLiteral(
        R"({"sid":"0b6f4c1e-8d2a-4f3b-9c5d-7e1f2a3b4c5d","pubKey":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="})");
    WebLoginQrImageProvider provider;
    QSize size;
    const QImage image =
        provider.requestImage(QString::fromLatin1(QUrl::toPercentEncoding(payload)), &size, QSize(250, 250));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(size, image.size());
    EXPECT_LE(image.width(), 250);
    // With 45 modules in whole pixels only 5 per module meets both bounds: 4 give 180, 5 give 225,
    // 6 give 270.
    EXPECT_GE(image.width(), 200);
    EXPECT_EQ(decodeQr(image), payload.toStdString());

    // One pixel per module: the code, version 5 at level L for this text, inside four white
    // modules on every side.
    const QImage modules = qrCodeImage(payload, 1);
    EXPECT_EQ(modules.width(), 37 + 8);
    for (int i = 0; i < modules.width(); ++i) {
        for (int edge = 0; edge < 4; ++edge) {
            ASSERT_EQ(qGray(modules.pixel(i, edge)), 255) << i << "," << edge;
            ASSERT_EQ(qGray(modules.pixel(edge, i)), 255) << edge << "," << i;
        }
    }
    // The finder pattern's dark corner sits right inside the quiet zone.
    EXPECT_EQ(qGray(modules.pixel(4, 4)), 0);
}

}  // namespace
}  // namespace sorvantik
