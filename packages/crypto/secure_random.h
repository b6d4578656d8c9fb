#pragma once

#include <QByteArray>

namespace sorvantik {

// Bytes from the operating system's cryptographically secure generator (OpenSSL's DRBG).
QByteArray secureRandomBytes(int count);

}  // namespace sorvantik
