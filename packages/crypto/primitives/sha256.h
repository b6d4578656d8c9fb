#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace sorvantik {

// SHA-256 (FIPS 180-4): 32 bytes.
QByteArray sha256(QByteArrayView data);

}  // namespace sorvantik
