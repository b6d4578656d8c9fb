/*
 * Supplies random bytes from OpenSSL, either directly or, for nonces, out of a per-thread reserve
 * that needs no lock. A generator failure throws.
 */
#include "packages/crypto/primitives/secure_random.h"

#include "packages/crypto/crypto_error.h"

#include <openssl/rand.h>

#include <cstring>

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
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out), count) != 1) {
        throw CryptoError(QStringLiteral("Zufallsbytes: der Zufallsgenerator versagte"));
    }
}

void drawNonce(char* out, int count)
{
    constexpr int kReserve = 1024;
    if (count > kReserve) {
        fillSecureRandom(out, count);
        return;
    }
    thread_local char reserve[kReserve];
    thread_local int left = 0;
    // With 12-byte nonces the first takes bytes 1012 to 1023. After 85 draws 4 bytes are left, too
    // few for another, so the whole reserve is refilled.
    if (left < count) {
        fillSecureRandom(reserve, kReserve);
        left = kReserve;
    }
    // Taken from the end and cleared, so no byte is handed out twice.
    left -= count;
    std::memcpy(out, reserve + left, std::size_t(count));
    std::memset(reserve + left, 0, std::size_t(count));
}

}  // namespace sorvantik
