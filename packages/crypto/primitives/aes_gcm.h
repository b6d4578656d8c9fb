#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace sorvantik {

// AES-256 in GCM mode with a 96-bit nonce and a 128-bit tag appended to the cipher text.
class AesGcm
{
public:
    static constexpr int kKeyLength = 32;
    static constexpr int kNonceLength = 12;
    static constexpr int kTagLength = 16;

    // Returns the cipher text followed by the tag.
    static QByteArray seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                           QByteArrayView associatedData);
    // Takes the cipher text followed by the tag; throws CryptoError when the tag does not verify,
    // the input is shorter than the tag, or key or nonce have the wrong length.
    static QByteArray open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
                           QByteArrayView associatedData);
};

}  // namespace sorvantik
