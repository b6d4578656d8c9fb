#include "packages/crypto/data_encryption_service.h"

#include "packages/crypto/aes_gcm.h"
#include "packages/crypto/cipher_version.h"
#include "packages/crypto/crypto_error.h"
#include "packages/crypto/field_number_text.h"
#include "packages/crypto/hmac_sha256.h"
#include "packages/crypto/secure_memory.h"
#include "packages/crypto/secure_random.h"
#include "packages/crypto/strict_base64.h"

#include <variant>

namespace sorvantik {

namespace {

constexpr char kVersion = static_cast<char>(kCipherVersion);
constexpr int kKeyIdBytes = 8;
constexpr int kHeaderWithKeyId = 1 + kKeyIdBytes;
// The check value's plaintext: any fixed 15 ASCII characters; nobody decrypts it again.
constexpr char kCheckMarker[] = "sorvantik-check";
static_assert(sizeof(kCheckMarker) - 1 == 15);

QByteArray labelWithCounter(const char* label)
{
    return QByteArray(label) + '\x01';
}

QByteArray canaryBase()
{
    return QByteArrayLiteral("sorvantik:canary:v1");
}

// What opening found before UTF-8 decoding: the plaintext bytes or a failure outcome.
using Opened = std::variant<QByteArray, DecryptCorrupt, DecryptForeignKey, DecryptUnsupportedFormat>;

Opened open(const QString& cipherText, const QByteArray& base, bool keyIdExpected, const QByteArray& key,
            const QSet<QString>* acceptedKeyIds)
{
    const QStringList parts = cipherText.split(QLatin1Char(':'));
    if (cipherText.isEmpty() || parts.size() != 3) {
        return DecryptUnsupportedFormat{0};
    }
    QByteArray header;
    QByteArray nonce;
    QByteArray sealed;
    try {
        header = decodeBase64Strict(parts[0].toUtf8());
        nonce = decodeBase64Strict(parts[1].toUtf8());
        sealed = decodeBase64Strict(parts[2].toUtf8());
    } catch (const AppError& error) {
        return DecryptCorrupt{error.message()};
    }
    const int expected = keyIdExpected ? kHeaderWithKeyId : 1;
    if (header.size() != expected) {
        return DecryptCorrupt{QStringLiteral("Kopf-Länge %1, erwartet %2").arg(header.size()).arg(expected)};
    }
    if (header[0] != kVersion) {
        return DecryptUnsupportedFormat{static_cast<unsigned char>(header[0])};
    }
    if (keyIdExpected) {
        const QString keyId = QString::fromLatin1(header.mid(1).toHex());
        if (!acceptedKeyIds->contains(keyId)) {
            return DecryptForeignKey{keyId};
        }
    }
    try {
        return AesGcm::open(key, nonce, sealed, base + header);
    } catch (const AppError& error) {
        return DecryptCorrupt{error.message()};
    }
}

DecryptOutcome asTextOutcome(Opened opened)
{
    if (auto* bytes = std::get_if<QByteArray>(&opened)) {
        // Malformed UTF-8 becomes U+FFFD rather than a failure.
        return DecryptOk{QString::fromUtf8(*bytes)};
    }
    if (auto* corrupt = std::get_if<DecryptCorrupt>(&opened)) {
        return std::move(*corrupt);
    }
    if (auto* foreign = std::get_if<DecryptForeignKey>(&opened)) {
        return std::move(*foreign);
    }
    return std::get<DecryptUnsupportedFormat>(opened);
}

}  // namespace

DataEncryptionService::DataEncryptionService(QByteArray key)
    // A buffer of our own, so that wiping it never zeroes the caller's copy of the key.
    : m_key(key.constData(), key.size())
{
    secureWipeIfSole(key);
    if (m_key.size() != AesGcm::kKeyLength) {
        secureWipe(m_key);
        throw CryptoError(QStringLiteral("DEK must be exactly 32 bytes for AES-256"));
    }
    m_idKey = hmacSha256(m_key, labelWithCounter("sorvantik:id-hmac:v1"));
}

DataEncryptionService DataEncryptionService::fromBase64(const QString& text)
{
    QByteArray key = decodeBase64Strict(text.toUtf8());
    if (key.size() != AesGcm::kKeyLength) {
        const auto length = key.size();
        secureWipe(key);
        throw FormatException(QStringLiteral("Invalid DEK length. Expected 32 bytes, got %1.").arg(length));
    }
    return DataEncryptionService(std::move(key));
}

std::shared_ptr<const SecretBytes> DataEncryptionService::rawKey() const
{
    // m_key shares its buffer with the argument, so SecretBytes takes a copy of its own.
    return std::make_shared<const SecretBytes>(m_key);
}

DataEncryptionService::~DataEncryptionService()
{
    secureWipe(m_key);
    secureWipe(m_idKey);
}

const QString& DataEncryptionService::keyId() const
{
    if (!m_keyId) {
        const QByteArray mac = hmacSha256(m_key, labelWithCounter("sorvantik:dek-id:v1"));
        m_keyId = QString::fromLatin1(mac.left(kKeyIdBytes).toHex());
    }
    return *m_keyId;
}

const QSet<QString>& DataEncryptionService::acceptedKeyIds() const
{
    if (!m_acceptedKeyIds) {
        m_acceptedKeyIds = QSet<QString>{keyId()};
    }
    return *m_acceptedKeyIds;
}

QByteArray DataEncryptionService::header(bool keyIdCarried) const
{
    QByteArray bytes(1, kVersion);
    if (keyIdCarried) {
        bytes += QByteArray::fromHex(keyId().toLatin1());
    }
    return bytes;
}

QString DataEncryptionService::seal(const QByteArray& plaintext, const QByteArray& base, bool keyIdCarried) const
{
    const QByteArray head = header(keyIdCarried);
    const QByteArray nonce = secureRandomBytes(AesGcm::kNonceLength);
    const QByteArray sealed = AesGcm::seal(m_key, nonce, plaintext, base + head);
    return QString::fromLatin1(head.toBase64() + ':' + nonce.toBase64() + ':' + sealed.toBase64());
}

QString DataEncryptionService::encryptField(const QString& value, const FieldCryptoContext& context) const
{
    return seal(value.toUtf8(), context.aad(), true);
}

DecryptOutcome DataEncryptionService::tryDecryptField(const QString& cipherText,
                                                      const FieldCryptoContext& context) const
{
    return asTextOutcome(open(cipherText, context.aad(), true, m_key, &acceptedKeyIds()));
}

QString DataEncryptionService::decryptField(const QString& cipherText, const FieldCryptoContext& context) const
{
    DecryptOutcome outcome = tryDecryptField(cipherText, context);
    if (auto* ok = std::get_if<DecryptOk>(&outcome)) {
        return std::move(ok->value);
    }
    throw DecryptFailure(std::move(outcome));
}

std::optional<QString> DataEncryptionService::encryptFieldDouble(std::optional<double> number,
                                                                 const FieldCryptoContext& context) const
{
    if (!number) {
        return std::nullopt;
    }
    return encryptField(fieldNumberText(*number), context);
}

std::optional<double> DataEncryptionService::decryptFieldDouble(const std::optional<QString>& cipherText,
                                                                const FieldCryptoContext& context) const
{
    if (!cipherText || cipherText->isEmpty()) {
        return std::nullopt;
    }
    return parseFieldNumber(decryptField(*cipherText, context));
}

QString DataEncryptionService::encryptEnvelope(const QByteArray& bytes, EnvelopeContext context) const
{
    return seal(bytes, aadLabel(context), withKeyId(context));
}

QByteArray DataEncryptionService::decryptEnvelope(const QString& cipherText, EnvelopeContext context) const
{
    const bool keyIdCarried = withKeyId(context);
    Opened opened =
        open(cipherText, aadLabel(context), keyIdCarried, m_key, keyIdCarried ? &acceptedKeyIds() : nullptr);
    if (auto* bytes = std::get_if<QByteArray>(&opened)) {
        return std::move(*bytes);
    }
    throw DecryptFailure(asTextOutcome(std::move(opened)));
}

QString DataEncryptionService::encryptEnvelopeString() const
{
    return seal(QByteArray(kCheckMarker), canaryBase(), true);
}

QString DataEncryptionService::deterministicId(const RecordIdInput& input) const
{
    return QString::fromLatin1(hmacSha256(m_idKey, input.text().toUtf8()).toHex());
}

}  // namespace sorvantik
