#pragma once

#include <QByteArrayView>
#include <QString>

namespace sorvantik {

// The short code both sides show for the receiver's public key: the first eight bytes of its
// SHA-256 as four big-endian 16-bit numbers, five digits each, joined by " - ".
QString webLoginFingerprint(QByteArrayView publicKey);
// The same from the digest itself (at least eight bytes).
QString webLoginFingerprintOfDigest(QByteArrayView digest);

}  // namespace sorvantik
