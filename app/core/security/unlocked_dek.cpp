#include "app/core/security/unlocked_dek.h"

#include "packages/core/app_error.h"
#include "packages/crypto/secret_bytes.h"
#include "packages/crypto/secure_memory.h"

#include <utility>

namespace sorvantik {

UnlockedDek::UnlockedDek(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
    // A buffer of its own, so zeroing reaches every byte this object holds.
    m_bytes.detach();
}

UnlockedDek::UnlockedDek(UnlockedDek&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, QByteArray()))
    , m_zeroed(std::exchange(other.m_zeroed, true))
{
}

UnlockedDek& UnlockedDek::operator=(UnlockedDek&& other) noexcept
{
    if (this != &other) {
        zero();
        m_bytes = std::exchange(other.m_bytes, QByteArray());
        m_zeroed = std::exchange(other.m_zeroed, true);
    }
    return *this;
}

UnlockedDek::~UnlockedDek()
{
    zero();
}

const QByteArray& UnlockedDek::bytes() const
{
    if (m_zeroed) {
        throw StateError(QStringLiteral("Der Schlüssel ist schon genullt"));
    }
    return m_bytes;
}

QString UnlockedDek::base64() const
{
    // Straight into the text, without a Base64 byte array that would be freed unwiped.
    return SecretBytes(bytes()).toBase64Text();
}

void UnlockedDek::zero()
{
    secureWipeIfSole(m_bytes);
    m_zeroed = true;
}

}  // namespace sorvantik
