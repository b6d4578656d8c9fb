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

SharedSecretBytes::SharedSecretBytes(QByteArray bytes)
    : m_bytes(new QByteArray(bytes.constData(), bytes.size()), [](QByteArray* owned) {
        secureWipe(*owned);
        delete owned;
    })
{
    // The caller's array may share its buffer with a key still in use (the service's own).
    secureWipeIfSole(bytes);
}

void secureWipeIfSole(QByteArray& bytes)
{
    if (bytes.isDetached()) {
        secureWipe(bytes);
    }
}

}  // namespace sorvantik
