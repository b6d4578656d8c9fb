#pragma once

#include <QQuickImageProvider>

namespace sorvantik {

// The receiving screen's QR code: the id is the percent-encoded payload text; the code fills
// the requested width in whole pixels per module.
class WebLoginQrImageProvider final : public QQuickImageProvider
{
public:
    WebLoginQrImageProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace sorvantik
