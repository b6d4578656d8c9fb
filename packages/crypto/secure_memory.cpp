#include "packages/crypto/secure_memory.h"

#include <openssl/crypto.h>

namespace sorvantik {

void secureWipe(QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    if (bytes.isDetached()) {
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    } else {
        bytes.fill('\0');
    }
}

SecretBytes::SecretBytes(QByteArray bytes)
    : m_bytes(new QByteArray(bytes.constData(), bytes.size()), [](QByteArray* owned) {
        secureWipe(*owned);
        delete owned;
    })
{
    secureWipe(bytes);
}

}  // namespace sorvantik
