/*
 * Hashes a buffer in one call to OpenSSL's digest interface.
 */
#include "packages/crypto/primitives/sha256.h"

#include "packages/crypto/crypto_error.h"

#include <openssl/evp.h>

namespace sorvantik {

QByteArray sha256(QByteArrayView data)
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    // Both the status and the reported length must be right before the digest is returned.
    if (EVP_Digest(data.data(), static_cast<size_t>(data.size()), reinterpret_cast<unsigned char*>(digest.data()),
                   &length, EVP_sha256(), nullptr)
            != 1
        || length != 32) {
        throw CryptoError(QStringLiteral("SHA-256 fehlgeschlagen"));
    }
    return digest;
}

}  // namespace sorvantik
