#pragma once

#include <QByteArray>

namespace sorvantik {

// Bytes from the operating system's cryptographically secure generator (OpenSSL's DRBG).
QByteArray secureRandomBytes(int count);
void fillSecureRandom(char* out, int count);
// Public random bytes such as nonces, from the same generator but drawn in bulk into a reserve of the
// calling thread: one generator call serves many values. Never for keys or other secrets.
void drawNonce(char* out, int count);

}  // namespace sorvantik
