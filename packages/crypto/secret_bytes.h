#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace sorvantik {

// One buffer of key material that is wiped when the holder closes or goes, also while an
// exception unwinds. Move-only: the holder itself never makes a second copy.
class SecretBytes
{
public:
    SecretBytes() = default;
    // Adopts the buffer when it is the array's alone; a buffer the caller shares with other
    // arrays is copied, and theirs stays the caller's to wipe.
    explicit SecretBytes(QByteArray bytes);
    static SecretBytes fromUtf8(const QString& text);
    // Strict standard Base64 (FormatException otherwise); no copy of the text is left behind.
    static SecretBytes fromBase64(QStringView text);

    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    // The bytes, for the call that needs them; valid until the holder closes.
    const QByteArray& bytes() const noexcept { return m_bytes; }
    QByteArrayView view() const noexcept { return m_bytes; }
    QString toUtf8String() const { return QString::fromUtf8(m_bytes); }
    // The bytes as standard Base64, written straight into the text: the caller wipes it
    // (secureWipe) when done, as any other copy of the secret.
    QString toBase64Text() const;
    bool isEmpty() const noexcept { return m_bytes.isEmpty(); }

    // Wipes the bytes and lets go of them; the holder is empty afterwards.
    void close() noexcept;

private:
    QByteArray m_bytes;
};

}  // namespace sorvantik
