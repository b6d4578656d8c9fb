/*
 * Holds secret bytes in one buffer and wipes it on close, destruction and move assignment. The
 * factories feed the adopting constructor, and moving hands the buffer on, leaving the source
 * empty.
 */
#include "packages/crypto/secret_bytes.h"

#include "packages/crypto/secure_memory.h"
#include "packages/crypto/strict_base64.h"

#include <utility>

namespace sorvantik {

SecretBytes::SecretBytes(QByteArray bytes)
{
    // Adopting a shared buffer would let close() zero the caller's array as well, since secureWipe
    // writes in place.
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

SecretBytes SecretBytes::fromBase64(QStringView text)
{
    QByteArray latin(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Replacing the character rather than cutting it to 8 bits keeps it from turning into a
        // valid one.
        const char16_t c = text[i].unicode();
        // Anything outside the alphabet fails the strict decoding below.
        latin[i] = c < 0x80 ? char(c) : '!';
    }
    // Holds the text's copy so that it is wiped even when the decoder throws.
    SecretBytes held(std::move(latin));
    return SecretBytes(decodeBase64Strict(held.view()));
}

QString SecretBytes::toBase64Text() const
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const qsizetype n = m_bytes.size();
    QString text((n + 2) / 3 * 4, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < n; i += 3) {
        const quint32 a = quint8(m_bytes[i]);
        // Missing bytes count as zero and their characters become "=": one byte yields two
        // characters and "==".
        const quint32 b = i + 1 < n ? quint8(m_bytes[i + 1]) : 0;
        const quint32 c = i + 2 < n ? quint8(m_bytes[i + 2]) : 0;
        const quint32 bits = (a << 16) | (b << 8) | c;
        *out++ = QLatin1Char(kAlphabet[(bits >> 18) & 63]);
        *out++ = QLatin1Char(kAlphabet[(bits >> 12) & 63]);
        *out++ = i + 1 < n ? QLatin1Char(kAlphabet[(bits >> 6) & 63]) : QLatin1Char('=');
        *out++ = i + 2 < n ? QLatin1Char(kAlphabet[bits & 63]) : QLatin1Char('=');
    }
    return text;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, QByteArray()))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    // Without this check a self-move would wipe the bytes it is meant to keep.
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
    // Wiping comes first: once the array is replaced, the buffer can no longer be reached.
    secureWipe(m_bytes);
    m_bytes = QByteArray();
}

}  // namespace sorvantik
