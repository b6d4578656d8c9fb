/*
 * Seals and opens messages with libsodium's XChaCha20-Poly1305, the tag following the cipher text.
 * Both directions initialise the library and check key and nonce lengths before anything else,
 * since libsodium receives only pointers for these two and cannot check them itself.
 */
#include "packages/crypto/primitives/xchacha20_poly1305.h"

#include "packages/crypto/crypto_error.h"
#include "packages/crypto/primitives/sodium_init.h"

#include <sodium.h>

namespace sorvantik {

namespace {

void checkLengths(QByteArrayView key, QByteArrayView nonce)
{
    if (key.size() != XChaCha20Poly1305::kKeyLength) {
        throw CryptoError(QStringLiteral("XChaCha20-Poly1305: Schlüssel hat %1 statt 32 Bytes").arg(key.size()));
    }
    if (nonce.size() != XChaCha20Poly1305::kNonceLength) {
        throw CryptoError(QStringLiteral("XChaCha20-Poly1305: Nonce hat %1 statt 24 Bytes").arg(nonce.size()));
    }
}

const unsigned char* inBytes(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char*>(view.data());
}

}  // namespace

// The caller chooses the nonce and must not repeat it under one key; open() needs the same nonce
// and associated data again. Neither is part of the result.
QByteArray XChaCha20Poly1305::seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                                   QByteArrayView associatedData)
{
    ensureSodium();
    checkLengths(key, nonce);
    QByteArray out(plaintext.size() + kTagLength, Qt::Uninitialized);
    unsigned long long written = 0;
    // The null argument is the secret nonce, which this construction does not use.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(out.data()), &written, inBytes(plaintext),
        static_cast<unsigned long long>(plaintext.size()), inBytes(associatedData),
        static_cast<unsigned long long>(associatedData.size()), nullptr, inBytes(nonce), inBytes(key));
    return out;
}

QByteArray XChaCha20Poly1305::open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
                                   QByteArrayView associatedData)
{
    ensureSodium();
    checkLengths(key, nonce);
    // Checked before the subtraction below, which would otherwise go negative. Exactly 16 bytes is
    // valid and opens to an empty plaintext.
    if (sealed.size() < kTagLength) {
        throw CryptoError(QStringLiteral("XChaCha20-Poly1305: Chiffrat kürzer als das Tag"));
    }
    QByteArray out(sealed.size() - kTagLength, Qt::Uninitialized);
    unsigned long long written = 0;
    // A wrong key, nonce or associated data and a changed cipher text all fail the tag check
    // alike, so the error cannot tell them apart.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(out.data()), &written, nullptr, inBytes(sealed),
            static_cast<unsigned long long>(sealed.size()), inBytes(associatedData),
            static_cast<unsigned long long>(associatedData.size()), inBytes(nonce), inBytes(key))
        != 0) {
        throw CryptoError(QStringLiteral("XChaCha20-Poly1305: Authentifizierung fehlgeschlagen"));
    }
    return out;
}

}  // namespace sorvantik
