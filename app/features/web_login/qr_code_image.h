#pragma once

#include <QImage>
#include <QString>

namespace sorvantik {

// The QR code of `text` (UTF-8, error correction level L, the smallest version that holds it)
// with its quiet zone of four modules: black square modules on white, each `modulePixels` wide.
// A null image when the text does not fit a QR code.
QImage qrCodeImage(const QString& text, int modulePixels);

}  // namespace sorvantik
