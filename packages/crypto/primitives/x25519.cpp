/*
 * Wraps libsodium's X25519 for making key pairs and agreeing on a secret. The two functions that
 * call libsodium's curve code initialise it first and check key lengths, because the library takes
 * bare pointers and would read 32 bytes regardless.
 */
#include "packages/crypto/primitives/x25519.h"

#include "packages/crypto/crypto_error.h"
#include "packages/crypto/primitives/secure_random.h"
#include "packages/crypto/primitives/sodium_init.h"

#include <sodium.h>

namespace sorvantik {

namespace {

void checkLength(QByteArrayView key, const char* what)
{
    if (key.size() != X25519::kKeyLength) {
        throw CryptoError(QStringLiteral("X25519: %1 hat %2 statt 32 Bytes").arg(QLatin1String(what)).arg(key.size()));
    }
}

unsigned char* out(QByteArray& array)
{
    return reinterpret_cast<unsigned char*>(array.data());
}

const unsigned char* in(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char*>(view.data());
}

}  // namespace

X25519KeyPair X25519::generateKeyPair()
{
    X25519KeyPair pair;
    // Any 32 random bytes will do: libsodium fixes the required bits on its own copy during the
    // multiplication, so the stored key stays unclamped.
    pair.privateKey = secureRandomBytes(kKeyLength);
    pair.publicKey = publicKeyOf(pair.privateKey);
    return pair;
}

QByteArray X25519::publicKeyOf(QByteArrayView privateKey)
{
    ensureSodium();
    checkLength(privateKey, "privater Schlüssel");
    QByteArray publicKey(kKeyLength, Qt::Uninitialized);
    if (crypto_scalarmult_base(out(publicKey), in(privateKey)) != 0) {
        throw CryptoError(QStringLiteral("X25519: öffentlicher Schlüssel nicht berechenbar"));
    }
    return publicKey;
}

QByteArray X25519::sharedSecret(QByteArrayView privateKey, QByteArrayView remotePublicKey)
{
    ensureSodium();
    checkLength(privateKey, "privater Schlüssel");
    checkLength(remotePublicKey, "öffentlicher Schlüssel");
    QByteArray secret(kKeyLength, Qt::Uninitialized);
    // Both sides reach the same value, each from its own private key and the other's public key.
    // It is raw curve output, to be passed through a key derivation before use as a key.
    if (crypto_scalarmult(out(secret), in(privateKey), in(remotePublicKey)) != 0) {
        throw CryptoError(QStringLiteral("X25519: ungültiger öffentlicher Schlüssel"));
    }
    return secret;
}

}  // namespace sorvantik
