#include "packages/crypto/secure_memory.h"

#include <openssl/crypto.h>

namespace sorvantik {

void secureWipe(QByteArray& bytes)
{
    // Static or raw data (literals) has no heap buffer of ours to wipe.
    if (!bytes.isEmpty() && bytes.data_ptr().isMutable()) {
        OPENSSL_cleanse(const_cast<char*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    }
    bytes.clear();
}

}  // namespace sorvantik
