/*
 * Zeroes the buffers of byte arrays and texts in place through OPENSSL_cleanse. The IfSole forms
 * first check that nobody shares the buffer.
 */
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
        // Detaches first, so the foreign bytes themselves are not written to.
        bytes.fill('\0');
    }
}

void secureWipe(QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    if (text.data_ptr().isMutable()) {
        // cleanse counts bytes, and a QChar takes two.
        OPENSSL_cleanse(const_cast<QChar*>(text.constData()), static_cast<size_t>(text.size()) * sizeof(QChar));
    } else {
        text.fill(QChar(u'\0'));
    }
}

void secureWipeIfSole(QString& text)
{
    if (text.isDetached()) {
        secureWipe(text);
    }
}

void secureWipeIfSole(QByteArray& bytes)
{
    if (bytes.isDetached()) {
        secureWipe(bytes);
    }
}

}  // namespace sorvantik
