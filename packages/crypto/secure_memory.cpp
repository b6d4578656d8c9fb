#include "packages/crypto/secure_memory.h"

#include <openssl/crypto.h>

namespace sorvantik {

void secureWipe(QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    if (bytes.data_ptr().isMutable()) {
        // Writing through constData is what keeps a shared buffer from being detached first.
        OPENSSL_cleanse(const_cast<char*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    } else {
        bytes.fill('\0');
    }
}

void secureWipeIfSole(QByteArray& bytes)
{
    if (bytes.isDetached()) {
        secureWipe(bytes);
    }
}

}  // namespace sorvantik
