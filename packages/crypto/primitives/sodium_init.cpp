/*
 * Runs sodium_init() once, through a static whose initialisation C++ makes thread-safe; a failure
 * is remembered and throws on every call.
 */
#include "packages/crypto/primitives/sodium_init.h"

#include "packages/crypto/crypto_error.h"

#include <sodium.h>

namespace sorvantik {

void ensureSodium()
{
    static const int result = sodium_init();
    if (result < 0) {
        throw CryptoError(QStringLiteral("libsodium ließ sich nicht starten"));
    }
}

}  // namespace sorvantik
