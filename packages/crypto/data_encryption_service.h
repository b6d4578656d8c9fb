#pragma once

#include "packages/crypto/crypto_buffer.h"
#include "packages/crypto/decrypt_failure.h"
#include "packages/crypto/envelope_context.h"
#include "packages/crypto/field_crypto_context.h"
#include "packages/crypto/record_id_input.h"
#include "packages/crypto/secret_bytes.h"

#include <QByteArrayView>
#include <QStringView>

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <thread>
#include <variant>

namespace sorvantik {

class AesGcmContext;
class HmacSha256Context;

// Encrypts column values and small secrets under one 32-byte key with AES-256-GCM, binding each
// cipher text to its place through the associated data; derives record ids from the same key.
// Never re-keyed and not shared between threads: a worker builds its own from the raw key bytes.
// The cipher and the id MAC are keyed once, for the thread that made the service; a call from another
// thread keys its own.
//
// Cipher text: Base64(header) ":" Base64(12-byte nonce) ":" Base64(cipher text and 16-byte tag);
// header = 0x01, followed by the 8 key-id bytes for fields and the check value.
class DataEncryptionService
{
public:
    // Throws CryptoError "DEK must be exactly 32 bytes for AES-256" for any other length.
    explicit DataEncryptionService(QByteArray key);
    // Throws FormatException for text that is not Base64 or does not decode to 32 bytes.
    static DataEncryptionService fromBase64(const QString& text);

    // Movable so factories can hand it on; not assignable, which would drop a key unwiped.
    DataEncryptionService(DataEncryptionService&&) noexcept;
    DataEncryptionService& operator=(DataEncryptionService&&) = delete;
    DataEncryptionService(const DataEncryptionService&) = delete;
    DataEncryptionService& operator=(const DataEncryptionService&) = delete;
    ~DataEncryptionService();

    // 16 lowercase hex digits naming this key.
    const QString& keyId() const;
    // The key ids whose field cipher texts this instance opens: its own.
    const QSet<QString>& acceptedKeyIds() const;

    QString encryptField(const QString& value, const FieldCryptoContext& context) const;
    // Throws DecryptFailure for every outcome but DecryptOk.
    QString decryptField(const QString& cipherText, const FieldCryptoContext& context) const;
    // Never throws for bad input.
    DecryptOutcome tryDecryptField(const QString& cipherText, const FieldCryptoContext& context) const;

    std::optional<QString> encryptFieldDouble(std::optional<double> number, const FieldCryptoContext& context) const;
    // Absent or empty text gives no number; a text that is no number throws FormatException.
    std::optional<double> decryptFieldDouble(const std::optional<QString>& cipherText,
                                             const FieldCryptoContext& context) const;

    QString encryptEnvelope(const QByteArray& bytes, EnvelopeContext context) const;
    // Throws DecryptFailure.
    QByteArray decryptEnvelope(const QString& cipherText, EnvelopeContext context) const;

    // The account's encryption check value: a fixed marker sealed with the key-id header.
    QString encryptEnvelopeString() const;

    // A copy of the key for a background worker, which builds its own service from it; the copy
    // is wiped when the last holder lets go.
    std::shared_ptr<const SecretBytes> rawKey() const;

    // HMAC-SHA256 of the input text under the id key, as 64 lowercase hex digits.
    QString deterministicId(const RecordIdInput& input) const;

private:
    // A failure of opening; none means the plaintext was written.
    using OpenFailure = std::optional<std::variant<DecryptCorrupt, DecryptForeignKey, DecryptUnsupportedFormat>>;

    QString seal(QByteArrayView plaintext, QByteArrayView base, bool keyIdCarried) const;
    // `plaintextBuffer(size)` gives where the plaintext goes once its size is known.
    template<typename Buffer>
    OpenFailure open(QStringView cipherText, QByteArrayView base, bool keyIdExpected, Buffer plaintextBuffer) const;

    QByteArray m_key;
    QByteArray m_idKey;
    QByteArray m_fieldHeader;
    QString m_keyId;
    QSet<QString> m_acceptedKeyIds;
    std::unique_ptr<AesGcmContext> m_cipher;
    std::unique_ptr<HmacSha256Context> m_idMac;
    std::thread::id m_owner;
};

}  // namespace sorvantik
