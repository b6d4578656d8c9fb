#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace sorvantik {

// HMAC-SHA256 (RFC 2104): 32 bytes.
QByteArray hmacSha256(QByteArrayView key, QByteArrayView data);

}  // namespace sorvantik
