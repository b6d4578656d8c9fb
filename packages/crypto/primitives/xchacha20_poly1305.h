#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace sorvantik {

// XChaCha20-Poly1305 AEAD (IETF variant) through libsodium: 32-byte key, 24-byte nonce,
// the 16-byte tag appended to the cipher text.
class XChaCha20Poly1305
{
public:
    static constexpr int kKeyLength = 32;
    static constexpr int kNonceLength = 24;
    static constexpr int kTagLength = 16;

    static QByteArray seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                           QByteArrayView associatedData = {});
    // Throws CryptoError when the tag does not verify or a length is wrong.
    static QByteArray open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
                           QByteArrayView associatedData = {});
};

}  // namespace sorvantik
