#include "packages/crypto/secret_bytes.h"

#include "packages/crypto/secure_memory.h"

#include <utility>

namespace sorvantik {

SecretBytes::SecretBytes(QByteArray bytes)
{
    if (bytes.isDetached()) {
        m_bytes = std::move(bytes);
    } else {
        m_bytes = QByteArray(bytes.constData(), bytes.size());
    }
}

SecretBytes SecretBytes::fromUtf8(const QString& text)
{
    return SecretBytes(text.toUtf8());
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, QByteArray()))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        close();
        m_bytes = std::exchange(other.m_bytes, QByteArray());
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    close();
}

void SecretBytes::close() noexcept
{
    secureWipe(m_bytes);
    m_bytes = QByteArray();
}

}  // namespace sorvantik
