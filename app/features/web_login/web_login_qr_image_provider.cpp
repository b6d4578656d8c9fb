/*
 * Draws the receiving screen's QR code for QML from the text carried in the image id. The code is
 * drawn twice, first to measure it and then at the scale that fits.
 */
#include "app/features/web_login/web_login_qr_image_provider.h"

#include "app/features/web_login/qr_code_image.h"

#include <QUrl>

namespace sorvantik {

namespace {

constexpr int kDefaultModulePixels = 8;

}  // namespace

WebLoginQrImageProvider::WebLoginQrImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage WebLoginQrImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QString text = QUrl::fromPercentEncoding(id.toLatin1());
    // At one pixel per module the width is the module count. With 33 modules, a requested 300
    // gives 300 / 33 = 9 pixels each, so 297 wide; a requested 20 gives 0, which is raised to 1.
    QImage image = qrCodeImage(text, 1);
    if (!image.isNull()) {
        const int wanted = requestedSize.width() > 0 ? requestedSize.width() : image.width() * kDefaultModulePixels;
        image = qrCodeImage(text, std::max(1, wanted / image.width()));
    }
    if (size != nullptr) {
        *size = image.size();
    }
    return image;
}

}  // namespace sorvantik
