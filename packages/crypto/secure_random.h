#pragma once

#include <QByteArray>

namespace sorvantik {

// Bytes from the operating system's cryptographically secure generator (OpenSSL's DRBG).
QByteArray secureRandomBytes(int count);
// The same into a buffer of the caller's, for nonces drawn per value.
void fillSecureRandom(char* out, int count);

}  // namespace sorvantik
