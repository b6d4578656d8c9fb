/*
 * Draws random bytes from OpenSSL and throws CryptoError when the generator reports failure, so
 * its output is not used then.
 */
#include "packages/crypto/secure_random.h"

#include "packages/crypto/crypto_error.h"

#include <openssl/rand.h>

namespace sorvantik {

QByteArray secureRandomBytes(int count)
{
    if (count < 0) {
        throw CryptoError(QStringLiteral("Zufallsbytes: negative Anzahl"));
    }
    QByteArray bytes(count, Qt::Uninitialized);
    fillSecureRandom(bytes.data(), count);
    return bytes;
}

void fillSecureRandom(char* out, int count)
{
    // A count of zero or less writes nothing; only a return of 1 means success.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out), count) != 1) {
        throw CryptoError(QStringLiteral("Zufallsbytes: der Zufallsgenerator versagte"));
    }
}

}  // namespace sorvantik
