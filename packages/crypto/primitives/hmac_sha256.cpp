/*
 * Computes an HMAC-SHA256 in one call, keying afresh each time; HmacSha256Context avoids that for
 * repeated use of one key.
 */
#include "packages/crypto/primitives/hmac_sha256.h"

#include "packages/crypto/crypto_error.h"

#include <openssl/hmac.h>

namespace sorvantik {

QByteArray hmacSha256(QByteArrayView key, QByteArrayView data)
{
    // OpenSSL wants a non-null key pointer even for an empty key.
    static const unsigned char kEmpty = 0;
    const auto* keyBytes = key.isEmpty() ? &kEmpty : reinterpret_cast<const unsigned char*>(key.data());
    QByteArray mac(32, Qt::Uninitialized);
    unsigned int length = 0;
    // The length OpenSSL reports is checked too, so a result that does not fill the buffer is
    // never returned.
    if (HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
             static_cast<size_t>(data.size()), reinterpret_cast<unsigned char*>(mac.data()), &length)
            == nullptr
        || length != 32) {
        throw CryptoError(QStringLiteral("HMAC-SHA256 fehlgeschlagen"));
    }
    return mac;
}

}  // namespace sorvantik
