#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace sorvantik {

// HKDF with SHA-256 (RFC 5869), extract and expand. An empty salt means HashLen zero bytes.
// `length` is 1 to 8160 bytes.
QByteArray hkdfSha256(QByteArrayView inputKey, QByteArrayView salt, QByteArrayView info, int length);

}  // namespace sorvantik
