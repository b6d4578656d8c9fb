#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace sorvantik {

struct X25519KeyPair
{
    QByteArray privateKey;  // 32 bytes
    QByteArray publicKey;   // 32 bytes
};

// X25519 key agreement (RFC 7748) through libsodium.
class X25519
{
public:
    static constexpr int kKeyLength = 32;

    static X25519KeyPair generateKeyPair();
    static QByteArray publicKeyOf(QByteArrayView privateKey);
    // Throws CryptoError for keys of the wrong length and for a public key of low order
    // (an all-zero shared secret).
    static QByteArray sharedSecret(QByteArrayView privateKey, QByteArrayView remotePublicKey);
};

}  // namespace sorvantik
